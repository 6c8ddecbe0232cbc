/*
 * Shows the library page: a header with a refresh button over one body at a time, which is empty,
 * loading boxes, the grid of books or an error text. A state change of the books machine runs
 * _render(), which picks the body and, on success, hands LibraryGridView a count and a factory, so
 * BookItem tiles are built just for the rows near the view. Refreshing goes the other way: the
 * button or a pull at the grid's top ends in refresh(), which adds RefreshMedia to the machine,
 * and the new states come back through _render(). The wheel and mouse paths of eventFilter() share
 * _pulled and _gestureSpent with the idle timer, so the order in which these are set matters.
 * LibraryGrid::cell() places both the tiles and the loading boxes.
 */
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
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// How far the grid must be pulled past its top to refresh.
double pullThreshold() {
    return du::h(80);
}

// The header's round icon button. It paints itself whole: a translucent orange disc while hovered
// or pressed, and the icon tinted for the dark or light theme.
class RefreshIconButton : public QAbstractButton {
public:
    explicit RefreshIconButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        a11y::setName(this, QStringLiteral("Yangilash"));
        // Without this attribute Qt sends no HoverEnter or HoverLeave, and event() below would
        // have nothing to repaint on.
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
        // The icon takes two thirds of the shorter side in whole pixels: a 40 px button gives 26,
        // drawn 7 px in from the left and top.
        const int side = std::min(width(), height()) * 2 / 3;
        const QColor tint = myTheme().isDark() ? QColor(Qt::white) : QColor(0x77, 0x77, 0x77);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           SvgIcon::render(QStringLiteral("assets/svg/refresh.svg"),
                                           QSize(side, side), tint, devicePixelRatioF()));
    }
    bool event(QEvent *event) override {
        // The disc depends on underMouse(), so the button must repaint when the pointer comes or
        // goes. The event still goes on to the base class.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};
} // namespace

namespace LibraryGrid {
// The place of a tile in grid coordinates, before scrolling: two columns, each tile half as high
// as wide. With both spacings at 20 and a width of 820, tiles are 400 by 200, and index 3 (column
// 1, row 1) starts at x 420, y 220.
QRect cell(int index, int width) {
    const double spacing = du::w(20);
    // A grid narrower than the spacing gives empty tiles instead of a negative size.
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
    // The last tile always lies in the lowest row, so its lower edge is the height of the whole
    // grid. QRect::bottom() is the last row of pixels inside, hence the 1: five tiles at width 820
    // and spacings of 20 give 639 + 1 = 640.
    return cell(count - 1, width).bottom() + 1;
}
} // namespace LibraryGrid

// ---- LibraryGridView

LibraryGridView::LibraryGridView(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's own box shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("LibraryGridView { background: transparent; }"));
    // A tile reached with the keyboard scrolls into view (and brings the next row with it).
    _focusWatch = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget *, QWidget *now) { _followFocus(now); });
}

LibraryGridView::~LibraryGridView() {
    // The tiles' focus leaves as they are deleted with the view: by then it is no view to follow.
    disconnect(_focusWatch);
}

// Replaces the whole content and returns to the top. The old tiles are hidden at once because
// deleteLater() keeps them alive until the event loop runs again.
void LibraryGridView::setTiles(int count, Factory factory) {
    for (auto &[index, tile] : _made) {
        tile->hide();
        tile->deleteLater();
    }
    _made.clear();
    _count = std::max(0, count);
    _factory = std::move(factory);
    // Moving the bar calls scrollContentsBy() and so relayout(). The flag holds that call back,
    // leaving one layout pass below for the new content.
    _placing = true;
    verticalScrollBar()->setValue(0);
    _placing = false;
    relayout();
}

QList<QWidget *> LibraryGridView::madeTiles() const {
    QList<QWidget *> tiles;
    for (const auto &[index, tile] : _made)
        tiles.append(tile);
    return tiles;
}

// Null for a tile that is out of range or too far from the view to exist just now.
QWidget *LibraryGridView::tileAt(int index) const {
    const auto found = _made.find(index);
    return found == _made.end() ? nullptr : found->second;
}

