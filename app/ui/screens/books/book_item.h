#pragma once

#include "data/models/book_payload.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QCoro/QCoroTask>

class BookCover;
class BookMainButton;
class DownloadBloc;
class DownloadedBooksBloc;
class QAbstractButton;
class QLabel;

// The teaser of a description: the text up to (not including) its first full stop, or the
// whole text when it has none, followed by "... ".
QString bookTeaser(const QString &description);

// The text itself when fits(text) holds; otherwise the longest start of it for which fits()
// holds, cut back to the end of a word where it has one (empty when no start fits).
QString fitTeaserText(const QString &text, const std::function<bool(const QString &)> &fits);

// text laid out in font at width in at most maxLines lines, the last one ended by "…" when the
// text is longer.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines);

// One volume of the library: its cover, title, the teaser with the "Batafsil" link, the main
// button (download, progress with cancel, or read) and, while the volume's file exists, the
// delete button. Keeps the volume's search index box in step with the file: loads it when the
// tile is made (again once the token has been read) and after this volume's download
// completes; empties it when the file is missing.
class BookItem : public QWidget {
    Q_OBJECT
public:
    BookItem(BookPayload payload, DownloadBloc *downloads, DownloadedBooksBloc *downloadedBooks,
             QWidget *parent = nullptr);

    const BookPayload &payload() const { return _payload; }

    // The sign-in token shared by every tile, as last read when a tile was made ("" for none).
    static QString sharedToken();

    BookCover *cover() const { return _cover; }
    QLabel *titleLabel() const { return _title; }
    QLabel *teaserLabel() const { return _teaser; }
    BookMainButton *mainButton() const { return _main; }
    QAbstractButton *deleteButton() const { return _delete; }
    // "Davom ettirish": shown while a place is stored for the volume and its file exists.
    QLabel *continueLink() const { return _continue; }

    // The title shows at most this many lines.
    static constexpr int kTitleLines = 2;

    // The taps, as the buttons and the link give them.
    void tapMain();
    void tapCancel();
    void tapDelete();
    void openDescription();
    // Opens the volume where the reader stopped (the books-and-chapters screen on that kitaab,
    // then the baab at the card that was at the top).
    void tapContinue();

Q_SIGNALS:
    // The search index work started by this tile has ended (tests wait for it).
    void indexSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _renderContinue();
    void _restyle();
    void _retranslate();
    void _onDownloadState();
    // The title and the teaser cut to the room they have, "Batafsil" always shown.
    void _fitTitle();
    void _fitTeaser();
    QCoro::Task<> _readToken();
    QCoro::Task<> _loadToHive();

    BookPayload _payload;
    QPointer<DownloadBloc> _downloads;
    QPointer<DownloadedBooksBloc> _downloadedBooks;
    BookCover *_cover;
    QLabel *_title;
    QWidget *_titleGap;
    QLabel *_teaser;
    QWidget *_buttonGap;
    BookMainButton *_main;
    QWidget *_buttonSpace;
    QAbstractButton *_delete;
    QLabel *_continue;
    // The teaser was last set before its label had been placed, so it is not fitted yet.
    bool _teaserUnplaced = true;
};

// The tile's main button: an orange box showing "Yuklab olish", "O‘qish", or while this volume
// downloads "Yuklanyapti: N%" with a cancel icon and a thin bar filled to N %.
class BookMainButton : public QWidget {
    Q_OBJECT
public:
    enum class Look { download, read, progress };

    explicit BookMainButton(QWidget *parent = nullptr);

    Look look() const { return _look; }
    int progress() const { return _progress; }
    void setLook(Look look, int progress = 0);
    // The text shown, already in the interface script.
    QString text() const;
    // The share of the bar that is filled (0 to 1); 0 outside the progress look.
    double barShare() const { return _look == Look::progress ? _progress / 100.0 : 0.0; }
    QRect cancelRect() const;
    void restyle();

Q_SIGNALS:
    void tapped();
    void cancelTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Look _look = Look::download;
    int _progress = 0;
    bool _pressedCancel = false;
};
