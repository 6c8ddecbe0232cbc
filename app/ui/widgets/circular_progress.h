#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate circular progress spinner: an arc that grows, shrinks and turns. It animates
// only while it is shown.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(QWidget *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);
    double strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(double width);
    bool isAnimating() const { return _timer.isActive(); }

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color = Qt::white;
    double _strokeWidth = 4;
    QTimer _timer;
    QElapsedTimer _clock;
};
