/*
 * Builds the parts the account dialogs are made of: links, the eye button with its shared
 * visibility flag, and a dialog base whose helpers append widgets to one column in the order they
 * are called. A derived constructor adds its widgets, then calls watchTexts(), which fills in the
 * texts and keeps them current. Sizes in design units go through followDesignSize(), which applies
 * them at once and stores the setter for restyle() to run again. Title colours follow the theme
 * through a signal instead.
 */
#include "ui/screens/auth/account_widgets.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_button.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/spacer.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

AccountLink::AccountLink(QWidget *parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    a11y::makeButton(this, [this] { Q_EMIT activated(); }, {QAccessible::Link, {}});
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, kAccountLinkColor);
    setPalette(colours);
    setBold(false);
    // The font size comes from du::sp(), so a new screen size needs the font built again; _medium
    // keeps the weight last asked for.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] { setBold(_medium); });
}

void AccountLink::setBold(bool medium) {
    _medium = medium;
    setFont(fonts::interfaceFont(du::sp(14), medium ? fonts::medium : fonts::regular));
}

void AccountLink::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void PasswordVisibility::flip() {
    _visible = !_visible;
    Q_EMIT changed(_visible);
}

// A click on the eye changes nothing directly: it goes through flip() and changed(), so all fields
// attached to this flag switch together with their eyes.
void PasswordVisibility::attach(AppTextField *field) {
    auto *eye = new EyeButton;
    field->setSuffixIcon(eye);
    const auto apply = [field, eye](bool visible) {
        field->setObscureText(!visible);
        eye->setShown(visible);
    };
    // A field attached after a flip must start in the current state, since changed() reports only
    // later flips.
    apply(_visible);
    // With field as the context object, the connection ends when the field is destroyed, so apply
    // is not run on a deleted field.
    connect(this, &PasswordVisibility::changed, field, apply);
    connect(eye, &QAbstractButton::clicked, this, &PasswordVisibility::flip);
}

EyeButton::EyeButton(QWidget *parent) : QAbstractButton(parent) {
    a11y::setName(this, QStringLiteral("Parolni ko‘rsatish"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void EyeButton::setShown(bool shown) {
    _shown = shown;
    update();
}

QString EyeButton::asset() const {
    return _shown ? QStringLiteral("assets/svg/eye.svg")
                  : QStringLiteral("assets/svg/eye_hidden.svg");
}

QSize EyeButton::sizeHint() const {
    return {32, 32};
}

void EyeButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QSize side(22, 22);
    const QColor tint = myTheme().isDark() ? QColor(Qt::white) : QColor(0x6F, 0x79, 0x77);
    // The 22-pixel icon is centred in the 32-pixel button, (32 - 22) / 2 = 5 from each edge, and
    // rendered for the device pixel ratio to stay sharp.
    painter.drawPixmap((width() - side.width()) / 2, (height() - side.height()) / 2,
                       SvgIcon::render(asset(), side, tint, devicePixelRatioF()));
}

AccountDialog::AccountDialog(QWidget *parent) : AppDialog(new QWidget, parent) {
    _column = new QVBoxLayout(content());
    _column->setSpacing(0);
    followDesignSize(
        [this] { _column->setContentsMargins(du::wi(40), du::hi(40), du::wi(40), du::hi(32)); });
}

// Entries are never removed, so whatever apply captures must live as long as the dialog can be
// restyled.
void AccountDialog::followDesignSize(std::function<void()> apply) {
    apply();
    _designSizeFollowers.push_back(std::move(apply));
}

void AccountDialog::restyle() {
    AppDialog::restyle();
    for (const auto &apply : _designSizeFollowers)
        apply();
}

// Called from a constructor, the first retranslate() reaches the version of the class under
// construction, not an override in a class derived from it.
void AccountDialog::watchTexts() {
    retranslate();
    onInterfaceTextChanged(this, [this] { retranslate(); });
}

void AccountDialog::colourLabel(QLabel *label, const TextStyle &style) {
    label->setFont(style.font());
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, style.color);
    label->setPalette(colours);
}

// The style comes as a function because the theme can change while the dialog is open: each change
// calls it again for the font and colour then current.
QLabel *AccountDialog::addTitle(const std::function<const TextStyle &()> &style) {
    auto *title = new QLabel(content());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    colourLabel(title, style());
    connect(&myTheme(), &CustomTheme::changed, title,
            [this, title, style] { colourLabel(title, style()); });
    _column->addWidget(title);
    return title;
}

AppTextField *AccountDialog::addField(double widthUnits) {
    auto *field = new AppTextField(QString(), content());
    followDesignSize([field, widthUnits] { field->setFixedWidth(du::wi(widthUnits)); });
    _column->addWidget(field, 0, Qt::AlignHCenter);
    return field;
}

AppButton *AccountDialog::addButton(double widthUnits) {
    auto *button = new AppButton(QString(), {}, content());
    followDesignSize([button, widthUnits] { button->setFixedWidth(du::wi(widthUnits)); });
    _column->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void AccountDialog::addGap(double heightUnits) {
    _column->addWidget(Spacer::height(heightUnits, content()));
}

AccountDialog::Footer AccountDialog::addFooter(std::function<void()> submit,
                                               std::function<DialogRoute *()> other) {
    addGap(24);
    Footer footer{};
    footer.button = addButton();
    footer.button->setOnTap(std::move(submit));
    addGap(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    footer.question = new QLabel(content());
    row->addWidget(footer.question);
    footer.link = new AccountLink(content());
    footer.link->setBold(true);
    row->addWidget(footer.link);
    row->addStretch(1);
    _column->addLayout(row);
    // other() runs on each activation, so the other dialog is built only when it is asked for.
    connect(footer.link, &AccountLink::activated, this, [this, other = std::move(other)] {
        closeDialog();
        openAccountDialog(other(), false);
    });
    return footer;
}

void openAccountDialog(DialogRoute *dialog, bool barrierDismissible) {
    dialog->setBarrierDismissible(barrierDismissible);
    showAppDialog(dialog);
}
