/*
 * Looks up the text fields under a scope widget afresh on each call and validates them; a
 * destroyed scope passes as an empty form.
 */
#include "ui/widgets/app_form.h"

#include "ui/widgets/app_text_field.h"

AppForm::AppForm(QWidget *scope) : _scope(scope) {}

QList<AppTextField *> AppForm::fields() const {
    if (!_scope)
        return {};
    return _scope->findChildren<AppTextField *>();
}

bool AppForm::validate() {
    bool valid = true;
    const QList<AppTextField *> all = fields();
    for (AppTextField *field : all)
        valid = field->validate() && valid;
    return valid;
}
