#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class BookItem;
class BooksBloc;
class DownloadBloc;
class DownloadedBooksBloc;
class LibraryLoadingGrid;
class PullToRefreshIndicator;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;

// Where the tiles of the library sit: two columns, 20 units between rows and columns, each
// tile twice as wide as high.
namespace LibraryGrid {
QRect cell(int index, int width);
int heightFor(int count, int width);
} // namespace LibraryGrid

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
    QList<BookItem *> tiles() const { return _tiles; }
    QLabel *titleLabel() const { return _title; }
    QLabel *errorLabel() const { return _error; }
    QAbstractButton *refreshButton() const { return _refresh; }
    QScrollArea *scrollArea() const { return _scroll; }
    LibraryLoadingGrid *loadingGrid() const { return _loading; }
    PullToRefreshIndicator *pullIndicator() const { return _pull; }

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _restyle();
    void _layoutTiles();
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
    QScrollArea *_scroll;
    QWidget *_gridHost;
    QLabel *_error;
    PullToRefreshIndicator *_pull;
    QList<BookItem *> _tiles;
    double _pulled = 0;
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
