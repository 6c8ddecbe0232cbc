/*
 * Draws a dimmed overlay with a centred panel, and turns taps on the barrier and Escape into
 * closing. Size and theme changes run restyle() and then relayoutPanel(), which refreshes the size
 * hints before placePanel() computes the geometry; a layout request from the panel goes straight
 * to placePanel(). Barrier taps, and Escape without a usable cancel button, end in closeDialog(),
 * which pops the route or, outside a navigator, hides and deletes the widget.
 */
#include "ui/widgets/dialog_route.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialog_keys.h"

#include "core/logging.h"
#include "ui/widgets/rounded_box.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room kept free around a dialog, and the narrowest a dialog gets (the toolkit's usual values).
constexpr int kHorizontalMargin = 40;
constexpr int kVerticalMargin = 24;
constexpr int kMinWidth = 280;
} // namespace

DialogRoute::DialogRoute(QWidget *parent)
    : QWidget(parent), _panel(new RoundedBox(RoundedBox::Fill::scaffoldBackground, 0, this)) {
    setFocusPolicy(Qt::StrongFocus);
    a11y::setRole(this, QAccessible::Dialog);
    // The dialog is not visible yet, so the opener is noted later, at its Show event.
    dialog_keys::returnFocusOnClose(this);
    _panel->installEventFilter(this);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        // Restyling comes first because it may change the sizes that the relayout measures.
        restyle();
        relayoutPanel();
    });
    connect(&myTheme(), &CustomTheme::changed, this, [this] {
        restyle();
        relayoutPanel();
    });
}

QWidget *DialogRoute::panel() const {
    return _panel;
}

double DialogRoute::panelRadius() const {
    return _panel->radiusPixels();
}

QColor DialogRoute::panelColor() const {
    return _panel->color();
}

void DialogRoute::setPanelRadius(double radius) {
    _panel->setPixelRadius(radius);
}

void DialogRoute::restyle() {
    _panel->update();
}

QSize DialogRoute::panelSizeHint() const {
    return _panel->sizeHint();
}

QRect DialogRoute::availableRect() const {
    return rect().adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                           -kVerticalMargin);
}

void DialogRoute::relayoutPanel() {
    // A child that changes size while hidden does not tell its layout; the cached size hints
    // would place the panel with the sizes of before.
    const auto widgets = _panel->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->updateGeometry();
    const auto layouts = _panel->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
    if (_panel->layout())
        _panel->layout()->invalidate();
    placePanel();
}

void DialogRoute::placePanel() {
    const QRect room = availableRect();
    const QSize hint = panelSizeHint();
    // The hint is raised to the minimum, then capped by the room. An overlay 1000 wide leaves 920,
    // so a hint of 200 gives 280, placed at x = 360; an overlay 300 wide leaves 220, and the panel
    // gets 220.
    const int width = std::min(std::max(hint.width(), std::min(kMinWidth, room.width())),
                               std::max(room.width(), 0));
    int height = hint.height();
    // Wrapped text may need more height at the final width than the hint allows for.
    if (_panel->hasHeightForWidth())
        height = std::max(height, _panel->heightForWidth(width));
    height = std::min(height, std::max(room.height(), 0));
    _panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    if (_panel->layout())
        _panel->layout()->activate();
}

void DialogRoute::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayoutPanel();
}

bool DialogRoute::eventFilter(QObject *watched, QEvent *event) {
    // Not relayoutPanel(): its updateGeometry() calls could post new layout requests and keep this
    // going.
    if (watched == _panel && event->type() == QEvent::LayoutRequest)
        placePanel();
    return QWidget::eventFilter(watched, event);
}

void DialogRoute::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), barrierColor());
}

void DialogRoute::mousePressEvent(QMouseEvent *event) {
    // Presses that the panel's content leaves unhandled arrive here too.
    _barrierPressed = event->button() == Qt::LeftButton &&
                      !_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void DialogRoute::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // Both press and release must fall outside the panel, so a drag that starts in the panel and
    // ends on the barrier closes nothing.
    const bool tap = _barrierPressed && event->button() == Qt::LeftButton &&
                     !_panel->geometry().contains(event->position().toPoint());
    _barrierPressed = false;
    if (tap && _barrierDismissible)
        closeDialog();
}

void DialogRoute::setCancelButton(QAbstractButton *button) {
    _cancel = button;
}

QAbstractButton *DialogRoute::cancelButton() const {
    return _cancel;
}

bool DialogRoute::focusNextPrevChild(bool next) {
    // cycleFocus() returns false while the dialog is hidden; the base class then moves the focus.
    return dialog_keys::cycleFocus(this, next) || QWidget::focusNextPrevChild(next);
}

void DialogRoute::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // A held key closes this dialog, not the page under it too.
        if (event->isAutoRepeat()) {
            event->accept();
            return;
        }
        // A hidden or disabled cancel button is passed over, and the barrier rule decides instead.
        if (_cancel && _cancel->isVisible() && _cancel->isEnabled())
            _cancel->click();
        else if (_barrierDismissible)
            closeDialog();
        // Accepted even when nothing closed, so Escape does not travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogRoute::closeDialog() {
    if (_closed)
        return;
    if (auto *navigator = qobject_cast<Navigator *>(parentWidget())) {
        // Another route above this one would be closed instead.
        if (navigator->top() != this)
            return;
        // Set before pop(), so a nested call returns early. The return above leaves it false, and
        // a later call can still close the dialog.
        _closed = true;
        navigator->pop();
        return;
    }
    _closed = true;
    hide();
    // Deferred, since the call may come from one of this dialog's own event handlers.
    deleteLater();
}

// After a false return the pointer is dangling and the caller must not use it.
bool showAppDialog(QWidget *dialog) {
    Navigator *navigator = navigationService().navigationKey.data();
    if (!navigator) {
        qCDebug(dusarLog).noquote() << "No navigator to show a dialog on";
        delete dialog;
        return false;
    }
    navigator->showDialog(dialog);
    return true;
}
