/*
 * Builds the dialog that sets a new password for the login it was given, and reports how the
 * request ended. The constructor lays out the title row, two fields and the button. A tap runs
 * submit(), which validates both fields and hands a ResetPassword event to the bloc. Each state
 * change of the bloc then brings control back to render(), which sets the button's loading look
 * and shows the result.
 */
#include "ui/screens/auth/new_password/new_password_page.h"

#include "ui/widgets/accessibility.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_form.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/svg_icon.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
class TitleCloseIcon : public QAbstractButton {
public:
    // The box is 28 wide for a 24 icon, so paintEvent draws at offset 2, which is (28 - 24) / 2,
    // to centre it.
    explicit TitleCloseIcon(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(28, 28);
        a11y::setName(this, QStringLiteral("Yopish"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.drawPixmap(2, 2,
                           SvgIcon::render(QStringLiteral("assets/svg/close-circle.svg"),
                                           QSize(24, 24), myTheme().theme().text.titleMedium.color,
                                           devicePixelRatioF()));
    }
};

// The validators below return this as their error text; an empty optional means the field is
// accepted.
std::optional<QString> key(const char *name) {
    return trKey(QString::fromLatin1(name));
}
} // namespace

NewPasswordPage::NewPasswordPage(QString login, QWidget *parent)
    : AccountDialog(parent), _loginText(std::move(login)),
      _visibility(new PasswordVisibility(this)), _bloc(new ForgotPasswordBloc(this)) {
    setBarrierDismissible(false);
    closeButton()->hide();
    auto *titleRow = new QHBoxLayout;
    // As wide as the close icon at the other end of the row, so the two equal stretches centre the
    // title on the whole row.
    titleRow->addSpacing(28);
    titleRow->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Паролни тиклаш"), content());
    colourLabel(title, myTheme().theme().text.headlineLarge);
    followDesignSize([title] { title->setFont(fonts::interfaceFont(du::sp(25), fonts::medium)); });
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    _closeIcon = new TitleCloseIcon(content());
    titleRow->addWidget(_closeIcon, 0, Qt::AlignTop);
    column()->addLayout(titleRow);
    connect(_closeIcon, &QAbstractButton::clicked, this, [this] { closeDialog(); });
    addGap(24);
    _password = addField(350);
    _visibility->attach(_password);
    // This field refuses only blank text. A short password such as "abc" passes here and is
    // refused by the repeat field's length check.
    _password->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return key("password_star");
        return std::nullopt;
    });
    addGap(12);
    _repeat = addField(350);
    _visibility->attach(_repeat);
    // The first field is read when the check runs, so a later edit there counts. The order picks
    // the message: blank, then under 6 characters after trimming, then different from the first
    // field.
    _repeat->setValidator([this](const QString &text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return key("new_password_confirm");
        if (trimmed.size() < 6)
            return key("the_length_parol");
        if (trimmed != _password->text().trimmed())
            return key("wrong_confirm_parol");
        return std::nullopt;
    });
    addGap(24);
    _button = addButton(350);
    _button->setOnTap([this] { submit(); });
    connect(_bloc, &BlocBase::stateChanged, this, &NewPasswordPage::render);
    // retranslate() writes to both fields and the button, so all three have to exist before it can
    // run.
    watchTexts();
}

void NewPasswordPage::retranslate() {
    _password->setLabel(trKey(QStringLiteral("new_password")));
    _repeat->setLabel(trKey(QStringLiteral("new_password_confirm")));
    _button->setTitle(trKey(QStringLiteral("send")));
}

void NewPasswordPage::submit() {
    // While a request is running a further tap ends here, before validation, so one password is
    // not sent twice.
    if (_button->isLoading() || !AppForm(content()).validate())
        return;
    // Compared trimmed, sent as typed.
    _bloc->add(ResetPassword{_loginText, _password->text()});
    // focusWidget() is null when nothing in the dialog has had the focus.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void NewPasswordPage::render() {
    const ForgotPasswordState &state = _bloc->state();
    // Set on every state, so success and error both end the loading look.
    _button->setLoading(std::holds_alternative<ForgotPasswordLoadingState>(state));
    if (std::holds_alternative<ForgotPasswordSuccessState>(state)) {
        SnackBar::show(t(QStringLiteral("Парол ўзгартирилди.")), this);
        closeDialog();
    } else if (const auto *error = std::get_if<ForgotPasswordErrorState>(&state)) {
        SnackBar::show(AccountMessages::errorText(error->message), this);
    }
}
