#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A plain container that paints a rounded rectangle in a colour asked for at each paint (so it
// follows the theme) behind its children.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(std::function<QColor()> colour, std::function<double()> radius,
               QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> _colour;
    std::function<double()> _radius;
};
