#pragma once

#include <QWidget>

class QLabel;
class SvgIcon;

// The first route: logo, title and partner logo for 2 seconds, then the home screen in its
// place.
//
// Start-up shows the splash before it opens the stores and services, and holds it while it does
// so: a splash whose 2 seconds are over before start-up releases it leaves at the release, never
// earlier. Without a hold (a splash made after start-up) it leaves after its 2 seconds.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // Start-up is still opening what the home screen needs: splashes wait for release().
    static void hold();
    // Start-up is done: a splash whose time is up leaves now, the others when their time is up.
    static void release();
    static bool held();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void timeUp();
    SvgIcon *_logo;
    QLabel *_title;
    SvgIcon *_partner;
};
