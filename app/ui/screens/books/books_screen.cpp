#include "ui/screens/books/books_screen.h"

#include "ui/widgets/accessibility.h"

#include "blocs/books/books_bloc.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/bloc_registry.h"
#include "ui/screens/books/book_item.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// How far the grid must be pulled past its top to refresh.
double pullThreshold() {
    return du::h(80);
}

class RefreshIconButton : public QAbstractButton {
public:
    explicit RefreshIconButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        a11y::setName(this, QStringLiteral("Yangilash"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF, 0x98, 0x25, isDown() ? 40 : 24));
            painter.drawEllipse(QRectF(rect()));
        }
        const int side = std::min(width(), height()) * 2 / 3;
        const QColor tint = myTheme().isDark() ? QColor(Qt::white) : QColor(0x77, 0x77, 0x77);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           SvgIcon::render(QStringLiteral("assets/svg/refresh.svg"),
                                           QSize(side, side), tint, devicePixelRatioF()));
    }
    bool event(QEvent *event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};
} // namespace

namespace LibraryGrid {
QRect cell(int index, int width) {
    const double spacing = du::w(20);
    const double tileWidth = std::max(0.0, (width - spacing) / 2);
    const double tileHeight = tileWidth / 2;
    const int column = index % 2;
    const int row = index / 2;
    return QRectF(column * (tileWidth + spacing), row * (tileHeight + du::h(20)), tileWidth,
                  tileHeight)
        .toRect();
}

int heightFor(int count, int width) {
    if (count <= 0)
        return 0;
    return cell(count - 1, width).bottom() + 1;
}
} // namespace LibraryGrid

BooksScreen::BooksScreen(QWidget *parent)
    : BooksScreen(BlocRegistry::current()->get<BooksBloc>(),
                  BlocRegistry::current()->get<DownloadBloc>(),
                  BlocRegistry::current()->get<DownloadedBooksBloc>(), parent) {}

BooksScreen::BooksScreen(BooksBloc *books, DownloadBloc *downloads,
                         DownloadedBooksBloc *downloadedBooks, QWidget *parent)
    : QWidget(parent), _books(books), _downloads(downloads), _downloadedBooks(downloadedBooks) {
    setObjectName(QStringLiteral("booksScreen"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    _header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(_header);
    _title->setObjectName(QStringLiteral("booksTitle"));
    _refresh = new RefreshIconButton(_header);
    headerRow->addWidget(_title, 1);
    headerRow->addWidget(_refresh);
    column->addWidget(_header);

    _stack = new QStackedLayout;
    _nothing = new QWidget(this);
    _stack->addWidget(_nothing);
    _loading = new LibraryLoadingGrid(this);
    _stack->addWidget(_loading);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _gridHost = new QWidget;
    _gridHost->setObjectName(QStringLiteral("libraryGrid"));
    _scroll->setWidget(_gridHost);
    // QScrollArea::setWidget turns background filling on; the page's own box shows through.
    _gridHost->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _stack->addWidget(_scroll);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("booksError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    // The server's words, never markup.
    _error->setTextFormat(Qt::PlainText);
    _stack->addWidget(_error);
    column->addLayout(_stack, 1);

    _pull = new PullToRefreshIndicator(this);
    _pull->hide();
    _pullIdle = new QTimer(this);
    _pullIdle->setSingleShot(true);
    _pullIdle->setInterval(350);
    connect(_pullIdle, &QTimer::timeout, this, &BooksScreen::_endPull);
    _scroll->viewport()->installEventFilter(this);
    _gridHost->installEventFilter(this);

    connect(_refresh, &QAbstractButton::clicked, this, &BooksScreen::refresh);
    if (_books)
        connect(_books, &BlocBase::stateChanged, this, &BooksScreen::_render);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &BooksScreen::_restyle);
    connect(&myTheme(), &CustomTheme::changed, this, &BooksScreen::_restyle);
    onInterfaceTextChanged(this, [this] { _title->setText(t(QStringLiteral("Kitoblar"))); });
    _restyle();
    _render();
}

void BooksScreen::refresh() {
    if (_books)
        _books->add(RefreshMedia{});
}

void BooksScreen::_restyle() {
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    static_cast<QHBoxLayout *>(_header->layout())->setContentsMargins(0, 0, 0, du::hi(20));
    const AppTheme &theme = myTheme().theme();
    TextStyle style = theme.text.headlineLarge;
    _title->setFont(fonts::interfaceFont(du::sp(24), style.weight));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(style.color.name()));
    _title->setText(t(QStringLiteral("Kitoblar")));
    _refresh->setFixedSize(du::wi(40), du::wi(40));
    _error->setFont(fonts::interfaceFont(du::sp(18), fonts::medium));
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.text.headlineSmall.color.name()));
    _pull->setFixedSize(du::wi(40), du::wi(40));
    _layoutTiles();
    update();
}

