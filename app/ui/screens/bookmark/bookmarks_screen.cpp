/*
 * Shows the bookmarks of one collection as a lazy list of title rows and cards. The records of all
 * collections sit in _all; rebuild() filters and groups them into _items, which point into _all by
 * position, and the list calls back with an item index to estimate, measure, paint and activate. A
 * long list starts as summaries: record() fetches the whole texts when a card needs them, and
 * decodeAll() fetches the rest before an export or a write. Laid-out cards are cached in _cards,
 * which has to be dropped when the items, the width or the look change.
 */
#include "ui/screens/bookmark/bookmarks_screen.h"

#include "ui/widgets/accessibility.h"

#include "utils/bounded_html.h"
#include "utils/extensions/string_extensions.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "data/repositories/bookmark_store.h"
#include "ui/export/export_actions.h"
#include "ui/screens/books_and_chapters/book_selection.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/lottie_view.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QColor kRemoveRed(0xE4, 0x2B, 0x2B);
// Shown as it stands in both scripts.
const QString kRemoveLabel = QStringLiteral("Ўчириш");

const AppTheme &theme() {
    return myTheme().theme();
}

// The scaled sizes are read when an object is made, so create one where it is needed; a kept one
// would miss a change of scale.
struct Metrics {
    double titleGap = du::h(8);
    double cardGap = du::h(20);
    double arabicToBob = du::h(12);
    double bobToUzbek = du::h(8);
    double uzbekToRemove = du::h(12);
    double uzbekToNote = du::h(10);
    double icon = du::w(18);
    double iconGap = du::w(6);
};

QFont titleFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
QFont bobFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
QFont removeFont() {
    return fonts::interfaceFont(du::sp(14), fonts::medium);
}

} // namespace

BookmarksScreen::BookmarksScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bookmarksScreen"));
    // A long list would hold the page back for as long as its texts take to read: the page then
    // shows at once and its cards follow. A short one is shown whole from the first frame.
    const std::optional<qsizetype> stored = BookmarkStore::storedCount();
    // A count equal to kReadAtOnce, or no count at all, takes the direct read below.
    _loading = stored && *stored > kReadAtOnce;
    if (_loading) {
        // Only the summaries are read whole (collection, kitaab title, numbers); the texts of a
        // card are decoded when it is laid out.
        BookmarkStore::readSummariesInBackground(this, [this](QList<BookmarkStore::Stored> all) {
            // From here _all, _positions and _lengths run in parallel: index i means the same
            // bookmark in all three. After a direct read the last two stay empty.
            _all.clear();
            _all.reserve(all.size());
            _positions.reserve(size_t(all.size()));
            _lengths.reserve(size_t(all.size()));
            for (BookmarkStore::Stored &stored : all) {
                _all.append(std::move(stored.summary.record));
                _positions.push_back(stored.position);
                _lengths.emplace_back(stored.summary.arabicLength, stored.summary.uzbekLength);
            }
            // Must be cleared before rebuild(), which uses it to choose between the list and the
            // empty states.
            _loading = false;
            rebuild();
            Q_EMIT loaded();
        });
    } else {
        _all = BookmarkStore::readAll();
    }

    // Created before the collection chooser, whose callback uses it.
    _notes = new HadithNotes(_volumeId, {}, this);

    _stack = new QStackedLayout(this);
    auto *empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(empty);
    _animation = new LottieView(QStringLiteral("assets/lottie/bookmark_lottie.json"), empty);
    _animation->setObjectName(QStringLiteral("bookmarkAnimation"));
    emptyLayout->addWidget(_animation, 0, Qt::AlignCenter);
    // Page 0 of the stack; the list page added below is page 1. rebuild() selects them by these
    // numbers.
    _stack->addWidget(empty);

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    _box = new RoundedBox(RoundedBox::Fill::scaffoldBackground, 16, page);
    pageLayout->addWidget(_box);
    _boxLayout = new QVBoxLayout(_box);
    _boxLayout->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    _title = new QLabel(_box);
    titleRow->addWidget(_title);
    titleRow->addStretch(1);
    _pdfButton = new PdfButton(_box);
    connect(_pdfButton, &QAbstractButton::clicked, this, [this] { exportPdf(); });
    titleRow->addWidget(_pdfButton);
    // Ctrl+P does what the button does, while the list (and so the button) is shown.
    auto *pdfKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Limits the key to times when the focus is on this screen or one of its children.
    pdfKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pdfKey, &QShortcut::activated, this, [this] {
        if (_pdfButton->isVisible())
            exportPdf();
    });
    _boxLayout->addLayout(titleRow);
    // This spacer and the one after the chooser start at zero. restyle() finds them as items 1 and
    // 3 of the layout and gives them their height, so inserting anything before them means
    // changing those indexes.
    _boxLayout->addSpacing(0);
    _selection = new BookSelection(
        [this](std::int64_t volumeId) {
            _volumeId = volumeId;
            // The notes switch collection before rebuild(), because the cards laid out afterwards
            // take their note from _notes.
            _notes->setCollection(volumeId);
            rebuild();
        },
        _box);
    _boxLayout->addWidget(_selection);
    _boxLayout->addSpacing(0);
    _empty = new QLabel(_box);
    _empty->setObjectName(QStringLiteral("emptyCollection"));
    _empty->setAlignment(Qt::AlignCenter);
    _boxLayout->addWidget(_empty, 1);
    _listBox = new RoundedBox(RoundedBox::Fill::surface, 16, _box);
    auto *listLayout = new QVBoxLayout(_listBox);
    _list = new LazyItemList(_listBox);
    _list->setObjectName(QStringLiteral("bookmarkList"));
    _list->setKeyboardItems(true);
    _list->setDelegate(this);
    listLayout->addWidget(_list);
    _boxLayout->addWidget(_listBox, 1);
    _stack->addWidget(page);

    connect(&myTheme(), &CustomTheme::changed, this, &BookmarksScreen::restyle);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &BookmarksScreen::restyle);
    onInterfaceTextChanged(this, [this] { restyle(); });
    restyle();
    rebuild();
}

