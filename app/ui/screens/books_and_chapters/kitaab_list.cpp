/*
 * Draws the kitaabs as a lazily laid-out list of rounded rows, one of them selected. KitaabList
 * holds the rows and the selected position, and KitaabRows, its delegate, reads both straight from
 * the list to size, paint and describe each row. Taps and activations come back through
 * KitaabList::tap, which hands the kitaab to the owner's callback. Measuring and painting share
 * one cache of text documents, so a row is painted from the layout that gave its height.
 */
#include "ui/screens/books_and_chapters/kitaab_list.h"

#include "ui/widgets/accessibility.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const QColor kSelectedFill(0xFF, 0x96, 0x20);
const QColor kNearBlack(0x24, 0x24, 0x24);

} // namespace

// The rows as list items. A row's laid-out text is kept while its text and width stay the same,
// so a keystroke that filters the list does not lay out a title again.
class KitaabRows : public LazyItemDelegate {
public:
    explicit KitaabRows(KitaabList *list) : _list(list) {}

    int count() const override { return int(_list->_rows.size()); }

    // A guess made without laying anything out: the characters of the HTML, markup included, times
    // the average character width, spread over the inner width. With 90 characters of 8 px and 300
    // px of room, 720 / 300 = 2.4 gives 3 lines. The minimum of one line keeps a row with no text
    // at full height.
    double estimateHeight(int index, double width) const override {
        const double inner = innerWidth(width);
        const QFontMetricsF metrics(font());
        const double textWidth =
            metrics.averageCharWidth() * double(_list->_rows[index].html.size());
        const double lines = std::max(1.0, std::ceil(textWidth / inner));
        return lines * metrics.lineSpacing() + 2 * du::h(12);
    }

    // The padding added here, du::h(12) above and below, must stay the same as the offset used in
    // paint, or the text no longer sits in the middle of its row.
    double measure(int index, double width) override {
        return document(_list->_rows[index].html, innerWidth(width))->size().height() +
               2 * du::h(12);
    }

    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) override {
        const bool selected = _list->isSelected(index);
        QPainterPath path;
        path.addRoundedRect(rect, du::r(10), du::r(10));
        painter.fillPath(path, selected ? kSelectedFill : myTheme().theme().surface);
        // Near-black is used only for an unselected row in the light theme; the orange fill and
        // the dark surface both take white text.
        const QColor color = (selected || myTheme().isDark()) ? QColor(Qt::white) : kNearBlack;
        auto doc = document(_list->_rows[index].html, innerWidth(rect.width()));
        // The document draws from its own origin, so the painter is moved in by the padding. The
        // left offset is one of the two du::w(14) margins that innerWidth takes off.
        painter.translate(rect.left() + du::w(14), rect.top() + du::h(12));
        QAbstractTextDocumentLayout::PaintContext context;
        // The colour is given at drawing time and is not part of the cache key, so one document
        // serves a row whether it is selected or not and in either theme.
        context.palette.setColor(QPalette::Text, color);
        doc->documentLayout()->draw(&painter, context);
    }

    bool isTapTarget(int, QPointF, QSizeF) const override { return true; }
    void tapped(int index, QPointF, QSizeF) override { _list->tap(index); }
    bool hasAction(int) const override { return true; }
    void activate(int index) override { _list->tap(index); }
    double focusRadius(int) const override { return du::r(10); }
    AccessibleItem accessibleItem(int index) override {
        return {a11y::plainText(_list->_rows[index].html), {}, _list->isSelected(index)};
    }