void BooksScreen::_render() {
    if (!_books)
        return;
    const BooksState &state = _books->state();
    if (std::holds_alternative<BooksLoadingState>(state)) {
        _body = Body::loading;
        _stack->setCurrentWidget(_loading);
    } else if (const auto *success = std::get_if<BooksSuccessState>(&state)) {
        _body = Body::grid;
        qDeleteAll(_tiles);
        _tiles.clear();
        for (const BookPayload &book : success->books) {
            auto *tile = new BookItem(book, _downloads.data(), _downloadedBooks.data(), _gridHost);
            tile->installEventFilter(this);
            tile->show();
            _tiles.append(tile);
        }
        _stack->setCurrentWidget(_scroll);
        _layoutTiles();
    } else if (const auto *error = std::get_if<BooksErrorState>(&state)) {
        _body = Body::error;
        // The message is shown as it came: "Error" or the failure's own text.
        _error->setText(error->message);
        _stack->setCurrentWidget(_error);
    } else {
        _body = Body::nothing;
        _stack->setCurrentWidget(_nothing);
    }
}

void BooksScreen::_layoutTiles() {
    const int width = _scroll->viewport()->width();
    // The scroll bar takes its room only when the tiles need it.
    int usable = width;
    const int full = LibraryGrid::heightFor(int(_tiles.size()), usable);
    if (full > _scroll->viewport()->height() && _scroll->verticalScrollBar()->isHidden())
        usable = std::max(0, width - _scroll->verticalScrollBar()->sizeHint().width());
    _gridHost->resize(usable, LibraryGrid::heightFor(int(_tiles.size()), usable));
    for (int i = 0; i < _tiles.size(); ++i)
        _tiles[i]->setGeometry(LibraryGrid::cell(i, usable));
}

void BooksScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _layoutTiles();
    _pull->move((width() - _pull->width()) / 2, _header->geometry().bottom() + du::hi(8));
}

void BooksScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), du::r(20), du::r(20));
    painter.fillPath(shape, myTheme().theme().scaffoldBackground);
}

void BooksScreen::_pullBy(double distance) {
    _pulled = std::max(0.0, _pulled + distance);
    if (_pulled <= 0) {
        _pull->hide();
        return;
    }
    _pull->setShare(std::min(1.0, _pulled / pullThreshold()));
    _pull->move((width() - _pull->width()) / 2, _header->geometry().bottom() + du::hi(8));
    _pull->show();
    _pull->raise();
}

void BooksScreen::_endPull() {
    const bool far = _pulled >= pullThreshold();
    _pulled = 0;
    _dragging = false;
    if (!far) {
        _pull->hide();
        return;
    }
    // The gesture completes at once; the loading grid follows from the machine.
    refresh();
    QTimer::singleShot(250, _pull, &QWidget::hide);
}

bool BooksScreen::eventFilter(QObject *watched, QEvent *event) {
    if (_body != Body::grid)
        return QWidget::eventFilter(watched, event);
    QScrollBar *bar = _scroll->verticalScrollBar();
    const bool atTop = bar->value() == bar->minimum();
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int up = wheel->angleDelta().y();
        if (atTop && up > 0) {
            _pullBy(up / 2.0);
            if (_pulled >= pullThreshold())
                _endPull();
            else
                _pullIdle->start();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop) {
            _dragging = true;
            _dragStartY = mouse->globalPosition().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_dragging && (mouse->buttons() & Qt::LeftButton)) {
            const double down = mouse->globalPosition().y() - _dragStartY;
            _pulled = 0;
            _pullBy(down);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (_dragging)
            _endPull();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- LibraryLoadingGrid

LibraryLoadingGrid::LibraryLoadingGrid(QWidget *parent) : QWidget(parent), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("loadingGrid"));
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

bool LibraryLoadingGrid::isAnimating() const {
    return _timer->isActive();
}

void LibraryLoadingGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _startedMs = QDateTime::currentMSecsSinceEpoch();
    _timer->start();
}

void LibraryLoadingGrid::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _timer->stop();
}

void LibraryLoadingGrid::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = myTheme().theme();
    // The band crosses the whole grid once every 1.5 s, from left to right.
    constexpr double kPeriodMs = 1500;
    const double phase =
        std::fmod(double(QDateTime::currentMSecsSinceEpoch() - _startedMs), kPeriodMs) / kPeriodMs;
    const double bandWidth = width() * 0.35;
    const double centre = -bandWidth + phase * (width() + 2 * bandWidth);
    QLinearGradient band(centre - bandWidth / 2, 0, centre + bandWidth / 2, 0);
    band.setColorAt(0, theme.surface);
    band.setColorAt(0.5, theme.scaffoldBackground);
    band.setColorAt(1, theme.surface);
    for (int i = 0; i < kBoxes; ++i) {
        const QRect box = LibraryGrid::cell(i, width());
        if (box.top() > height())
            break;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(box), du::r(20), du::r(20));
        painter.fillPath(shape, theme.surface);
        painter.fillPath(shape, band);
    }
}

// ---- PullToRefreshIndicator

PullToRefreshIndicator::PullToRefreshIndicator(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pullIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PullToRefreshIndicator::setShare(double share) {
    _share = std::clamp(share, 0.0, 1.0);
    update();
}

void PullToRefreshIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = myTheme().theme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scaffoldBackground);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const double stroke = du::w(2.5);
    QPen pen(kAccentOrange, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring = QRectF(rect()).adjusted(width() * 0.25, height() * 0.25, -width() * 0.25,
                                                -height() * 0.25);
    painter.drawArc(ring, 90 * 16, -int(_share * 300 * 16));
}
