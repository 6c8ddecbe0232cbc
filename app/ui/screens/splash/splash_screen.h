#pragma once

#include <QWidget>

class QLabel;
class SvgIcon;

// The first route: logo, title and partner logo for 2 seconds, then the home screen in its
// place.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    SvgIcon *_logo;
    QLabel *_title;
    QLabel *_partner;
};
