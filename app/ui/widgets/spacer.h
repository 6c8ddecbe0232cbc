#pragma once

#include <QWidget>

// An empty box n h tall or n w wide, in design units.
// It re-applies its pixel size whenever the window size changes.
class Spacer : public QWidget {
    Q_OBJECT
public:
    enum class Axis { vertical, horizontal };

    // n h tall, no width of its own.
    static Spacer *height(double n, QWidget *parent = nullptr);
    // n w wide, no height of its own.
    static Spacer *width(double n, QWidget *parent = nullptr);

    Axis axis() const { return _axis; }
    double units() const { return _units; }

private:
    Spacer(Axis axis, double units, QWidget *parent);
    void apply();

    Axis _axis;
    double _units;
};