// Brings the bar and the tiles in line with the present size, count and scroll position: sets the
// range, drops tiles that are far away, makes those now near, then places them all. It is run
// again on each scroll, so tiles still in range are kept and just moved.
void LibraryGridView::relayout() {
    if (_placing)
        return;
    // setRange() may clamp the bar's value, which comes back here through scrollContentsBy(). The
    // flag stops that nested run from changing _made during this one.
    _placing = true;
    const int width = viewport()->width();
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    int range = std::max(0, LibraryGrid::heightFor(_count, width) - height);
    // Where the bar's own room decides whether it is needed, it stays: taking it away would
    // widen the tiles until it is needed again.
    const int barRoom = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    // Example with spacings of 20, five tiles, a 20 px bar and a view 650 high: at width 820 the
    // grid needs 640 and fits, but at 840 it needs 655 and does not. A range of 1 keeps the bar,
    // where 0 would make it come and go without end.
    if (range == 0 && bar->isVisible() && LibraryGrid::heightFor(_count, width + barRoom) > height)
        range = 1;
    bar->setRange(0, range);
    bar->setPageStep(height);
    // One step is an eighteenth of the view but at least 20 px: 40 px for a view 720 high.
    bar->setSingleStep(std::max(20, height / 18));
    const int top = bar->value();

    // The rows in view and one row beyond either edge.
    const int rowStep = std::max(1, LibraryGrid::cell(2, width).top());
    const int firstRow = std::max(0, top / rowStep - 1);
    const int lastRow = (top + std::max(0, height)) / rowStep + 1;
    const int first = std::min(_count, firstRow * 2);
    // The range is half open and cut to the count. With a row step of 220, a top of 500 and a
    // height of 640, rows 1 to 6 are wanted, so first is 2 and end is 14.
    const int end = std::min(_count, (lastRow + 1) * 2);
    for (auto it = _made.begin(); it != _made.end();) {
        if (it->first >= first && it->first < end) {
            ++it;
            continue;
        }
        // Later: the tile may be the one whose event scrolled the grid.
        it->second->hide();
        it->second->deleteLater();
        it = _made.erase(it);
    }
    bool made = false;
    // An empty factory makes no tiles; calling it would throw.
    for (int index = first; index < end && _factory; ++index) {
        if (_made.count(index))
            continue;
        QWidget *tile = _factory(index, viewport());
        _made.emplace(index, tile);
        made = true;
    }
    for (const auto &[index, tile] : _made) {
        // Tiles are children of the viewport, so the scroll offset is taken off their grid
        // position.
        tile->setGeometry(LibraryGrid::cell(index, width).translated(0, -top));
        if (made)
            tile->show();
    }
    // The keyboard goes through the tiles in catalogue order, whenever they were made.
    if (made) {
        QWidget *previous = nullptr;
        for (const auto &[index, tile] : _made) {
            if (previous)
                QWidget::setTabOrder(previous, tile);
            previous = tile;
        }
    }
    _placing = false;
}

// Scrolls no further than needed: a tile above the view is brought to its top edge, one below to
// its bottom edge. A tile higher than the view is aligned by its top. With a view 400 high, a tile
// whose bottom is 639 gives the value 240.
void LibraryGridView::ensureTileVisible(int index) {
    if (index < 0 || index >= _count)
        return;
    const QRect cell = LibraryGrid::cell(index, viewport()->width());
    QScrollBar *bar = verticalScrollBar();
    const int top = bar->value();
    if (cell.top() < top || cell.height() > viewport()->height())
        bar->setValue(cell.top());
    else if (cell.bottom() >= top + viewport()->height())
        bar->setValue(cell.bottom() + 1 - viewport()->height());
}

void LibraryGridView::_followFocus(QWidget *now) {
    // Focus moves are reported for the whole application, and now is null when no widget has the
    // focus.
    if (!now || !viewport()->isAncestorOf(now))
        return;
    for (const auto &[index, tile] : _made) {
        if (tile == now || tile->isAncestorOf(now)) {
            // Scrolling runs relayout(), which may add to and erase from _made while this loop
            // stands on it, so the loop must be left straight after.
            ensureTileVisible(index);
            return;
        }
    }
}

bool LibraryGridView::viewportEvent(QEvent *event) {
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    // The cells depend on the viewport's width and height, so a change of size or a first showing
    // needs a new layout.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        relayout();
    return handled;
}

void LibraryGridView::scrollContentsBy(int, int) {
    // The distances are not used: relayout() places the tiles from the bar's value, so no rounding
    // error adds up over many scrolls.
    relayout();
}

