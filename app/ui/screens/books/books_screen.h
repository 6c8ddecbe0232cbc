#pragma once

#include "data/models/book_payload.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class BookItem;
class BooksBloc;
class DownloadBloc;
class DownloadedBooksBloc;
class LibraryLoadingGrid;
class PullToRefreshIndicator;
class QAbstractButton;
class QLabel;
class QStackedLayout;

// Where the tiles of the library sit: two columns, 20 units between rows and columns, each
// tile twice as wide as high.
namespace LibraryGrid {
QRect cell(int index, int width);
int heightFor(int count, int width);
} // namespace LibraryGrid

// The library's scrolling grid. It makes only the tiles near the view (the rows in view and one
// row beyond either edge) and deletes the ones that scroll away, so that a catalogue of
// thousands of volumes costs what a screenful does. Tiles are placed from the view's own size
// whenever it changes (laid out, shown, resized, scrolled): they never keep a size taken
// before the page had its room.
class LibraryGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the tile of position index as a child of parent.
    using Factory = std::function<QWidget *(int index, QWidget *parent)>;

    explicit LibraryGridView(QWidget *parent = nullptr);
    ~LibraryGridView() override;

    // New tiles: the ones made are deleted and the view goes back to its top.
    void setTiles(int count, Factory factory);
    int count() const { return _count; }
    // The tiles made now, in position order, and the tile of a position (none when not made).
    QList<QWidget *> madeTiles() const;
    QWidget *tileAt(int index) const;
    // Places the tiles again (after a change of design size).
    void relayout();
    // Scrolls the least that shows the whole tile of position index (made if it was not).
    void ensureTileVisible(int index);

protected:
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _followFocus(QWidget *now);

    int _count = 0;
    Factory _factory;
    std::map<int, QWidget *> _made;
    bool _placing = false;
    QMetaObject::Connection _focusWatch;
};

// The library page: the header with "Kitoblar" and the refresh button above the body, which
// follows BooksBloc: the loading grid, the grid of tiles, the error text, or nothing. Dragging
// or wheeling the grid down past its top sends RefreshMedia, like the refresh button.
class BooksScreen : public QWidget {
    Q_OBJECT
public:
    BooksScreen(BooksBloc *books, DownloadBloc *downloads, DownloadedBooksBloc *downloadedBooks,
                QWidget *parent = nullptr);
    // With the machines of the current registry.
    explicit BooksScreen(QWidget *parent = nullptr);

    enum class Body { nothing, loading, grid, error };
    Body body() const { return _body; }
    // The tiles made now (those in and next to the view), in catalogue order.
    QList<BookItem *> tiles() const;
    // The volumes of the grid, whether their tiles are made or not.
    const QList<BookPayload> &shownBooks() const { return _shown; }
    QLabel *titleLabel() const { return _title; }
    QLabel *errorLabel() const { return _error; }
    QAbstractButton *refreshButton() const { return _refresh; }
    LibraryGridView *scrollArea() const { return _scroll; }
    LibraryLoadingGrid *loadingGrid() const { return _loading; }
    PullToRefreshIndicator *pullIndicator() const { return _pull; }

    void refresh();
    // Whether the wheel gesture under way has refreshed already: its further notches are let
    // go until the wheel rests (or a new touchpad gesture begins).
    bool wheelGestureSpent() const { return _gestureSpent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _restyle();
    void _pullBy(double distance);
    void _endPull();

    QPointer<BooksBloc> _books;
    QPointer<DownloadBloc> _downloads;
    QPointer<DownloadedBooksBloc> _downloadedBooks;
    Body _body = Body::nothing;
    QLabel *_title;
    QAbstractButton *_refresh;
    QWidget *_header;
    QStackedLayout *_stack;
    QWidget *_nothing;
    LibraryLoadingGrid *_loading;
    LibraryGridView *_scroll;
    QLabel *_error;
    PullToRefreshIndicator *_pull;
    QList<BookPayload> _shown;
    double _pulled = 0;
    bool _gestureSpent = false;
    bool _dragging = false;
    double _dragStartY = 0;
    class QTimer *_pullIdle;
};

// The placeholder of the loading state: empty rounded boxes laid out like the grid, with a light
// band sweeping over them.
class LibraryLoadingGrid : public QWidget {
    Q_OBJECT
public:
    explicit LibraryLoadingGrid(QWidget *parent = nullptr);
    static constexpr int kBoxes = 6;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class QTimer *_timer;
    qint64 _startedMs = 0;
};

// The pull-to-refresh indicator: an orange arc (stroke 2.5) that grows with the pull.
class PullToRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PullToRefreshIndicator(QWidget *parent = nullptr);
    double share() const { return _share; }
    void setShare(double share);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _share = 0;
};
