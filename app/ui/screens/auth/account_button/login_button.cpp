/*
 * Paints the sign-in button by hand and opens the login page on a click. Measuring and painting
 * both look up the label when they run, so no text is stored and a change of interface text needs
 * only a new layout and a repaint.
 */
#include "ui/screens/auth/account_button/login_button.h"

#include "ui/widgets/accessibility.h"

#include "ui/screens/auth/login/login_page.h"
#include "ui/widgets/app_fonts.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QPainter>

namespace {
const QColor kButtonOrange{0xFF, 0x87, 0x01};

// Shared by sizeHint() and paintEvent(): if the two used different fonts, the drawn label would no
// longer match the room measured for it.
QFont labelFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
} // namespace

LoginButton::LoginButton(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    a11y::setName(this, QStringLiteral("Kirish"));
    connect(this, &QAbstractButton::clicked, this, [this] { showLoginPage(this); });
    onInterfaceTextChanged(this, [this] {
        updateGeometry();
        update();
    });
}

QSize LoginButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // Padding counts on both sides: if du::wi(24) yields 24, a label 50 wide asks for 50 + 48 =
    // 98.
    return {metrics.horizontalAdvance(trKey(QStringLiteral("login"))) + du::wi(24) * 2,
            metrics.height() + du::hi(12) * 2};
}

void LoginButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? kButtonOrange.lighter(108) : kButtonOrange);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    painter.drawText(rect(), Qt::AlignCenter, trKey(QStringLiteral("login")));
}
