#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QSvgRenderer;

// Draws an SVG picture from the assets, optionally tinted with one colour and turned about its
// centre. Counter-clockwise turns are negative.
class SvgIcon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double turns READ turns WRITE setTurns)
public:
    explicit SvgIcon(const QString &asset = {}, QWidget *parent = nullptr);

    void setAsset(const QString &asset);
    QString asset() const { return _asset; }
    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return _tint; }
    double turns() const { return _turns; }
    void setTurns(double turns);

    // Renders asset at size (logical pixels) with tint, for use in other widgets' painting.
    static QPixmap render(const QString &asset, QSize size, std::optional<QColor> tint,
                          double devicePixelRatio = 1.0);
    // The same from the picture's rendering made at build time, which is what render() draws
    // where the program has no SVG renderer (Windows).
    static QPixmap renderFromRendering(const QString &asset, QSize size, std::optional<QColor> tint,
                                       double devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _asset;
    std::optional<QColor> _tint;
    double _turns = 0;
};
