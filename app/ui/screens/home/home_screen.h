#pragma once

#include <QWidget>

// The home screen: menu bar, app bar and the current page.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
