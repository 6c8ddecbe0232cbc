/*
 * Carries a change of login from the menu entry's question, through a dialog that takes the new
 * login and the password, to a second dialog that takes the code. The last two dialogs own an
 * EditLoginBloc each: they add events to it and read its state back in render() when stateChanged
 * fires. The first hands its strings to the second by value, because it closes before the second
 * opens. The stored "username" is read when the first dialog opens and rewritten once the code has
 * been accepted.
 */
#include "ui/screens/auth/edit_login/edit_profile_page.h"

#include "core/logging.h"
#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/edit_login/edit_login_bloc.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/validators.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/settings/shared_pref.h"

#include <QPointer>

EditProfileWidget::EditProfileWidget(QWidget *parent)
    : AccountMenuEntry(QStringLiteral("assets/svg/edit.svg"), QStringLiteral("change_login"),
                       parent) {
    connect(this, &QAbstractButton::clicked, this, &EditProfileWidget::activate);
}

void EditProfileWidget::activate() {
    // The lambda below captures nothing, so the answer to the question does not depend on this
    // entry or its menu still existing.
    Q_EMIT menuShouldClose();
    showAppDialog(new ConfirmDialog(QStringLiteral("Логинни ўзгартиришни\nхоҳлайсизми?"),
                                    [] { openAccountDialog(new EditProfilePage, true); }));
}

EditProfilePage::EditProfilePage(QWidget *parent)
    : AccountDialog(parent), _visibility(new PasswordVisibility(this)),
      _bloc(new EditLoginBloc(this)) {
    _title = addTitle([]() -> const TextStyle & { return myTheme().theme().text.headlineLarge; });
    addGap(28);
    _current = addField();
    _current->setEnabled(false);
    addGap(12);
    _newLogin = addField();
    _newLogin->setKeyboardType(KeyboardType::emailAddress);
    // A returned text is the error to show, nullopt accepts. Blanks alone count as empty, since
    // submit() sends the trimmed text; no format is checked here.
    _newLogin->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return trKey(QStringLiteral("new_phone_email_star"));
        return std::nullopt;
    });
    addGap(12);
    _password = addField();
    _visibility->attach(_password);
    _password->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return trKey(QStringLiteral("password_star"));
        return std::nullopt;
    });
    addGap(24);
    _button = addButton();
    _button->setOnTap([this] { submit(); });
    connect(_bloc, &BlocBase::stateChanged, this, &EditProfilePage::render);
    watchTexts();
    // The task is not awaited: the constructor may return before the login is known, and the label
    // is filled in when the read ends.
    readCurrentLogin();
}

QCoro::Task<> EditProfilePage::readCurrentLogin() {
    // The dialog can be closed while the read is suspended; the guarded pointer is checked before
    // a member is touched again.
    QPointer<EditProfilePage> self(this);
    QString login;
    try {
        login = co_await SharedPref::readText(QStringLiteral("username"));
    } catch (const std::exception &error) {
        // After a failed read the dialog carries on with an empty current login.
        qCWarning(dusarLog).noquote() << "the login could not be read:" << error.what();
    }
    if (!self)
        co_return;
    _currentLogin = login;
    // Set here as well as in retranslate(), which may have run while _currentLogin was still
    // empty.
    _current->setLabel(_currentLogin);
}

void EditProfilePage::retranslate() {
    _title->setText(trKey(QStringLiteral("change_login")));
    _current->setLabel(_currentLogin);
    _newLogin->setLabel(trKey(QStringLiteral("new_phone_email")));
    _password->setLabel(trKey(QStringLiteral("password")));
    _button->setTitle(trKey(QStringLiteral("login")));
}

void EditProfilePage::submit() {
    if (_button->isLoading())
        return;
    // The kind describes the current login, not the new one.
    _loginKind =
        Validators::isEmail(_currentLogin) ? QStringLiteral("email") : QStringLiteral("phone");
    // The kind is already set at this point, so loginKind() is filled even when the validation
    // refuses the press.
    if (!AppForm(content()).validate())
        return;
    // Kept apart from the field, which may be edited while the request runs: the code dialog must
    // get the login that was sent.
    _sentLogin = _newLogin->text().trimmed();
    _bloc->add(EditLogin{_sentLogin, _currentLogin, _password->text().trimmed(), _loginKind});
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void EditProfilePage::render() {
    const EditLoginState &state = _bloc->state();
    _button->setLoading(std::holds_alternative<EditLoginLoadingState>(state));
    if (std::holds_alternative<EditLoginSuccessState>(state)) {
        // Copied before closeDialog(), so that nothing after it reads a member of the closing
        // dialog.
        const QString newLogin = _sentLogin;
        const QString current = _currentLogin;
        const QString kind = _loginKind;
        closeDialog();
        openAccountDialog(new EditProfileConfirmDialog(newLogin, current, kind), false);
    } else if (const auto *error = std::get_if<EditLoginErrorState>(&state)) {
        // This dialog shows the server's text as it came.
        SnackBar::show(error->message, this);
    }
}

EditProfileConfirmDialog::EditProfileConfirmDialog(QString newLogin, QString currentLogin,
                                                   QString loginKind, QWidget *parent)
    : CodeDialog(true, newLogin, parent), _newLogin(std::move(newLogin)),
      _currentLogin(std::move(currentLogin)), _loginKind(std::move(loginKind)),
      _bloc(new EditLoginBloc(this)) {
    connect(_bloc, &BlocBase::stateChanged, this, &EditProfileConfirmDialog::render);
}

void EditProfileConfirmDialog::confirm(const QString &code) {
    _bloc->add(EditLoginCodeConfirm{_currentLogin, code, _loginKind});
}

// Static, with the login passed by value: the coroutine goes on after the dialog has closed and
// must not use its members.
QCoro::Task<> EditProfileConfirmDialog::storeNewLogin(QString login) {
    try {
        co_await SharedPref::remove(QStringLiteral("username"));
        co_await SharedPref::save(QStringLiteral("username"), login);
    } catch (const std::exception &error) {
        qCWarning(dusarLog).noquote() << "the new login could not be stored:" << error.what();
    }
    // Outside the try block, so the home screen is opened even if storing failed.
    navigationService().navigateToFreshHome();
}

void EditProfileConfirmDialog::render() {
    const EditLoginState &state = _bloc->state();
    setLoading(std::holds_alternative<EditLoginLoadingState>(state));
    if (std::holds_alternative<EditLoginConfirmSuccessState>(state)) {
        // Taken before closing, for the same reason as in EditProfilePage::render().
        const QString login = _newLogin;
        closeDialog();
        SnackBar::show(t(QStringLiteral("Логин ўзгартирилди.")));
        storeNewLogin(login);
    } else if (const auto *error = std::get_if<EditLoginErrorState>(&state)) {
        refuse(AccountMessages::errorText(error->message));
    }
}
