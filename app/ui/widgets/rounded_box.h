#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A box filled with one colour of the current theme (or a fixed colour), with corners rounded
// by a radius in design units (n r). It follows the theme and the design size at every paint;
// children lie on it. Use it for every bar, panel or card background instead of a paintEvent.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    // The theme colours a box can take.
    enum class Fill { surface, scaffoldBackground, background };

    explicit RoundedBox(Fill fill = Fill::surface, double radius = 0, QWidget *parent = nullptr);

    void setFill(Fill fill);
    // A fixed colour instead of a theme colour; nullopt goes back to the theme colour.
    void setColor(std::optional<QColor> color);
    // Corner radius in design units (0: square corners); follows the design size.
    void setRadius(double radius);
    // Corner radius in pixels, for owners that size it themselves.
    void setPixelRadius(double pixels);

    // The colour and the corner radius (pixels) painted now.
    QColor color() const;
    double radiusPixels() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill _fill;
    std::optional<QColor> _color;
    double _radius;
    std::optional<double> _pixelRadius;
};
