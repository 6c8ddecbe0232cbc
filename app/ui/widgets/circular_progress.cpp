#include "ui/widgets/circular_progress.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// One grow-and-shrink cycle of the arc, and one full turn of the whole spinner.
constexpr double kCycleMs = 1333.0;
constexpr double kTurnMs = 2000.0;
constexpr double kMaxSweep = 270.0;
constexpr double kMinSweep = 10.0;
} // namespace

CircularProgress::CircularProgress(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _clock.start();
}

void CircularProgress::setColor(const QColor &color) {
    _color = color;
    update();
}

void CircularProgress::setStrokeWidth(double width) {
    _strokeWidth = width;
    update();
}

void CircularProgress::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _timer.start();
}

void CircularProgress::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _timer.stop();
}

void CircularProgress::paintEvent(QPaintEvent *) {
    const double elapsed = static_cast<double>(_clock.elapsed());
    const double cycles = elapsed / kCycleMs;
    const double phase = cycles - std::floor(cycles);
    // The head runs ahead in the first half of a cycle, the tail catches up in the second; each
    // cycle starts where the last one left the tail, so the arc never jumps.
    const QEasingCurve ease(QEasingCurve::InOutCubic);
    const double head = ease.valueForProgress(std::clamp(phase * 2, 0.0, 1.0)) * kMaxSweep;
    const double tail = ease.valueForProgress(std::clamp(phase * 2 - 1, 0.0, 1.0)) * kMaxSweep;
    const double start =
        std::fmod(std::floor(cycles) * kMaxSweep + tail + elapsed / kTurnMs * 360.0, 360.0);
    const double sweep = head - tail + kMinSweep;

    const double side = std::min(width(), height());
    const double inset = _strokeWidth / 2.0;
    const QRectF circle((width() - side) / 2.0 + inset, (height() - side) / 2.0 + inset,
                        side - _strokeWidth, side - _strokeWidth);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _strokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Qt counts angles counter-clockwise in 1/16 degree; the arc turns clockwise.
    painter.drawArc(circle, qRound(-start * 16), qRound(-sweep * 16));
}
