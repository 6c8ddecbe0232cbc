#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QPoint>

namespace dusar::engine {

// Screen information used by the window service: the DPI of the monitor nearest to a point.
class DUSAR_ENGINE_API ScreenInfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Device pixels per logical pixel of the screen nearest to point (1.0 without a screen).
    static double scaleFactorAt(const QPoint &point);
    static double dpiAt(const QPoint &point);
};

} // namespace dusar::engine
