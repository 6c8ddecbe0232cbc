#include "ui/widgets/rounded_box.h"

#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

RoundedBox::RoundedBox(Fill fill, double radius, QWidget *parent)
    : QWidget(parent), _fill(fill), _radius(radius) {
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
}

void RoundedBox::setFill(Fill fill) {
    _fill = fill;
    update();
}

void RoundedBox::setColor(std::optional<QColor> color) {
    _color = std::move(color);
    update();
}

void RoundedBox::setRadius(double radius) {
    _radius = radius;
    _pixelRadius.reset();
    update();
}

void RoundedBox::setPixelRadius(double pixels) {
    _pixelRadius = pixels;
    update();
}

double RoundedBox::radiusPixels() const {
    return _pixelRadius ? *_pixelRadius : du::r(_radius);
}

QColor RoundedBox::color() const {
    if (_color)
        return *_color;
    const AppTheme &theme = myTheme().theme();
    switch (_fill) {
    case Fill::scaffoldBackground:
        return theme.scaffoldBackground;
    case Fill::background:
        return theme.background;
    case Fill::surface:
        break;
    }
    return theme.surface;
}

void RoundedBox::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const double radius = radiusPixels();
    if (radius <= 0) {
        painter.fillRect(rect(), color());
        return;
    }
    // A part away from the corners (behind a child that repaints, such as a row of chips whose
    // counts change on every keystroke) is a plain fill: the same pixels as the rounded shape
    // gives there, without rasterising the whole shape for it.
    const int corner = int(std::ceil(radius));
    const QRect exposed = event->rect();
    if (rect().adjusted(0, corner, 0, -corner).contains(exposed) ||
        rect().adjusted(corner, 0, -corner, 0).contains(exposed)) {
        painter.fillRect(exposed, color());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, color());
}
