#include "ui/widgets/svg_icon.h"

#include "engine/asset_loader.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {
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
} // namespace

QSizeF SvgIcon::naturalSize(const QString &asset) {
    if (asset.isEmpty())
        return {};
    if (!isVector(asset))
        return QSizeF(image(asset).size());
    QSvgRenderer *drawing = renderer(asset);
    if (!drawing->isValid())
        return {};
    const QRectF box = drawing->viewBoxF();
    return box.isEmpty() ? QSizeF(drawing->defaultSize()) : box.size();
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
                    double devicePixelRatio) {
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
    if (isVector(asset)) {
        // As in a browser, a drawing shows nothing outside its view box.
        painter.setClipRect(target);
        renderer(asset)->render(&painter, target);
        painter.setClipping(false);
    } else
        painter.drawImage(target, image(asset));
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
    QPixmap pixmap = drawPicture(asset, size, tint, devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void SvgIcon::paintEvent(QPaintEvent *) {
    if (_asset.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap pixmap = render(_asset, size(), _tint, devicePixelRatioF());
    if (_turns != 0) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(_turns * 360.0);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    painter.drawPixmap(0, 0, pixmap);
}
