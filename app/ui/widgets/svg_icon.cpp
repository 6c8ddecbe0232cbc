#include "ui/widgets/svg_icon.h"

#include "engine/asset_loader.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#if DUSAR_HAVE_QTSVG
#include <QSvgRenderer>
#endif

namespace {
#if DUSAR_HAVE_QTSVG
// Parsed pictures are kept: the same few icons are drawn again and again. They belong to the
// application object and are freed with it; the cache forgets them then.
QHash<QString, QSvgRenderer *> &rendererCache() {
    static QHash<QString, QSvgRenderer *> cache;
    return cache;
}

QSvgRenderer *renderer(const QString &asset) {
    QHash<QString, QSvgRenderer *> &cache = rendererCache();
    auto it = cache.find(asset);
    if (it != cache.end())
        return *it;
    QCoreApplication *application = QCoreApplication::instance();
    if (cache.isEmpty() && application)
        QObject::connect(application, &QObject::destroyed, [] { rendererCache().clear(); });
    return *cache.insert(asset,
                         new QSvgRenderer(dusar::engine::AssetLoader::load(asset), application));
}
#endif

bool isVector(const QString &asset) {
    return asset.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// Images are read once, as the drawings are parsed once.
const QImage &image(const QString &asset) {
    static QHash<QString, QImage> cache;
    auto it = cache.find(asset);
    if (it == cache.end())
        it = cache.insert(asset, QImage::fromData(dusar::engine::AssetLoader::load(asset)));
    return *it;
}

// Where there is no SVG renderer the picture comes from its rendering made at build time,
// beside it in the same folder: "assets/svg/logo.svg" -> "assets/svg/logo.png". It keeps the
// drawing's proportions.
const QImage &rendering(const QString &asset) {
    QString name = asset;
    if (name.endsWith(QLatin1String(".svg")))
        name.chop(4);
    return image(name + QStringLiteral(".png"));
}

// The rendering is far larger than an icon: it is scaled down by averaging the pixels each
// target pixel covers (a painter's bilinear scaling would drop thin strokes), to the pixels the
// picture takes at the painter's pixel ratio.
void drawRendering(QPainter &painter, const QString &asset, const QRectF &target,
                   double devicePixelRatio) {
    const QImage &picture = rendering(asset);
    if (picture.isNull())
        return;
    const QSize pixels = (target.size() * devicePixelRatio).toSize();
    QImage scaled = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    // Into the very rectangle the drawing takes (its pixels are rounded, the rectangle is not).
    painter.drawImage(target, scaled);
}
} // namespace

QSizeF SvgIcon::naturalSize(const QString &asset) {
    if (asset.isEmpty())
        return {};
    if (!isVector(asset))
        return QSizeF(image(asset).size());
#if DUSAR_HAVE_QTSVG
    QSvgRenderer *drawing = renderer(asset);
    if (!drawing->isValid())
        return {};
    const QRectF box = drawing->viewBoxF();
    return box.isEmpty() ? QSizeF(drawing->defaultSize()) : box.size();
#else
    return QSizeF(rendering(asset).size());
#endif
}

QRectF SvgIcon::fittedRect(QSizeF natural, const QRectF &box) {
    if (natural.isEmpty() || box.isEmpty())
        return box;
    const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - fitted.width()) / 2,
                  box.y() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

SvgIcon::SvgIcon(const QString &asset, QWidget *parent) : QWidget(parent), _asset(asset) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgIcon::setAsset(const QString &asset) {
    if (asset == _asset)
        return;
    _asset = asset;
    update();
}

void SvgIcon::setTint(std::optional<QColor> tint) {
    if (tint == _tint)
        return;
    _tint = tint;
    update();
}

void SvgIcon::setTurns(double turns) {
    _turns = turns;
    update();
}

namespace {
QPixmap drawPicture(const QString &asset, QSize size, std::optional<QColor> tint,
                    double devicePixelRatio, bool fromRendering) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (size.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target =
        SvgIcon::fittedRect(SvgIcon::naturalSize(asset), QRectF(QPointF(0, 0), QSizeF(size)));
    if (!isVector(asset)) {
        painter.drawImage(target, image(asset));
    } else {
        // As in a browser, a drawing shows nothing outside its view box.
        painter.setClipRect(target);
#if DUSAR_HAVE_QTSVG
        if (!fromRendering)
            renderer(asset)->render(&painter, target);
        else
#else
        Q_UNUSED(fromRendering); // there is only the rendering
#endif
            drawRendering(painter, asset, target, devicePixelRatio);
        painter.setClipping(false);
    }
    if (tint) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *tint);
    }
    return pixmap;
}
} // namespace

QPixmap SvgIcon::render(const QString &asset, QSize size, std::optional<QColor> tint,
                        double devicePixelRatio) {
    // Drawing a picture from its vector file costs far more than drawing the finished pixels:
    // each look (asset, size, tint, pixel ratio) is drawn once and kept in Qt's pixmap cache.
    const QString key = QStringLiteral("svg-icon|") + asset + QLatin1Char('|') +
                        QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height()) + QLatin1Char('|') +
                        (tint ? tint->name(QColor::HexArgb) : QString()) + QLatin1Char('|') +
                        QString::number(devicePixelRatio);
    if (QPixmap cached; QPixmapCache::find(key, &cached))
        return cached;
    QPixmap pixmap = drawPicture(asset, size, tint, devicePixelRatio, !DUSAR_HAVE_QTSVG);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap SvgIcon::renderFromRendering(const QString &asset, QSize size, std::optional<QColor> tint,
                                     double devicePixelRatio) {
    return drawPicture(asset, size, tint, devicePixelRatio, true);
}

void SvgIcon::paintEvent(QPaintEvent *) {
    if (_asset.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = render(_asset, size(), _tint, devicePixelRatioF());
    if (_turns != 0) {
        // Moves the origin to the centre so that the turn pivots there, then moves it back; -0.25
        // turns make -90 degrees.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(_turns * 360.0);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    painter.drawPixmap(0, 0, pixmap);
}
