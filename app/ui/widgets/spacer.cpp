/*
 * Holds a fixed gap along one axis: the factories choose the axis, and apply turns the design
 * units into pixels at construction and at each sizeChanged.
 */
#include "ui/widgets/spacer.h"

#include "utils/scale/screen_util.h"

Spacer *Spacer::height(double n, QWidget *parent) {
    return new Spacer(Axis::vertical, n, parent);
}

Spacer *Spacer::width(double n, QWidget *parent) {
    return new Spacer(Axis::horizontal, n, parent);
}

Spacer::Spacer(Axis axis, double units, QWidget *parent)
    : QWidget(parent), _axis(axis), _units(units) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &Spacer::apply);
    apply();
}

void Spacer::apply() {
    // The 0 keeps the gap from claiming space across its axis.
    if (_axis == Axis::vertical)
        setFixedSize(0, du::hi(_units));
    else
        setFixedSize(du::wi(_units), 0);
}
