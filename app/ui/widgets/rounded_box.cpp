#include "ui/widgets/rounded_box.h"

#include <QPainter>

RoundedBox::RoundedBox(std::function<QColor()> colour, std::function<double()> radius,
                       QWidget *parent)
    : QWidget(parent), _colour(std::move(colour)), _radius(std::move(radius)) {}

void RoundedBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_colour());
    const double radius = _radius();
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}
