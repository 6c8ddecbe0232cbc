#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QSvgRenderer;

// Draws a picture from the assets (an SVG drawing, or a PNG or JPEG image), optionally tinted
// with one colour and turned about its centre. Counter-clockwise turns are negative. A picture
// keeps its proportions: it is drawn as large as its box allows and centred in it, so a box of
// other proportions than the picture's leaves room beside or above it, never a stretched picture.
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

    // Renders asset into a transparent pixmap of size (logical pixels) with tint, the picture
    // fitted into it (see fittedRect), for use in other widgets' painting.
    static QPixmap render(const QString &asset, QSize size, std::optional<QColor> tint,
                          double devicePixelRatio = 1.0);
    // The same from the picture's rendering made at build time, which is what render() draws
    // where the program has no SVG renderer (Windows).
    static QPixmap renderFromRendering(const QString &asset, QSize size, std::optional<QColor> tint,
                                       double devicePixelRatio = 1.0);
    // The proportions the asset was drawn in (an SVG's view box, an image's pixels); empty for an
    // asset that cannot be read.
    static QSizeF naturalSize(const QString &asset);
    // Where a picture of size natural is drawn in box: the largest rectangle of its proportions
    // that box holds, centred in it. A picture without proportions fills box.
    static QRectF fittedRect(QSizeF natural, const QRectF &box);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _asset;
    std::optional<QColor> _tint;
    double _turns = 0;
};
