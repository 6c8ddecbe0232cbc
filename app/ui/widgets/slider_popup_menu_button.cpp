#include "ui/widgets/slider_popup_menu_button.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>

SliderPopupMenuButton::SliderPopupMenuButton(QWidget *parent) : QWidget(parent) {}

SliderPopupMenuButton::~SliderPopupMenuButton() = default;

QSize SliderPopupMenuButton::sizeHint() const {
    return {40, 32};
}

void SliderPopupMenuButton::openMenu() {}

QMenu *SliderPopupMenuButton::menu() const {
    return _menu;
}
QSlider *SliderPopupMenuButton::arabicSlider() const {
    return _arabicSlider;
}
QSlider *SliderPopupMenuButton::uzbekSlider() const {
    return _uzbekSlider;
}

double SliderPopupMenuButton::sizeForStep(int step) {
    return 3.0 + 0.2 * step;
}

int SliderPopupMenuButton::stepForSize(double size) {
    return qRound((size - 3.0) / 0.2);
}

void SliderPopupMenuButton::paintEvent(QPaintEvent *) {}
void SliderPopupMenuButton::mouseReleaseEvent(QMouseEvent *) {}
void SliderPopupMenuButton::keyPressEvent(QKeyEvent *) {}
void SliderPopupMenuButton::syncSliders() {}
void SliderPopupMenuButton::retranslate() {}
