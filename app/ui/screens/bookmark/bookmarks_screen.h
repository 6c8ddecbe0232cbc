#pragma once

#include "data/models/bookmark_model.h"
#include "data/models/collections.h"
#include "ui/export/hadith_pdf.h"
#include "ui/widgets/lazy_item_list.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class BookSelection;
class PdfButton;
class QFileDialog;
class HadithNotes;
class LottieView;
class QLabel;
class QStackedLayout;
class QTextDocument;
class QVBoxLayout;
class RoundedBox;

// The bookmarks page of the home screen: the stored bookmarks of one collection at a time,
// grouped by kitaab title, each with its remove action; the animation alone when nothing is
// stored. The stored list is read once, when the page is made; a long one is read on a worker
// while the page already shows its frame (title, collection selector and an empty list box),
// and its cards follow once the read is done (loaded()).
class BookmarksScreen : public QWidget, private LazyItemDelegate {
    Q_OBJECT
public:
    explicit BookmarksScreen(QWidget *parent = nullptr);
    ~BookmarksScreen() override;

    // Lists of up to this many stored texts are read before the page is first shown.
    static constexpr qsizetype kReadAtOnce = 1000;

    // Every bookmark the page read, in stored order, less the ones removed here. (A long list
    // is read as summaries and each card's texts decoded when it is shown; this decodes every
    // one still waiting.)
    const QList<BookmarkModel> &bookmarks() const;
    // While the stored list is still being read (nothing is shown in the list yet).
    bool isLoading() const { return _loading; }
    std::int64_t selectedVolumeId() const { return _volumeId; }
    // The groups of the selected collection: titles in order of first appearance, each with its
    // bookmarks (positions in bookmarks()) in stored order.
    std::vector<std::pair<QString, std::vector<int>>> groups() const;
    // The rows of the list: each group's title, then its cards.
    int itemCount() const { return int(_items.size()); }

    // Removes the bookmark at position of bookmarks() and writes the remaining list.
    void remove(int position);

    // Where the PDF of the bookmarks finds the reader's notes (none by default).
    // The selected collection's bookmarks as a PDF document, with their notes, in the interface
    // script; saved where the reader chooses (the page's "PDF").
    HadithPdf::Document pdfDocument() const;
    QFileDialog *exportPdf();
    PdfButton *pdfButton() const { return _pdfButton; }

    LottieView *animation() const { return _animation; }
    BookSelection *bookSelection() const { return _selection; }
    QLabel *emptyMessage() const { return _empty; }
    LazyItemList *list() const { return _list; }
    // The reader's notes on the selected collection's hadiths, shown under each card's Uzbek
    // text.
    HadithNotes *notes() const { return _notes; }
    // The note of the card of bookmarks() position as laid out (null: no note, or not shown).
    QTextDocument *noteDocument(int position);
    // The Arabic HTML a card renders.
    static QString arabicHtml(const QString &arContent);
    // The rectangle of the remove action of the card of bookmarks() position, in list viewport
    // coordinates (none when that card is not in the list).
    QRectF removeRect(int position) const;

Q_SIGNALS:
    // The list read on a worker has arrived and is shown.
    void loaded();

private:
    struct Item {
        bool title = false;
        QString text;
        int bookmark = -1;
    };
    struct Card {
        std::unique_ptr<QTextDocument> arabic;
        std::unique_ptr<QTextDocument> uzbek;
        std::unique_ptr<QTextDocument> note;
        double height = 0;
    };

    // LazyItemDelegate
    int count() const override;
    double estimateHeight(int index, double width) const override;
    double measure(int index, double width) override;
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) override;
    bool isTapTarget(int index, QPointF pos, QSizeF size) const override;
    void tapped(int index, QPointF pos, QSizeF size) override;
    AccessibleItem accessibleItem(int index) override;
    bool isKeyboardStop(int index) const override;
    bool hasAction(int index) const override;
    void activate(int index) override;
    QRectF focusRect(int index, const QRectF &rect) const override;
    double focusRadius(int index) const override;

    Card &card(int item, int width);
    // The bookmark at position of bookmarks(), its texts decoded.
    const BookmarkModel &record(int position) const;
    void decodeAll() const;
    // The remove action within a card of this size.
    QRectF removeRectInCard(QSizeF card) const;
    void rebuild();
    void restyle();

    // Stored order. While _positions is not empty, the records whose position there is not -1
    // are summaries (no Arabic or Uzbek text yet): the text stored there is the whole record.
    mutable QList<BookmarkModel> _all;
    mutable std::vector<qint64> _positions;
    // The lengths of the two texts of each record, for the estimates (with _texts).
    std::vector<std::pair<qsizetype, qsizetype>> _lengths;
    bool _loading = false;
    std::int64_t _volumeId = kCollectionTable.front().id;
    HadithNotes *_notes = nullptr;
    std::vector<Item> _items;
    std::unordered_map<int, Card> _cards;
    int _cardsWidth = -1;

    QStackedLayout *_stack;
    LottieView *_animation;
    RoundedBox *_box;
    QVBoxLayout *_boxLayout;
    QLabel *_title;
    PdfButton *_pdfButton;
    BookSelection *_selection;
    QLabel *_empty;
    RoundedBox *_listBox;
    LazyItemList *_list;
};
