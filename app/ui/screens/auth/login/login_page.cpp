/*
 * Shows the sign-in form and leads on to recovery or registration. The button and the Return key
 * both end in submit, which validates the fields and sends Login to the bloc; its state changes
 * come back to render. Success opens a fresh home screen and refreshes the catalogue, and a
 * failure marks both fields and shows the mapped error text. The constructor builds the widgets
 * without texts, which retranslate fills in.
 */
#include "ui/screens/auth/login/login_page.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/catalogue_refresh.h"
#include "ui/screens/auth/forgot_password/forgot_password_page.h"
#include "ui/screens/auth/login/login_bloc.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/settings/secret_store.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Shared by both validators: gives the translated message of key for a blank text, or nullopt to
// accept it. Trimming serves the test only and leaves the field as typed.
std::optional<QString> requiredText(const QString &text, const char *key) {
    if (text.trimmed().isEmpty())
        return trKey(QString::fromLatin1(key));
    return std::nullopt;
}
} // namespace

LoginPage::LoginPage(QWidget *parent)
    : AccountDialog(parent), _visibility(new PasswordVisibility(this)), _bloc(new LoginBloc(this)) {
    _title = addTitle([]() -> const TextStyle & { return myTheme().theme().text.headlineLarge; });
    addGap(32);
    _login = addField();
    _login->setKeyboardType(KeyboardType::emailAddress);
    _login->setValidator(
        [](const QString &text) { return requiredText(text, "phone_email_star"); });
    addGap(16);
    _password = addField();
    _password->setValidator(
        [](const QString &text) { return requiredText(text, "password_star"); });
    _visibility->attach(_password);
    addGap(8);
    _reset = new AccountLink(content());
    column()->addWidget(_reset, 0, Qt::AlignRight);
    // One call yields the button, the question and the link that are stored below. RegisterPage is
    // built only when the second callback runs, not together with this dialog.
    const Footer footer = addFooter([this] { submit(); }, [] { return new RegisterPage; });
    _button = footer.button;
    _noProfile = footer.question;
    _signup = footer.link;

    // Closes this dialog before opening the recovery one, so the two are not stacked; nothing of
    // this page is used after closeDialog.
    connect(_reset, &AccountLink::activated, this, [this] {
        closeDialog();
        openAccountDialog(new ForgotPasswordPage, false);
    });
    connect(_bloc, &BlocBase::stateChanged, this, &LoginPage::render);
    // Return in either field takes the same path as the button, so the loading check in submit
    // also drops a repeated Return.
    connect(_login->controller(), &QLineEdit::returnPressed, this, &LoginPage::submit);
    connect(_password->controller(), &QLineEdit::returnPressed, this, &LoginPage::submit);
    watchTexts();
}

// Uses the widgets directly, so it may run only after the constructor has made them, those of the
// footer included.
void LoginPage::retranslate() {
    _title->setText(trKey(QStringLiteral("welcome")));
    // The dialog is announced by its title.
    setAccessibleName(_title->text());
    _login->setLabel(trKey(QStringLiteral("phone_email")));
    _password->setLabel(trKey(QStringLiteral("password")));
    _reset->setText(trKey(QStringLiteral("reset_password")));
    _button->setTitle(trKey(QStringLiteral("login")));
    _noProfile->setText(trKey(QStringLiteral("no_profile")));
    colourLabel(_noProfile, myTheme().theme().text.labelMedium);
    _noProfile->setFont(myTheme().theme().text.labelMedium.font());
    _signup->setText(trKey(QStringLiteral("signup")));
}

// Login lists the password before the login. Both are QString, so swapped arguments would compile
// and send each in place of the other. A login typed as " 123" passes the validator and is sent
// with its space.
void LoginPage::submit() {
    if (_button->isLoading() || !AppForm(content()).validate())
        return;
    // Neither the login nor the password is trimmed.
    _bloc->add(Login{_password->text(), _login->text()});
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void LoginPage::render() {
    const LoginState &state = _bloc->state();
    _button->setLoading(std::holds_alternative<LoginLoadingState>(state));
    const bool failed = std::holds_alternative<LoginErrorState>(state);
    // Only the error state gives a colour. The loading state of the next try gives nullopt, which
    // takes the red off both fields again.
    const std::optional<QColor> border =
        failed ? std::optional<QColor>(QColor(Qt::red)) : std::nullopt;
    _login->setBorderColor(border);
    _password->setBorderColor(border);
    if (std::holds_alternative<LoginSuccessState>(state)) {
        navigationService().navigateToFreshHome();
        refreshCatalogue();
        // The message tells the user that the system has no store for secrets, so the sign-in
        // lasts only until the program is closed. It is asked for only after a successful sign-in.
        if (SecretStore::takeInMemoryNotice())
            SnackBar::show(t(QStringLiteral(
                "Тизимга кириш фақат дастур ёпилгунча сақланади: тизимда махфий маълумотлар "
                "омбори топилмади.")));
    } else if (const auto *error = std::get_if<LoginErrorState>(&state)) {
        // The failure text passes through the account error table first, unlike in
        // EditProfilePage, which shows it unchanged.
        SnackBar::show(AccountMessages::errorText(error->message), this);
    }
}

void showLoginPage(QWidget *) {
    openAccountDialog(new LoginPage, true);
}
