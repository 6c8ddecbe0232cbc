/*
 * Passes the entered code to the bloc and lets render() turn each state that comes back into a
 * loading button, the next dialog or a refusal.
 */
#include "ui/screens/auth/code_confirm/code_confirm_page.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/new_password/new_password_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/widgets/snack_bar.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

// The base class is initialised first and takes its copy of login before the member moves from it.
CodeConfirmPage::CodeConfirmPage(QString login, int kind, QWidget *parent)
    : CodeDialog(true, login, parent), _login(std::move(login)), _kind(kind),
      _bloc(new ForgotPasswordBloc(this)) {
    connect(_bloc, &BlocBase::stateChanged, this, &CodeConfirmPage::render);
}

void CodeConfirmPage::confirm(const QString &code) {
    _bloc->add(CodeConfirm{_login, code, _kind});
}

void CodeConfirmPage::render() {
    const ForgotPasswordState &state = _bloc->state();
    // Runs for each state, so the button stops loading on success and on error alike.
    setLoading(std::holds_alternative<ForgotPasswordLoadingState>(state));
    if (const auto *confirmed = std::get_if<CodeConfirmSuccessState>(&state)) {
        // Copied first, because the next dialog needs it after this one has been closed.
        const QString login = _login;
        closeDialog();
        // The lookup below relies on closeDialog() having taken this dialog off the top, and the
        // cast lets only a RegisterPage be closed.
        if (confirmed->kind == 0) {
            // The registration dialog beneath goes too.
            if (Navigator *navigator = navigationService().navigationKey.data())
                if (auto *registration = qobject_cast<RegisterPage *>(navigator->top()))
                    registration->closeDialog();
            SnackBar::show(t(QStringLiteral("Рўйхатдан муваффақиятли ўтилди.")));
            openAccountDialog(new LoginPage, false);
        } else {
            openAccountDialog(new NewPasswordPage(login), false);
        }
    } else if (const auto *error = std::get_if<ForgotPasswordErrorState>(&state)) {
        refuse(AccountMessages::errorText(error->message));
    }
}
