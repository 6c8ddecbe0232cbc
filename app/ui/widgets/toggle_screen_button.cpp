/*
 * Paints a button whose picture shows whether a press will enter or leave full screen, and passes
 * each press to the window service. The service and the starting mode are read once in the
 * constructor. From then on the local flag decides both what a press asks for and which picture
 * paintEvent draws, so each flip of the flag is followed by a repaint.
 */
#include "ui/widgets/toggle_screen_button.h"

#include "ui/widgets/accessibility.h"

#include "engine/plugin_registry.h"
#include "engine/window_service.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QPainter>
#include <QPainterPath>

ToggleScreenButton::ToggleScreenButton(QWidget *parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    _service = dusar::engine::PluginRegistry::current().service<dusar::engine::WindowService>(
        dusar::engine::kWindowManagerPlugin);
    // Without a service the flag stays false, and toggle then returns before changing anything.
    _fullScreen = _service && _service->isFullScreen();
    connect(this, &QAbstractButton::clicked, this, &ToggleScreenButton::toggle);
    a11y::setName(this, QStringLiteral("To‘liq ekran"));
    // The pen colour is read from the theme at paint time, so a repaint is all a theme change
    // needs.
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize ToggleScreenButton::sizeHint() const {
    return QSize(du::ri(40), du::ri(40));
}

void ToggleScreenButton::toggle() {
    if (!_service)
        return;
    _service->setFullScreen(!_fullScreen);
    _fullScreen = !_fullScreen;
    update();
}

void ToggleScreenButton::paintEvent(QPaintEvent *) {
    // The standard enter / leave full-screen pictures: four corner brackets pointing out, or in.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = myTheme().isDark() ? QColor(Qt::white) : QColor(0x44, 0x44, 0x44);
    painter.setPen(QPen(color, std::max(1.5, du::r(2)), Qt::SolidLine, Qt::SquareCap));
    // In a 40 by 40 button the side is 22, the box starts at (9, 9) and each arm is 7.7 long.
    const double side = std::min(width(), height()) * 0.55;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const double arm = side * 0.35;
    QPainterPath path;
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        const QPointF c = corners[i];
        // The corners run clockwise from the top left, so 1 and 2 are on the right, 2 and 3 at the
        // bottom.
        const double sx = (i == 1 || i == 2) ? -1 : 1; // towards the inside horizontally
        const double sy = (i >= 2) ? -1 : 1;           // towards the inside vertically
        if (!_fullScreen) {
            path.moveTo(c + QPointF(sx * arm, 0));
            path.lineTo(c);
            path.lineTo(c + QPointF(0, sy * arm));
        } else {
            // The elbow moves inwards and the arms run back to the box edge: from corner (9, 9)
            // the line goes (9, 16.7), (16.7, 16.7), (16.7, 9).
            const QPointF inner = c + QPointF(sx * arm, sy * arm);
            path.moveTo(inner - QPointF(sx * arm, 0));
            path.lineTo(inner);
            path.lineTo(inner - QPointF(0, sy * arm));
        }
    }
    painter.drawPath(path);
}
