/*
 * Paints a rounded picture tile that is in one of three states: waiting, picture shown, or
 * placeholder. The constructor settles the state at once when the cache has the picture or the
 * address cannot be fetched; otherwise _load() fetches it and ends in _setStatus(), which repaints
 * and emits statusChanged(). paintEvent() reads only _status and _image, so both are set before a
 * repaint is asked for.
 */
#include "ui/screens/books/book_cover.h"

#include "ui/screens/books/cover_cache.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

BookCover::BookCover(const QString &url, QWidget *parent)
    : QWidget(parent), _url(url), _spinner(new CircularProgress(this)) {
    _spinner->setColor(kAccentOrange);
    _spinner->setStrokeWidth(3);
    // A state settled here is written directly, without statusChanged(): nobody can be connected
    // yet.
    if (const std::optional<QImage> kept = CoverCache::instance().cached(url)) {
        _image = *kept;
        _status = Status::shown;
        _spinner->hide();
    } else if (!CoverCache::fetchable(url)) {
        _status = Status::placeholder;
        _spinner->hide();
    } else {
        _load();
    }
    connect(&myTheme(), &CustomTheme::changed, this, qOverload<>(&QWidget::update));
}

BookCover::~BookCover() {
    _cancel.cancel();
}

// The cover may be destroyed during the wait, so the address and the token are local copies and
// self is checked before a member is touched. A failed fetch leaves image null, which ends as the
// placeholder.
QCoro::Task<> BookCover::_load() {
    QPointer<BookCover> self(this);
    const QString url = _url;
    const CancelToken cancel = _cancel;
    QImage image;
    try {
        image = co_await CoverCache::instance().fetch(url, cancel);
    } catch (const std::exception &) {
        // The tile stays usable with its placeholder.
    }
    if (!self)
        co_return;
    _image = image;
    _spinner->hide();
    _setStatus(image.isNull() ? Status::placeholder : Status::shown);
}

void BookCover::_setStatus(Status status) {
    _status = status;
    update();
    Q_EMIT statusChanged();
}

void BookCover::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int side = std::min(du::ri(36), std::min(width(), height()));
    _spinner->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

void BookCover::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    const double radius = du::r(12);
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.setClipPath(shape);
    if (_status == Status::shown && !_image.isNull()) {
        // Fills the box, keeping the picture's proportions (cut at the sides or the ends).
        const QSizeF scaled =
            QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        // The overhang is shared by both ends: a 100x200 picture in a 70x70 box scales to 70x140
        // and starts at y = -35, and the clip path hides the rest.
        const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                            scaled.width(), scaled.height());
        painter.drawImage(target, _image);
        return;
    }
    const AppTheme &theme = myTheme().theme();
    painter.fillPath(shape, theme.scaffoldBackground);
    if (_status == Status::placeholder) {
        const int side = std::min(du::ri(48), std::min(width(), height()) / 2);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           SvgIcon::render(QStringLiteral("assets/svg/icon_book_closed.svg"),
                                           QSize(side, side), QColor(0x9E, 0x9E, 0x9E),
                                           devicePixelRatioF()));
    }
}