// Child widgets are deleted by the QWidget base, after _items and _cards are gone; a delegate left
// in place could be called on a half-destroyed object.
BookmarksScreen::~BookmarksScreen() {
    // The list outlives this part of the page.
    _list->setDelegate(nullptr);
}

// Groups the shown collection's bookmarks by title, in order of first appearance, even when equal
// titles are not adjacent. Titles A, B, A at positions 0, 1, 2 give A with {0, 2} and B with {1}.
// The numbers are positions in _all, not within the collection.
std::vector<std::pair<QString, std::vector<int>>> BookmarksScreen::groups() const {
    std::vector<std::pair<QString, std::vector<int>>> out;
    for (int i = 0; i < _all.size(); ++i) {
        const BookmarkModel &bookmark = _all[i];
        if (bookmark.mainBookId != _volumeId)
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &group) {
            return group.first == bookmark.bookTitle;
        });
        if (it == out.end()) {
            out.push_back({bookmark.bookTitle, {}});
            // push_back may have moved the vector's storage, so the iterator is taken anew.
            it = out.end() - 1;
        }
        it->second.push_back(i);
    }
    return out;
}

// Fetches every text still left as a summary first, which can be slow for a long list; code that
// needs one bookmark should use record().
const QList<BookmarkModel> &BookmarksScreen::bookmarks() const {
    decodeAll();
    return _all;
}

void BookmarksScreen::decodeAll() const {
    for (size_t i = 0; i < _positions.size(); ++i)
        record(int(i));
    // With _positions empty, record() returns entries of _all directly and the store is not read
    // again.
    _positions.clear();
}

// Returns the bookmark at a position in _all, which must be valid, and swaps its summary for the
// whole record on first use. It is const although it fills _all, so the const callers can use it
// too.
const BookmarkModel &BookmarksScreen::record(int position) const {
    if (size_t(position) < _positions.size() && _positions[size_t(position)] >= 0) {
        // The list read as summaries is the one shown: a text that is not the same bookmark any
        // more (the list was written meanwhile) leaves the summary as it is.
        std::optional<BookmarkModel> whole = BookmarkStore::recordAt(_positions[size_t(position)]);
        if (whole && whole->identity() == _all[position].identity())
            _all[position] = std::move(*whole);
        // Marks the entry as tried, whether or not the store gave a match, so that each record is
        // looked up once.
        _positions[size_t(position)] = -1;
    }
    return _all[position];
}

