/*
 * Paints one clickable row of a menu by hand and works out its width from the translated label, so
 * sizeHint() and paintEvent() have to agree on insets, icon size and font.
 */
#include "ui/screens/auth/account_menu_entry.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/app_localization.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

AccountMenuEntry::AccountMenuEntry(QString iconAsset, QString labelKey, QWidget *parent)
    : QAbstractButton(parent), _icon(std::move(iconAsset)), _key(std::move(labelKey)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

QSize AccountMenuEntry::sizeHint() const {
    const QFont font = fonts::interfaceFont(du::sp(15), fonts::regular);
    const int text = QFontMetrics(font).horizontalAdvance(trKey(_key));
    // Width is the left inset 16, the icon 20, the gap 12, the text and 24 on the right: a label
    // 100 wide asks for 172.
    return {16 + 20 + 12 + text + 24, du::hi(48)};
}

bool AccountMenuEntry::event(QEvent *event) {
    // paintEvent() reads underMouse() for the veil, so the row has to be repainted when the
    // pointer enters or leaves.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void AccountMenuEntry::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = myTheme().theme().text.titleMedium.color;
    if (underMouse()) {
        QColor veil = ink;
        veil.setAlpha(18);
        painter.fillRect(rect(), veil);
    }
    const int iconSide = 20;
    painter.drawPixmap(16, (height() - iconSide) / 2,
                       SvgIcon::render(_icon, QSize(iconSide, iconSide), ink, devicePixelRatioF()));
    painter.setPen(ink);
    painter.setFont(fonts::interfaceFont(du::sp(15), fonts::regular));
    // The label starts at 16 + 20 + 12 = 48, so a width of width() - 48 ends at the row's right
    // edge.
    painter.drawText(QRect(16 + iconSide + 12, 0, width() - 48, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, trKey(_key));
}