private:
    static QFont font() { return fonts::interfaceFont(du::sp(16)); }
    // The floor of 10 keeps the division in estimateHeight and the text width of the document
    // positive when the list is narrower than its margins: a width of 20 with margins of 14 would
    // give -8.
    static double innerWidth(double width) { return std::max(10.0, width - 2 * du::w(14)); }

    std::shared_ptr<QTextDocument> document(const QString &html, double width) {
        // Everything the layout depends on is in the key: font size, text width and HTML. After a
        // change of scale the old entries simply stop matching.
        const QString key = QString::number(du::sp(16)) + QStringLiteral("|") +
                            QString::number(width) + QStringLiteral("|") + html;
        auto found = _cache.constFind(key);
        if (found != _cache.constEnd())
            return *found;
        auto doc = std::make_shared<ContentDocument>();
        // Laid out once, for its width, when everything is set.
        doc->setLayoutEnabled(false);
        doc->setDocumentMargin(0);
        doc->setUndoRedoEnabled(false);
        doc->setDefaultFont(font());
        doc->setHtml(html);
        keepShapedText(*doc);
        doc->setTextWidth(width);
        doc->setLayoutEnabled(true);
        // The cache is emptied as a whole once it has passed 4000 entries, before the new document
        // goes in. Documents are shared pointers, so one that a caller still holds outlives the
        // clearing.
        if (_cache.size() > 4000)
            _cache.clear();
        _cache.insert(key, doc);
        return doc;
    }

    KitaabList *_list;
    QHash<QString, std::shared_ptr<QTextDocument>> _cache;
};

KitaabList::KitaabList(OnTap onTap, QWidget *parent)
    : LazyItemList(parent), _onTap(std::move(onTap)),
      _delegate(std::make_unique<KitaabRows>(this)) {
    applyDesignSize();
    setKeyboardItems(true);
    setDelegate(_delegate.get());
    // The spacing and the row heights both come from the du:: scale, so a new screen size needs
    // both the gaps set again and the measured heights dropped.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        applyDesignSize();
        invalidateAll();
    });
}

// The delegate is a member and is destroyed before the LazyItemList base, so the base must let go
// of its pointer first.
KitaabList::~KitaabList() {
    setDelegate(nullptr);
}

void KitaabList::applyDesignSize() {
    setSpacing({0, 0, du::w(4), du::h(8)});
}

void KitaabList::paintBackground(QPainter &painter, const QRect &rect) {
    painter.fillRect(rect, myTheme().theme().scaffoldBackground);
}

// A missing title counts as empty, and the count is still shown. The title's text and the words
// after the number go through t() separately; for 7 baabs the row ends in " (7 ta bob)", with "ta
// bob" as t() gives it.
QString KitaabList::rowHtml(const KitaabModel &kitaab, int baabCount) {
    const QString title = kitaab.uzTitlePlain.value_or(QString());
    return BoundedHtml::shown(QStringView(title).trimmed(),
                              [](const QString &text) { return t(text); }) +
           QStringLiteral(" (") + QString::number(baabCount) + QStringLiteral(" ") +
           t(QStringLiteral("ta bob")) + QStringLiteral(")");
}

void KitaabList::setRows(QList<Row> rows, int selectedPosition) {
    // A redraw that shows the same rows with the same selection (the edit's own redraw before
    // the filter runs, a filter that leaves the kitaabs as they were) keeps every laid-out
    // height.
    const bool sameRows = std::equal(
        rows.begin(), rows.end(), _rows.begin(), _rows.end(),
        [](const Row &a, const Row &b) { return a.kitaab.id == b.kitaab.id && a.html == b.html; });
    // Both comparisons have to be made before the members are overwritten below. The rows are
    // stored even when they compare equal, so a tap reports the newest kitaab models.
    const bool sameSelection = selectedPosition == _selected;
    _rows = std::move(rows);
    _selected = selectedPosition;
    if (!sameRows || !sameSelection)
        reload();
}

QRect KitaabList::rowRect(int position) {
    return itemRect(position);
}

// Positions outside the rows and an empty callback are ignored, so callers need not check either.
void KitaabList::tap(int position) {
    if (position >= 0 && position < int(_rows.size()) && _onTap)
        _onTap(position, _rows[position].kitaab);
}