void BookmarksScreen::remove(int position) {
    if (position < 0 || position >= _all.size())
        return;
    // The whole remaining list goes back re-encoded: every record whole first.
    decodeAll();
    // Later positions move down by one. decodeAll() has emptied _positions, so _lengths is the one
    // parallel list left to shift: without the erase below, the estimate for old position 3 would
    // use the lengths of the removed position 2.
    _all.removeAt(position);
    if (size_t(position) < _lengths.size())
        _lengths.erase(_lengths.begin() + position);
    // _items and _cards still refer to the old positions and must be renewed before the list uses
    // them.
    rebuild();
    // Only what the page could read goes back, in order.
    BookmarkStore::writeAll(_all);
}

HadithPdf::Document BookmarksScreen::pdfDocument() const {
    // The notes read for the page are those of the collection it shows, the one exported.
    const HadithNotes *notes = _notes;
    // The list passed here holds the bookmarks of all collections; _volumeId goes with it to name
    // the one to export.
    return HadithPdf::bookmarksDocument(_volumeId, bookmarks(), ExportActions::latinScript(),
                                        [notes](std::int64_t volumeId, std::int64_t hadithId) {
                                            // Notes are looked up by hadith id within one
                                            // collection, so a request for another collection gets
                                            // an empty text instead of a note that belongs
                                            // elsewhere.
                                            return notes && notes->collection() == volumeId
                                                       ? notes->note(hadithId)
                                                       : QString();
                                        });
}

QFileDialog *BookmarksScreen::exportPdf() {
    // The document is passed as a callback, so the texts are fetched when askToExportPdf calls it,
    // not before. Collection 3 gives the base name "xatchop-3".
    return ExportActions::askToExportPdf(
        this, [this] { return pdfDocument(); },
        ExportActions::fileName(QStringLiteral("xatchop-%1").arg(_volumeId),
                                QStringLiteral("pdf")));
}

QString BookmarksScreen::arabicHtml(const QString &arContent) {
    return StringExtensions::arabicCardText(BoundedHtml::shown(arContent));
}

// Turns the groups into a flat list: A with {0, 2} and B with {1} become title A, card 0, card 2,
// title B, card 1. Title rows carry -1 as their bookmark. _cards is keyed by index in this list,
// so both are cleared together.
void BookmarksScreen::rebuild() {
    _items.clear();
    _cards.clear();
    for (const auto &[title, members] : groups()) {
        _items.push_back({true, title, -1});
        for (int member : members)
            _items.push_back({false, {}, member});
    }
    // While the list is read, the page shows the frame it will have, never an empty state.
    _stack->setCurrentIndex(_all.isEmpty() && !_loading ? 0 : 1);
    // Shown when there are bookmarks, but none in the chosen collection; with no bookmarks at all
    // the stack is on the animation page instead.
    _empty->setVisible(_items.empty() && !_loading);
    _listBox->setVisible(!_items.empty() || _loading);
    // Last, so that the list starts over with the finished _items.
    _list->reset();
}

void BookmarksScreen::restyle() {
    const AppTheme &th = theme();
    _animation->setFixedSize(du::wi(320), du::wi(320));
    _boxLayout->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _boxLayout->itemAt(1)->spacerItem()->changeSize(0, du::hi(16));
    _boxLayout->itemAt(3)->spacerItem()->changeSize(0, du::hi(16));
    // A layout does not notice changeSize() on a spacer by itself; this makes it compute the
    // positions again.
    _boxLayout->invalidate();
    // The bottom margin can be smaller than the others because a card already ends with its own
    // cardGap.
    _listBox->layout()->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(8));
    _title->setText(t(QStringLiteral("Хатчўп")));
    _title->setFont(fonts::interfaceFont(du::sp(24), fonts::semiBold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineLarge.color.name()));
    _empty->setText(t(QStringLiteral("Ushbu kitobda xatchop olinmagan")));
    _empty->setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
    _empty->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineSmall.color.name()));
    // Cached cards hold fonts, colours, wrapped lines and translated text, all of which may have
    // changed; the heights the list measured from them go too.
    _cards.clear();
    _list->invalidateAll();
    update();
}

