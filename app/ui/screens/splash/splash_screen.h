#pragma once

#include <QWidget>

// The first route: shown for 2 seconds, then replaced by the home screen.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
