/*
 * Plays a Lottie animation in a widget: a timer advances the frame number, and painting renders
 * that frame through rlottie. The timer is started on show and stopped on hide, so a hidden view
 * does not keep advancing. showFrame() just stores the frame and requests a repaint; the rendered
 * image is kept and reused until the frame or the pixel size changes. If the asset gives no
 * animation, the view stays blank.
 */
#include "ui/widgets/lottie_view.h"

#include "engine/asset_loader.h"

#include <QPainter>

#include <rlottie.h>

LottieView::LottieView(const QString &asset, QWidget *parent) : QWidget(parent) {
    const QByteArray json = dusar::engine::AssetLoader::load(asset);
    if (!json.isEmpty()) {
        // The key names the animation in rlottie's cache; no resource folder is needed.
        _animation =
            rlottie::Animation::loadFromData(json.toStdString(), asset.toStdString(), "", false);
    }
    if (_animation) {
        // At 60 frames per second the interval is 16 ms, the fraction being cut off; a rate of
        // zero or less falls back to 30, giving 33 ms.
        const double rate = _animation->frameRate() > 0 ? _animation->frameRate() : 30;
        _timer.setInterval(int(1000 / rate));
        connect(&_timer, &QTimer::timeout, this, [this] { showFrame(_frame + 1); });
    }
}

LottieView::~LottieView() = default;

int LottieView::frameCount() const {
    return _animation ? int(_animation->totalFrame()) : 0;
}

void LottieView::showFrame(int frame) {
    const int count = frameCount();
    if (count <= 0)
        return;
    // The remainder keeps the sign of frame in C++, hence the second step: with 60 frames, -1
    // becomes 59 and 60 becomes 0.
    _frame = ((frame % count) + count) % count;
    update();
}

void LottieView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_animation)
        _timer.start();
}

void LottieView::hideEvent(QHideEvent *event) {
    _timer.stop();
    QWidget::hideEvent(event);
}

void LottieView::paintEvent(QPaintEvent *) {
    if (!_animation)
        return;
    size_t width = 0;
    size_t height = 0;
    _animation->size(width, height);
    if (!width || !height)
        return;
    const double ratio = devicePixelRatioF();
    // The smaller ratio fits the whole animation without distortion: 100x100 in a 200x100 widget
    // gives scale 1 and a 50 pixel margin left and right.
    const double scale =
        std::min(double(this->width()) / double(width), double(this->height()) / double(height));
    const QSize logical(int(double(width) * scale), int(double(height) * scale));
    const QSize pixels = logical * ratio;
    if (pixels.isEmpty())
        return;
    if (_image.size() != pixels || _renderedFrame != _frame) {
        if (_image.size() != pixels)
            _image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        _image.fill(Qt::transparent);
        // The surface draws straight into the image's memory, so the row stride is passed along
        // with the size.
        rlottie::Surface surface(reinterpret_cast<std::uint32_t *>(_image.bits()),
                                 size_t(pixels.width()), size_t(pixels.height()),
                                 size_t(_image.bytesPerLine()));
        _animation->renderSync(size_t(_frame), surface);
        _renderedFrame = _frame;
        _image.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(
        QPointF((this->width() - logical.width()) / 2.0, (this->height() - logical.height()) / 2.0),
        _image);
}