int BookmarksScreen::count() const {
    return int(_items.size());
}

LazyItemDelegate::AccessibleItem BookmarksScreen::accessibleItem(int index) {
    const Item &item = _items.at(size_t(index));
    if (item.title || item.bookmark < 0)
        return {a11y::plainText(item.text), {}, {}};
    const BookmarkModel &bookmark = record(item.bookmark);
    // t() gets the pattern before the number is inserted, so it sees the same text for every
    // hadith. Number 7 fills the pattern first, then come ". " and the Uzbek text; the Arabic is
    // passed separately.
    return {t(QStringLiteral("%1-hadis")).arg(bookmark.hadisNumber) + QStringLiteral(". ") +
                a11y::plainText(BoundedHtml::shown(bookmark.uzContent,
                                                   [](const QString &text) { return t(text); })),
            a11y::plainText(BoundedHtml::shown(bookmark.arContent)), true, kRemoveLabel};
}

// The keyboard stops on the cards; a card's one click is its remove action.
bool BookmarksScreen::isKeyboardStop(int index) const {
    return !_items.at(size_t(index)).title;
}

bool BookmarksScreen::hasAction(int index) const {
    return isKeyboardStop(index);
}

void BookmarksScreen::activate(int index) {
    if (!hasAction(index))
        return;
    // remove() takes a position in _all, not an item index, and rebuilds _items before it returns.
    // With title, a, b and index 2, b goes, two items stay and the index is clamped to 1, which is
    // a.
    remove(_items[size_t(index)].bookmark);
    // The keyboard stays where it was: on the card that took the removed one's place.
    if (_list->isVisible() && _list->count() > 0)
        _list->setCurrentItem(std::min(index, _list->count() - 1));
}

QRectF BookmarksScreen::focusRect(int, const QRectF &rect) const {
    // The card without the space kept below it.
    return rect.adjusted(0, 0, 0, -Metrics().cardGap);
}

double BookmarksScreen::focusRadius(int) const {
    return du::r(8);
}

// Returns the laid-out card of an item, building it if needed. The item must not be a title row,
// whose bookmark is -1. All cached cards share one width, so another width empties the cache. The
// size check comes before the insert, so up to 65 cards are held. The reference is good until a
// later call clears the cache.
BookmarksScreen::Card &BookmarksScreen::card(int item, int width) {
    if (width != _cardsWidth) {
        _cards.clear();
        _cardsWidth = width;
    }
    auto it = _cards.find(item);
    if (it != _cards.end())
        return it->second;
    // Only what is on screen is kept; beyond that the cache starts again.
    if (_cards.size() > 64)
        _cards.clear();
    // This is where a summary's texts are fetched, so measuring or painting a card is what loads
    // it.
    const BookmarkModel &bookmark = record(_items[size_t(item)].bookmark);
    const AppTheme &th = theme();
    Card card;
    // Line height 3: three times the font size, in design heights.
    card.arabic = arabicCardDocument(arabicHtml(bookmark.arContent), du::sp(20), du::sp(18),
                                     th.text.titleMedium.color, du::h(3 * 20));
    // The width has to be set before the height is read below, since the height depends on where
    // the lines wrap.
    card.arabic->setTextWidth(width);

    card.uzbek = std::make_unique<ContentDocument>();
    card.uzbek->setDocumentMargin(0);
    card.uzbek->setDefaultFont(fonts::interfaceFont(du::sp(18)));
    card.uzbek->setDefaultStyleSheet(
        QStringLiteral("body { color: %1; }").arg(th.text.titleMedium.color.name()));
    card.uzbek->setHtml(
        BoundedHtml::shown(bookmark.uzContent, [](const QString &text) { return t(text); }));
    card.uzbek->setTextWidth(width);

    // The reader's own words, as written: plain text, never markup.
    const QString note = _notes->note(bookmark.hadithId);
    if (!note.isEmpty()) {
        // card.note stays null without a note; the height below and paint() both test it to leave
        // out the row and its gap.
        card.note = std::make_unique<ContentDocument>();
        card.note->setUndoRedoEnabled(false);
        card.note->setDocumentMargin(0);
        card.note->setDefaultFont(fonts::interfaceFont(du::sp(16)));
        card.note->setPlainText(note);
        card.note->setTextWidth(width);
    }

    const Metrics m;
    const double removeHeight = std::max(m.icon, QFontMetricsF(removeFont()).height());
    // The terms follow the order in which paint() draws the rows, and a change in one place needs
    // the same in the other. Before scaling, the gaps add up to 12 + 8 + 12 + 20 = 52, or 62 with
    // a note.
    card.height = card.arabic->size().height() + m.arabicToBob + QFontMetricsF(bobFont()).height() +
                  m.bobToUzbek + card.uzbek->size().height() +
                  (card.note ? m.uzbekToNote + card.note->size().height() : 0.0) + m.uzbekToRemove +
                  removeHeight + m.cardGap;
    return _cards.emplace(item, std::move(card)).first->second;
}

