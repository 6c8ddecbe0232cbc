/*
 * Draws the button's background itself and lays a label and a spinner over it, one of them visible
 * at a time. A click passes from the toolkit's clicked() to onClicked(), which drops it while
 * loading and otherwise runs the callback and then emits tapped(). The title's line height is the
 * base of all sizes: the size hints, the label and the spinner are derived from it and from scaled
 * paddings. A change of screen scale therefore goes through restyle(), which sets the font before
 * it places the children.
 */
#include "ui/widgets/app_button.h"

#include "ui/widgets/circular_progress.h"
#include "utils/constants/theme/themes.h"
#include "utils/scale/screen_util.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
// Made anew at each call because du::sp() depends on the current screen scale; a stored constant
// would keep the old size.
TextStyle titleStyle() {
    return {QStringLiteral("Poppins"), du::sp(16), 500, Qt::white, std::nullopt};
}
} // namespace

AppButton::AppButton(const QString &title, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), _label(new QLabel(this)), _spinner(new CircularProgress(this)),
      _onTap(std::move(onTap)) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _label->setAlignment(Qt::AlignCenter);
    // A button's children would otherwise take the button-text colour.
    _label->setForegroundRole(QPalette::WindowText);
    // Presses and hovering over the title or spinner must reach the button below them.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _spinner->setColor(Qt::white);
    _spinner->setStrokeWidth(4);
    _spinner->hide();
    setTitle(title);
    connect(this, &QAbstractButton::clicked, this, &AppButton::onClicked);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &AppButton::restyle);
    restyle();
}

QString AppButton::title() const {
    return _label->text();
}

void AppButton::setTitle(const QString &title) {
    _label->setText(title);
    setText(title); // the accessible name
    // The width hint depends on the title, so the layout has to ask for it again.
    updateGeometry();
}

// The button stays enabled while loading; onClicked() does the ignoring. The hidden label keeps
// its text, from which sizeHint() is measured, so the width does not jump either.
void AppButton::setLoading(bool loading) {
    if (loading == _loading)
        return;
    _loading = loading;
    _label->setVisible(!loading);
    _spinner->setVisible(loading);
    setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    updateGeometry();
    placeChildren();
    update();
}

void AppButton::onClicked() {
    if (_loading)
        return;
    // onTap may close the dialog that holds this button.
    QPointer<AppButton> self(this);
    if (_onTap)
        _onTap();
    // The loading flag is not checked again: if onTap has just switched loading on, tapped() is
    // still emitted for this tap.
    if (self)
        Q_EMIT tapped();
}

void AppButton::restyle() {
    _label->setFont(titleStyle().font());
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    _label->setPalette(palette);
    setCursor(_loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    updateGeometry();
    placeChildren();
    update();
}

int AppButton::contentHeight() const {
    // The spinner takes the title's line height, so that the button keeps its height while
    // loading.
    return QFontMetrics(_label->font()).height();
}

QSize AppButton::sizeHint() const {
    const int textWidth = QFontMetrics(_label->font()).horizontalAdvance(_label->text());
    // At a scale of 1, a title 100 wide with a line height of 24 gives 100 + 48 by 24 + 24, that
    // is 148 by 48.
    return {textWidth + 2 * du::wi(24), contentHeight() + 2 * du::hi(12)};
}

QSize AppButton::minimumSizeHint() const {
    // Wide enough for the spinner and its padding, not for the title: with a line height of 24 at
    // scale 1 this is 48 by 48, and a longer title is cut off.
    return {contentHeight() + 2 * du::wi(12), sizeHint().height()};
}

void AppButton::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    placeChildren();
}

void AppButton::placeChildren() {
    const int inner = du::hi(12);
    _label->setGeometry(rect().adjusted(0, inner, 0, -inner));
    const int side = contentHeight();
    // The spinner is a centred square: in a button of 148 by 48 with a side of 24 it sits at x 62,
    // y 12.
    _spinner->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

void AppButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    _hovered = true;
    update();
}

void AppButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    _hovered = false;
    update();
}

void AppButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = du::r(12);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, kAccentOrange);
    // Tap feedback: a light veil while hovered, a darker one while pressed.
    // Keyboard focus shows like hovering.
    if (!_loading && isEnabled()) {
        // Pressing is tested first, since a button pressed with the mouse is normally hovered as
        // well and should show the dark veil.
        if (isDown())
            painter.fillPath(shape, QColor(0, 0, 0, 36));
        else if (_hovered || (hasFocus() && _keyboardFocus))
            painter.fillPath(shape, QColor(255, 255, 255, 28));
    }
}

void AppButton::focusInEvent(QFocusEvent *event) {
    QAbstractButton::focusInEvent(event);
    // Focus gained by a mouse click gives false here, so the veil does not stay on after the
    // pointer has left. The flag is not reset on losing focus, which is why paintEvent() tests
    // hasFocus() along with it.
    _keyboardFocus = event->reason() == Qt::TabFocusReason ||
                     event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    update();
}