BooksScreen::BooksScreen(QWidget *parent)
    : BooksScreen(BlocRegistry::current()->get<BooksBloc>(),
                  BlocRegistry::current()->get<DownloadBloc>(),
                  BlocRegistry::current()->get<DownloadedBooksBloc>(), parent) {}

// books may be null: refresh() and _render() then do nothing and the page stays empty.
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
    // The first widget added becomes the current one, so the empty body shows until _render()
    // chooses another.
    _stack->addWidget(_nothing);
    _loading = new LibraryLoadingGrid(this);
    _stack->addWidget(_loading);
    _scroll = new LibraryGridView(this);
    _scroll->setObjectName(QStringLiteral("libraryGrid"));
    _stack->addWidget(_scroll);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("booksError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    // The server's words, never markup.
    _error->setTextFormat(Qt::PlainText);
    _stack->addWidget(_error);
    column->addLayout(_stack, 1);

    // Belongs to no layout, since it floats over the body. resizeEvent() and _pullBy() therefore
    // place it by hand under the header.
    _pull = new PullToRefreshIndicator(this);
    _pull->hide();
    _pullIdle = new QTimer(this);
    _pullIdle->setSingleShot(true);
    // A wheel has no release event, so 350 ms without another notch counts as letting go. Each
    // start() begins the wait anew.
    _pullIdle->setInterval(350);
    connect(_pullIdle, &QTimer::timeout, this, &BooksScreen::_endPull);
    _scroll->viewport()->installEventFilter(this);

    connect(_refresh, &QAbstractButton::clicked, this, &BooksScreen::refresh);
    if (_books)
        connect(_books, &BlocBase::stateChanged, this, &BooksScreen::_render);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &BooksScreen::_restyle);
    connect(&myTheme(), &CustomTheme::changed, this, &BooksScreen::_restyle);
    onInterfaceTextChanged(this, [this] { _title->setText(t(QStringLiteral("Kitoblar"))); });
    _restyle();
    // stateChanged reports later changes alone, so the state the machine is already in has to be
    // shown here.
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
    // The spacing between the tiles is scaled too, so a new screen scale moves them even when the
    // view keeps its size.
    _scroll->relayout();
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
        // Kept as a member because the factory reads it long after this call, whenever scrolling
        // needs new rows. It must be set before setTiles(), which already builds the first tiles.
        _shown = success->books;
        _scroll->setTiles(int(_shown.size()), [this](int index, QWidget *parent) -> QWidget * {
            auto *tile =
                new BookItem(_shown.at(index), _downloads.data(), _downloadedBooks.data(), parent);
            // Wheel and mouse events over a tile go to the tile before the viewport, so the pull
            // has to be watched on both.
            tile->installEventFilter(this);
            return tile;
        });
        _stack->setCurrentWidget(_scroll);
        // A wheel gesture that refreshed ends once the wheel rests from now on.
        if (_gestureSpent)
            _pullIdle->start();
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

// Just the tiles that exist at the moment, not one for each book. The cast holds because the
// factory given in _render() makes nothing but BookItem.
QList<BookItem *> BooksScreen::tiles() const {
    QList<BookItem *> tiles;
    for (QWidget *tile : _scroll->madeTiles())
        tiles.append(static_cast<BookItem *>(tile));
    return tiles;
}

void BooksScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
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
    // Adds to the pull and never lets it fall below zero; at zero the indicator is hidden. Wheel
    // notches add up this way, while a drag clears _pulled first and passes its full distance.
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

// Ends a pull, called by the idle timer, by a mouse release and by the wheel once it has gone far
// enough. A pull short of the threshold just hides the indicator.
void BooksScreen::_endPull() {
    // Also the wheel's rest after a gesture that refreshed.
    if (!_dragging && _pulled <= 0 && _gestureSpent) {
        _gestureSpent = false;
        return;
    }
    // Read before _pulled is cleared. The clearing comes before refresh(), so a state change
    // during that call finds the pull already finished.
    const bool far = _pulled >= pullThreshold();
    _pulled = 0;
    _dragging = false;
    if (!far) {
        _pull->hide();
        return;
    }
    // The gesture completes at once; the loading grid follows from the machine.
    refresh();
    // The indicator stays a quarter of a second as a sign that the pull counted. With _pull as the
    // context object, the call is dropped if it is deleted first.
    QTimer::singleShot(250, _pull, &QWidget::hide);
}

