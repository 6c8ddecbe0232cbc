/*
 * Answers scale and DPI questions for a point from Qt's list of screens, with fixed values when
 * there is no screen.
 */
#include "engine/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace dusar::engine {

static QScreen *nearestScreen(const QPoint &point) {
    if (QScreen *screen = QGuiApplication::screenAt(point))
        return screen;
    return QGuiApplication::primaryScreen();
}

double ScreenInfo::scaleFactorAt(const QPoint &point) {
    QScreen *screen = nearestScreen(point);
    return screen ? screen->devicePixelRatio() : 1.0;
}

double ScreenInfo::dpiAt(const QPoint &point) {
    QScreen *screen = nearestScreen(point);
    // Logical DPI times the pixel ratio: 96 at ratio 2.0 gives 192.
    return screen ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : 96.0;
}

} // namespace dusar::engine
