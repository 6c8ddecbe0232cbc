/*
 * Builds the registration form, checks it and follows the request to its end. submit() validates
 * the fields, cleans the login, remembers it in _sentLogin and adds a Register event to the bloc.
 * The bloc's state changes come back to render(), which opens the code dialog for that remembered
 * login or shows the error. The validators return a translated or literal text for a refusal and
 * an empty optional for acceptance.
 */
#include "ui/screens/auth/register/register_page.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/register/register_bloc.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/validators.h"

#include <QVBoxLayout>

namespace {
std::optional<QString> key(const char *name) {
    return trKey(QString::fromLatin1(name));
}

// emptyWhenBlank: a text of blanks only counts as empty (the first name); otherwise only a
// field with nothing typed does (the last name), and blanks fail the length.
std::optional<QString> nameError(const QString &text, const char *emptyKey, const char *lengthKey,
                                 bool emptyWhenBlank) {
    // Blanks in the last name field give the length message: the raw text is not empty, but its
    // trimmed size is 0.
    const QString trimmed = text.trimmed();
    if (emptyWhenBlank ? trimmed.isEmpty() : text.isEmpty())
        return key(emptyKey);
    // 3 and 25 are both accepted, counted after trimming, so " Ali " passes with 3 and "Al" fails
    // with 2.
    if (trimmed.size() < 3 || trimmed.size() > 25)
        return key(lengthKey);
    return std::nullopt;
}

// Both password fields use this, each passing the other's text, so a mismatch is an error on both.
// The first failing check decides the message: empty, then shorter than 6 after trimming, then
// different.
std::optional<QString> passwordError(const QString &text, const QString &other,
                                     const char *emptyKey, bool emptyWhenBlank) {
    const QString trimmed = text.trimmed();
    if (emptyWhenBlank ? trimmed.isEmpty() : text.isEmpty())
        return key(emptyKey);
    if (trimmed.size() < 6)
        return key("the_length_parol");
    if (trimmed != other.trimmed())
        return key("wrong_confirm_parol");
    return std::nullopt;
}
} // namespace

// trimmed() takes whitespace off the ends and remove() takes the space characters inside, so " ab
// cd " becomes "abcd".
QString RegisterPage::cleanLogin(const QString &typed) {
    return typed.trimmed().remove(QLatin1Char(' '));
}

RegisterPage::RegisterPage(QWidget *parent)
    : AccountDialog(parent), _visibility(new PasswordVisibility(this)),
      _bloc(new RegisterBloc(this)) {
    setBarrierDismissible(false);
    _title = addTitle([]() -> const TextStyle & { return myTheme().theme().text.headlineLarge; });
    addGap(28);
    _login = addField();
    _login->setKeyboardType(KeyboardType::emailAddress);
    _login->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return key("phone_email_star");
        // The check sees the cleaned login, the same form that submit() sends, so spaces alone do
        // not decide the result.
        if (Validators::validateInput(cleanLogin(text)))
            return key("toast.invalidUsername");
        return std::nullopt;
    });
    addGap(12);
    _firstName = addField();
    _firstName->setValidator(
        [](const QString &text) { return nameError(text, "name", "toast.firstname_error", true); });
    addGap(12);
    _lastName = addField();
    _lastName->setValidator([](const QString &text) {
        return nameError(text, "lastname", "toast.lastname_error", false);
    });
    addGap(12);
    _phone = addField();
    _phone->setKeyboardType(KeyboardType::phone);
    _phone->setValidator([](const QString &text) -> std::optional<QString> {
        // Nothing typed is accepted; blanks only are not.
        if (text.isEmpty() || Validators::isValidPhoneNumber(text.trimmed()))
            return std::nullopt;
        return QStringLiteral("wrong number");
    });
    addGap(12);
    _password = addField();
    _visibility->attach(_password);
    addGap(12);
    _repeat = addField();
    _visibility->attach(_repeat);
    // Set only after both fields exist, because each validator reads the other field through this.
    _password->setValidator([this](const QString &text) {
        return passwordError(text, _repeat->text(), "password_star", true);
    });
    _repeat->setValidator([this](const QString &text) {
        return passwordError(text, _password->text(), "again_password", false);
    });
    // The footer makes the button, the question and the link; they are kept because retranslate()
    // and render() write to them.
    const Footer footer = addFooter([this] { submit(); }, [] { return new LoginPage; });
    _button = footer.button;
    _haveProfile = footer.question;
    _loginLink = footer.link;

    connect(_bloc, &BlocBase::stateChanged, this, &RegisterPage::render);
    // retranslate() touches the title, each field and the footer's widgets, so it must not run
    // before they are created.
    watchTexts();
}

void RegisterPage::retranslate() {
    _title->setText(trKey(QStringLiteral("signup")));
    _login->setLabel(trKey(QStringLiteral("phone_email_star")));
    _firstName->setLabel(trKey(QStringLiteral("name")));
    _lastName->setLabel(trKey(QStringLiteral("lastname")));
    _phone->setLabel(trKey(QStringLiteral("phone_number")));
    _password->setLabel(trKey(QStringLiteral("password_star")));
    _repeat->setLabel(trKey(QStringLiteral("again_password")));
    _button->setTitle(trKey(QStringLiteral("signup")));
    _haveProfile->setText(trKey(QStringLiteral("yes_profile")));
    colourLabel(_haveProfile, myTheme().theme().text.labelMedium);
    _loginLink->setText(trKey(QStringLiteral("login")));
}

void RegisterPage::submit() {
    // A tap during a running request stops here, so the same form is not registered twice.
    if (_button->isLoading() || !AppForm(content()).validate())
        return;
    // Kept apart from the field, whose text could change before the answer arrives; render() needs
    // the login that was really sent.
    _sentLogin = cleanLogin(_login->text());
    // The passwords go out trimmed, which is the form the validators measured and compared.
    _bloc->add(Register{_sentLogin, _password->text().trimmed(), _repeat->text().trimmed(),
                        _firstName->text().trimmed(), _lastName->text().trimmed(), _phone->text()});
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void RegisterPage::render() {
    const RegisterState &state = _bloc->state();
    // Any state other than loading switches the button back, so the user can try again after an
    // error.
    _button->setLoading(std::holds_alternative<RegisterLoadingState>(state));
    if (std::holds_alternative<RegisterSuccessState>(state))
        openAccountDialog(new CodeConfirmPage(_sentLogin, 0), false);
    else if (const auto *error = std::get_if<RegisterErrorState>(&state))
        SnackBar::show(AccountMessages::registerErrorText(error->message), this);
}