bool BooksScreen::eventFilter(QObject *watched, QEvent *event) {
    // Pulling works on the grid alone: while another body shows, events pass through untouched.
    if (_body != Body::grid)
        return QWidget::eventFilter(watched, event);
    QScrollBar *bar = _scroll->verticalScrollBar();
    const bool atTop = bar->value() == bar->minimum();
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int up = wheel->angleDelta().y();
        // A touchpad tells where its gestures begin and end; a wheel's notches belong to one
        // gesture until the wheel rests.
        if (wheel->phase() == Qt::ScrollBegin)
            _gestureSpent = false;
        if (_gestureSpent) {
            // The end of a touchpad gesture or a turn downwards frees the wheel at once, without
            // waiting for the timer.
            if (wheel->phase() == Qt::ScrollEnd || up < 0) {
                _gestureSpent = false;
                _pullIdle->stop();
            } else if (atTop) {
                // The rest of the gesture that refreshed: it refreshes nothing more.
                _pullIdle->start();
                return true;
            }
        }
        if (atTop && up > 0) {
            // A usual notch of 120 counts as 60. With a threshold of 80 the first notch fills
            // three quarters of the ring and the second, at 120, refreshes; if no second one comes
            // within 350 ms, the pull is dropped.
            _pullBy(up / 2.0);
            if (_pulled >= pullThreshold()) {
                _endPull();
                _gestureSpent = true;
                // The wheel's rest is counted from when the grid is back.
                _pullIdle->stop();
                // If refresh() left the grid in place, the rest is counted from here. If the
                // loading boxes took over, _render() starts the timer when the books return.
                if (_body == Body::grid)
                    _pullIdle->start();
            } else {
                _pullIdle->start();
            }
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop) {
            _dragging = true;
            // Global coordinates, because press and move may be reported by different widgets,
            // each with its own origin.
            _dragStartY = mouse->globalPosition().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_dragging && (mouse->buttons() & Qt::LeftButton)) {
            const double down = mouse->globalPosition().y() - _dragStartY;
            // The distance is measured from the press, not from the last move, so the old value
            // must go first. Pressed at 300, a move to 350 gives 50 and one back to 330 gives 30,
            // not 80.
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
    // Mouse events go on to their widget even during a pull, so tiles still get their presses and
    // releases.
    return QWidget::eventFilter(watched, event);
}

// ---- LibraryLoadingGrid

LibraryLoadingGrid::LibraryLoadingGrid(QWidget *parent)
    : QWidget(parent), _timer(new QTimer(this)) {
    setObjectName(QStringLiteral("loadingGrid"));
    // About 60 repaints a second, and just while the boxes are visible: showEvent() starts the
    // timer and hideEvent() stops it.
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

bool LibraryLoadingGrid::isAnimating() const {
    return _timer->isActive();
}

void LibraryLoadingGrid::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The sweep starts from the left again at each showing.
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
    // The centre runs from one band width before the left edge to one past the right, so the band
    // is out of sight when it starts over. At width 1000 and 2100 ms, phase is 0.4, the band 350
    // wide and its centre at 330.
    const double centre = -bandWidth + phase * (width() + 2 * bandWidth);
    // The gradient is set in the widget's coordinates, so one band passes across all boxes. Beyond
    // its ends it keeps the end colour, which leaves the other boxes plain.
    QLinearGradient band(centre - bandWidth / 2, 0, centre + bandWidth / 2, 0);
    band.setColorAt(0, theme.surface);
    band.setColorAt(0.5, theme.scaffoldBackground);
    band.setColorAt(1, theme.surface);
    for (int i = 0; i < kBoxes; ++i) {
        const QRect box = LibraryGrid::cell(i, width());
        // Boxes come row by row, so once one starts below the widget the rest do too.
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
    // The indicator lies over the grid, and mouse events must pass through it to reach the tiles
    // or viewport below.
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
    // One pixel inside the box, so the smoothed edge of the disc is not cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const double stroke = du::w(2.5);
    QPen pen(kAccentOrange, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A quarter is taken off each side, so the ring is half as wide as the disc: 20 px in a box of
    // 40.
    const QRectF ring =
        QRectF(rect()).adjusted(width() * 0.25, height() * 0.25, -width() * 0.25, -height() * 0.25);
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise, here from
    // twelve o'clock. A share of 0.5 draws 150 degrees; a full pull draws 300 and leaves a gap of
    // 60.
    painter.drawArc(ring, 90 * 16, -int(_share * 300 * 16));
}
