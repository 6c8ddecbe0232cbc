/*
 * Shows one message at a time as a label laid over its parent widget. show picks the parent,
 * schedules the previous bar for deletion and remembers the new one in shown(). The bar watches
 * its parent through an event filter to keep its place, and deletes itself when its timer ends.
 */
#include "ui/widgets/snack_bar.h"

#include "ui/widgets/app_fonts.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QEvent>

#include <QPainter>
#include <QTimer>
#include <algorithm>

// The QPointer turns null when the bar is destroyed, so current() needs no clean-up elsewhere.
QPointer<SnackBar> &SnackBar::shown() {
    static QPointer<SnackBar> bar;
    return bar;
}

SnackBar *SnackBar::current() {
    return shown().data();
}

SnackBar *SnackBar::show(const QString &text, QWidget *host) {
    QWidget *parent = navigationService().navigationKey.data();
    if (!parent && host)
        parent = host->window();
    if (!parent)
        return nullptr;
    if (SnackBar *previous = shown())
        previous->deleteLater();
    auto *bar = new SnackBar(text, parent);
    shown() = bar;
    // Qualified because the static show of this class hides QWidget::show.
    bar->QLabel::show();
    bar->raise();
    return bar;
}

SnackBar::SnackBar(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("SnackBar"));
    setWordWrap(true);
    // Messages come from the server as well: shown as written, never as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(fonts::interfaceFont(du::sp(15), fonts::regular));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setContentsMargins(du::wi(20), du::hi(14), du::wi(20), du::hi(14));
    parent->installEventFilter(this);
    place();
    // With the bar as context object the timer is dropped if a newer message has deleted it first.
    QTimer::singleShot(kShownMs, this, [this] { deleteLater(); });
}

// The width is fixed before the height, since wrapped text gets its height from the width. At a
// scale of 1, a host 1000 wide gives min(952, 560) = 560 at x = 220, and one 400 wide gives 352 at
// x = 24.
void SnackBar::place() {
    QWidget *host = parentWidget();
    const int width = std::min(host->width() - du::wi(48), du::wi(560));
    setFixedWidth(std::max(width, 120));
    const int height = heightForWidth(this->width());
    setFixedHeight(std::max(height, du::hi(48)));
    move((host->width() - this->width()) / 2, host->height() - this->height() - du::hi(24));
    raise();
}

// A new sibling would lie above the bar, so place raises it again, but only from the event loop,
// once the child's construction has gone on.
bool SnackBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        QTimer::singleShot(0, this, [this] { place(); });
    return QLabel::eventFilter(watched, event);
}

// The inner block ends the painter before QLabel opens its own, as a widget can have only one
// active painter at a time.
void SnackBar::paintEvent(QPaintEvent *event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x32, 0x32, 0x32));
        painter.drawRoundedRect(QRectF(rect()), du::r(8), du::r(8));
    }
    QLabel::paintEvent(event);
}