// Guesses a height without laying the card out. It reads _all directly and not through record(),
// so estimating a long list fetches no texts. Notes are left out, so a card with a note is
// estimated without that row.
double BookmarksScreen::estimateHeight(int index, double width) const {
    const Item &item = _items[size_t(index)];
    if (item.title)
        return QFontMetricsF(titleFont()).height() + Metrics().titleGap;
    // Each text's characters spread over lines of the card's width, around the fixed rows.
    const BookmarkModel &bookmark = _all[item.bookmark];
    // True for a list read in the background, whose texts may not be there yet; otherwise the
    // loaded texts are counted.
    const bool summary = size_t(item.bookmark) < _lengths.size();
    const qsizetype arabicLength =
        summary ? _lengths[size_t(item.bookmark)].first : bookmark.arContent.size();
    const qsizetype uzbekLength =
        summary ? _lengths[size_t(item.bookmark)].second : bookmark.uzContent.size();
    const Metrics m;
    // Keeps the division below from using a zero or tiny width before the list has its size.
    const double textWidth = std::max(10.0, width);
    const QFontMetricsF arabic(fonts::arabicFont(du::sp(20)));
    const QFontMetricsF uzbek(fonts::interfaceFont(du::sp(18)));
    const auto lines = [&](qsizetype length, const QFontMetricsF &metrics) {
        // 200 characters averaging 9 pixels on a width of 600 give 1800 / 600 = 3 lines; an empty
        // text still counts as one.
        return std::max(1.0, std::ceil(double(length) * metrics.averageCharWidth() / textWidth));
    };
    const double removeHeight = std::max(m.icon, QFontMetricsF(removeFont()).height());
    return lines(arabicLength, arabic) * du::h(3 * 20) + m.arabicToBob +
           QFontMetricsF(bobFont()).height() + m.bobToUzbek +
           lines(uzbekLength, uzbek) * uzbek.lineSpacing() + m.uzbekToRemove + removeHeight +
           m.cardGap;
}

double BookmarksScreen::measure(int index, double width) {
    const Item &item = _items[size_t(index)];
    if (item.title)
        return QFontMetricsF(titleFont()).height() + Metrics().titleGap;
    // The width is truncated just as in paint(), so both find the same cached card. The height is
    // rounded up, 301.2 to 302, so that the last fraction is not cut off.
    return std::ceil(card(index, int(width)).height);
}

// Takes a position in _all. The result is null if the bookmark is not in the shown collection or
// has no note; otherwise the cache owns the document, and it lasts until the cache is cleared.
QTextDocument *BookmarksScreen::noteDocument(int position) {
    for (int i = 0; i < int(_items.size()); ++i) {
        if (_items[size_t(i)].title || _items[size_t(i)].bookmark != position)
            continue;
        const int width = int(_list->itemWidth());
        return card(i, width).note.get();
    }
    return nullptr;
}

// Places the remove action from the bottom right corner, so it needs no text heights. In an
// unscaled card of 600 by 400 with a label 50 wide and no taller than the icon, the top is 400 -
// 20 - 18 = 362, the width 18 + 6 + 50 = 74 and the left edge 526.
QRectF BookmarksScreen::removeRectInCard(QSizeF card) const {
    const Metrics m;
    const double textWidth = QFontMetricsF(removeFont()).horizontalAdvance(kRemoveLabel);
    const double height = std::max(m.icon, QFontMetricsF(removeFont()).height());
    const double top = card.height() - m.cardGap - height;
    const double width = card.width();
    const double total = m.icon + m.iconGap + textWidth;
    return QRectF(width - total, top, total, height);
}

