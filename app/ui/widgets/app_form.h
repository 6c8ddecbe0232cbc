#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppTextField;

// An input form: the AppTextFields inside scope, validated together.
class AppForm {
public:
    explicit AppForm(QWidget *scope);

    // Runs every field's validator (all of them, not up to the first failure), shows each
    // field's error under it and returns whether all passed.
    bool validate();
    // The fields inside scope now, in the order of the widget tree.
    QList<AppTextField *> fields() const;

private:
    QPointer<QWidget> _scope;
};
