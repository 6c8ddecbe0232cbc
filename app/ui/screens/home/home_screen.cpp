#include "ui/screens/home/home_screen.h"

#include "utils/constants/theme/custom_theme.h"

#include <QPainter>

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent) {}

void HomeScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().surface);
}
