/*
 * Asks for the login of a forgotten password and requests a recovery code for it. A valid form
 * sends ChangePassword to the page's bloc, whose state changes come back to render. Success
 * replaces this dialog with the code dialog for the same login, while a failure leaves it open for
 * another try.
 */
#include "ui/screens/auth/forgot_password/forgot_password_page.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"

#include <QVBoxLayout>

ForgotPasswordPage::ForgotPasswordPage(QWidget *parent)
    : AccountDialog(parent), _bloc(new ForgotPasswordBloc(this)) {
    setBarrierDismissible(false);
    _title = addTitle([]() -> const TextStyle & { return myTheme().theme().text.headlineLarge; });
    addGap(12);
    _explanation = new QLabel(content());
    _explanation->setAlignment(Qt::AlignCenter);
    _explanation->setWordWrap(true);
    column()->addWidget(_explanation);
    addGap(28);
    _login = addField();
    _login->setKeyboardType(KeyboardType::emailAddress);
    // Refuses a text that is empty or only spaces with a message; nullopt accepts it. The form of
    // the login is not checked here.
    _login->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return trKey(QStringLiteral("phone_email_star"));
        return std::nullopt;
    });
    addGap(24);
    _button = addButton();
    _button->setOnTap([this] { submit(); });
    connect(_bloc, &BlocBase::stateChanged, this, &ForgotPasswordPage::render);
    watchTexts();
}

// Sets the texts that the constructor leaves out. It uses the title, the explanation, the field
// and the button, so all of them must exist before it runs.
void ForgotPasswordPage::retranslate() {
    _title->setText(trKey(QStringLiteral("reset_password")));
    _explanation->setText(t(QStringLiteral(
        "Паролни тиклаш учун рўйхатдан ўтган\nэ-маил ёки мобил телефон рақамни киритинг")));
    colourLabel(_explanation, myTheme().theme().text.labelMedium);
    _login->setLabel(trKey(QStringLiteral("phone_email")));
    _button->setTitle(trKey(QStringLiteral("send")));
}

void ForgotPasswordPage::submit() {
    // While a request is loading the first test ends the check, so the form is not validated
    // again.
    if (_button->isLoading() || !AppForm(content()).validate())
        return;
    // The trimmed login is kept because the code must be confirmed for the login it was requested
    // for, whatever the field holds by then.
    _sentLogin = _login->text().trimmed();
    _bloc->add(ChangePassword{_sentLogin});
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void ForgotPasswordPage::render() {
    const ForgotPasswordState &state = _bloc->state();
    _button->setLoading(std::holds_alternative<ForgotPasswordLoadingState>(state));
    if (std::holds_alternative<ForgotPasswordSuccessState>(state)) {
        // Copied before closeDialog, so the next dialog does not depend on this page's members.
        const QString login = _sentLogin;
        closeDialog();
        // Kind 1 marks a recovery; kind 0 would have the code checked as one from a sign-up.
        openAccountDialog(new CodeConfirmPage(login, 1), false);
    } else if (const auto *error = std::get_if<ForgotPasswordErrorState>(&state)) {
        SnackBar::show(AccountMessages::errorText(error->message), this);
    }
}