// Takes a position in _all and gives an empty rectangle if the bookmark is not shown or its card
// not yet measured: an estimated height would put the action in the wrong place.
QRectF BookmarksScreen::removeRect(int position) const {
    for (int i = 0; i < int(_items.size()); ++i) {
        if (_items[size_t(i)].title || _items[size_t(i)].bookmark != position)
            continue;
        if (!_list->isMeasured(i))
            return {};
        const QRect rect = _list->itemRect(i);
        return removeRectInCard(rect.size()).translated(rect.topLeft());
    }
    return {};
}

void BookmarksScreen::paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) {
    const Item &item = _items[size_t(index)];
    const AppTheme &th = theme();
    if (item.title) {
        painter.setPen(kAccentOrange);
        painter.setFont(titleFont());
        // The text gets the row's height without titleGap, which stays empty below it.
        painter.drawText(
            QRectF(rect.left(), rect.top(), rect.width(), QFontMetricsF(titleFont()).height()),
            Qt::AlignLeft | Qt::AlignVCenter, t(item.text));
        return;
    }
    const Metrics m;
    // Only bobNumber is read from this record; the texts come from the card, which fetches them if
    // needed.
    const BookmarkModel &bookmark = _all[item.bookmark];
    Card &c = card(index, int(rect.width()));
    double y = rect.top();
    QAbstractTextDocumentLayout::PaintContext context;
    // A document's layout takes its default text colour from this palette and not from the
    // painter's pen.
    context.palette.setColor(QPalette::Text, th.text.titleMedium.color);
    painter.save();
    // The layout draws from its own origin, so the painter is moved to the text; restoring it lets
    // the drawText calls below use the list's coordinates again.
    painter.translate(rect.left(), y);
    c.arabic->documentLayout()->draw(&painter, context);
    painter.restore();
    y += c.arabic->size().height() + m.arabicToBob;

    painter.setPen(th.text.titleMedium.color);
    painter.setFont(bobFont());
    const double bobHeight = QFontMetricsF(bobFont()).height();
    painter.drawText(QRectF(rect.left(), y, rect.width(), bobHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     t(QString::number(bookmark.bobNumber) + QStringLiteral("-bob")));
    y += bobHeight + m.bobToUzbek;

    painter.save();
    painter.translate(rect.left(), y);
    c.uzbek->documentLayout()->draw(&painter, context);
    painter.restore();
    if (c.note) {
        QAbstractTextDocumentLayout::PaintContext noteContext;
        noteContext.palette.setColor(QPalette::Text, th.text.headlineSmall.color);
        painter.save();
        // y is not moved past the Uzbek text or the note, because the remove row is placed from
        // the bottom of the card.
        painter.translate(rect.left(), y + c.uzbek->size().height() + m.uzbekToNote);
        c.note->documentLayout()->draw(&painter, noteContext);
        painter.restore();
    }

    // The same rectangle decides in isTapTarget() what counts as a click, so the drawn action and
    // the clickable area stay together.
    const QRectF remove = removeRectInCard(rect.size()).translated(rect.topLeft());
    const QRectF icon(remove.left(), remove.center().y() - m.icon / 2, m.icon, m.icon);
    painter.drawPixmap(icon.topLeft(),
                       SvgIcon::render(QStringLiteral("assets/svg/trash.svg"), icon.size().toSize(),
                                       kRemoveRed, painter.device()->devicePixelRatioF()));
    painter.setPen(kRemoveRed);
    painter.setFont(removeFont());
    painter.drawText(QRectF(icon.right() + m.iconGap, remove.top(),
                            remove.right() - icon.right() - m.iconGap, remove.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, kRemoveLabel);
}

// pos is relative to the item's top left corner, so the rectangle is used without translation.
// Clicks elsewhere on a card, or on a title row, do nothing.
bool BookmarksScreen::isTapTarget(int index, QPointF pos, QSizeF size) const {
    return !_items[size_t(index)].title && removeRectInCard(size).contains(pos);
}

void BookmarksScreen::tapped(int index, QPointF pos, QSizeF size) {
    if (isTapTarget(index, pos, size))
        remove(_items[size_t(index)].bookmark);
}
