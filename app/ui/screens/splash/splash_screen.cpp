#include "ui/screens/splash/splash_screen.h"

#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"

#include <QPainter>
#include <QTimer>

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent) {
    QTimer::singleShot(2000, this, [] { navigationService().navigateToReplacement(); });
}

void SplashScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().surface);
}
