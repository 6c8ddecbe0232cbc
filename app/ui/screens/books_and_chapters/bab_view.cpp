/*
 * Draws one kitaab as a lazy list: its introduction, a box that opens the direct hadiths, then a
 * card per baab. BabView::draw turns a VolumeReadingState into HTML and labels, compares them with
 * what is shown, and only on a difference has BabItems renumber its items before the list reloads.
 * Measuring an item leaves the laid-out blocks that painting then draws, so measure comes before
 * paint. Clicks and keys return through BabItems to openEntry and openDirectHadiths, which push
 * the reading pages.
 */
#include "ui/screens/books_and_chapters/bab_view.h"

#include "ui/widgets/accessibility.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "data/models/bookmark_model.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/svg_icon.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {
const QColor kNearBlack(0x24, 0x24, 0x24);

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// The introduction of a kitaab: each "arabic" element becomes a right-to-left paragraph showing
// its inner HTML as plain text.
QString arabicParagraphs(const QString &content) {
    // The lazy group ends at the nearest closing tag, so two elements in a row stay two
    // paragraphs; the dot also matches line breaks, so an element may span lines.
    static const QRegularExpression arabic(QStringLiteral("<arabic\\b[^>]*>(.*?)</arabic\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    QString out;
    // End of the last match copied. For "x<arabic>y</arabic>z" the loop writes x and the paragraph
    // of y, and the tail copy after it adds z; content without such an element comes back
    // unchanged.
    qsizetype at = 0;
    for (auto it = arabic.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += content.mid(at, match.capturedStart() - at);
        out += QStringLiteral("<p dir='rtl' align='right' class='arabic'>") +
               escaped(match.captured(1)) + QStringLiteral("</p>");
        at = match.capturedEnd();
    }
    out += content.mid(at);
    return out;
}

// A laid-out piece of rich text and the colour it is drawn in.
struct TextBlock {
    // Shared, so copies of a TextBlock point at one document: the cache, _intro and _entryBlocks
    // all use the same layout, and a change through one shows in the others.
    std::shared_ptr<QTextDocument> document;
    QColor color;
    // Space the block's layout leaves after its last line that is not part of it.
    double trailing = 0;
    // Meaningful only once layOutBlock has run.
    double height() const { return document->size().height() - trailing; }
};

// A tall line height shares its extra space above and below the text, as the reader's other
// screens do; Qt puts all of it below. The first line is moved down by half the extra and the
// other half below the last line is not counted.
void centreTallLines(TextBlock &block, const QFont &font, double percent) {
    if (percent <= 100)
        return;
    // At 300 percent with a line spacing of 30 the extra is 60, so half is 30: the first line
    // moves down 30 and 30 is taken off the height at the bottom.
    const double half = (percent / 100.0 - 1.0) / 2.0 * QFontMetricsF(font).lineSpacing();
    QTextBlock first = block.document->begin();
    if (!first.isValid())
        return;
    // Starts from the block's present format and adds to its margin, so the line height and
    // direction set by setBlockLayout survive.
    QTextBlockFormat format = first.blockFormat();
    format.setTopMargin(format.topMargin() + half);
    QTextCursor(first).setBlockFormat(format);
    block.trailing = half;
}

// Qt reads line heights only per block, and sets no right-to-left layout of its own: each block
// gets its factor, and every block of a right-to-left text (or a block that asks for it) is laid
// out from the right.
void setBlockLayout(QTextDocument &document, double rtlPercent, double otherPercent,
                    bool allRightToLeft) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // The dir='rtl' written by arabicParagraphs arrives here as the block's direction. That is
        // how one introduction gets one line height for its Arabic paragraphs and another for the
        // rest.
        const bool rtl = allRightToLeft || format.layoutDirection() == Qt::RightToLeft;
        if (rtl)
            format.setLayoutDirection(Qt::RightToLeft);
        format.setLineHeight(rtl ? rtlPercent : otherPercent, QTextBlockFormat::ProportionalHeight);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

// The block's document, filled but not laid out: the caller finishes its formats first and then
// lays it out once (layOutBlock), instead of Qt shaping the text again after every change.
TextBlock makeBlock(const QFont &font, const QString &styleSheet, const QString &html,
                    const QColor &color, double width) {
    TextBlock block;
    block.color = color;
    block.document = std::make_shared<ContentDocument>();
    block.document->setLayoutEnabled(false);
    block.document->setUndoRedoEnabled(false);
    // No margin of its own: the padding is added by measure and paint, and must not be counted
    // twice.
    block.document->setDocumentMargin(0);
    block.document->setDefaultFont(font);
    // Has to precede setHtml, because Qt applies the default style sheet while it reads the HTML
    // and not to text already in the document.
    block.document->setDefaultStyleSheet(styleSheet);
    block.document->setHtml(html);
    block.document->setTextWidth(width);
    return block;
}

void layOutBlock(TextBlock &block) {
    keepShapedText(*block.document);
    block.document->setLayoutEnabled(true);
    block.document->size(); // the whole text now
}

// Always a dot and one decimal, whatever the locale, as a style sheet needs: 22.04 gives "22.0px".
QString px(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral("px");
}
} // namespace

// The items of BabView: the introduction, the direct-hadiths box, then the entries. Each is
// laid out only when it comes into view (or by the list's background pass).
class BabItems : public LazyItemDelegate {
public:
    explicit BabItems(BabView *view) : _view(view) {}

    // Called by each drawing before the list reloads.
    void rebuild() {
        _introItem = _view->_introductionHtml.isEmpty() ? -1 : 0;
        // With both an introduction and a box they are items 0 and 1 and the entries start at 2.
        // With the box alone it is -1 + 1 = 0 and the entries start at 1. An absent item keeps -1,
        // which no index equals.
        _directItem = _view->_directBoxShown ? (_introItem + 1) : -1;
        _firstEntry = 0 + (_introItem >= 0 ? 1 : 0) + (_directItem >= 0 ? 1 : 0);
        // Sized to the entries so that measure can index it. The blocks start empty and are filled
        // again by measure, often straight from _cache.
        _entryBlocks.assign(size_t(_view->_entries.size()), {});
        _intro = {};
    }

    int entryItem(int entry) const { return _firstEntry + entry; }
    int directItem() const { return _directItem; }

    int count() const override { return _firstEntry + int(_view->_entries.size()); }

    // A guess from character counts and font metrics, without shaping any text, so it stays cheap
    // for entries that have not come into view. measure gives the real height.
    double estimateHeight(int index, double width) const override {
        if (index == _introItem) {
            const QFontMetricsF metrics(fonts::interfaceFont(du::sp(18)));
            // Counts 60 percent of the HTML's length as text. 1000 characters become 600; at an
            // average width of 8 in a view 400 wide that is 12 lines.
            const double chars = double(_view->_introductionHtml.size()) * 0.6;
            const double lines =
                std::max(1.0, std::ceil(chars * metrics.averageCharWidth() / width));
            return lines * metrics.lineSpacing() * 1.6 + du::h(4);
        }
        if (index == _directItem)
            return du::h(56) + du::h(4);
        const BabView::Entry &entry = _view->_entries[index - _firstEntry];
        if (!entry.baab)
            return du::h(16);
        const QFontMetricsF arabic(fonts::arabicFont(du::sp(20)));
        const QFontMetricsF line(fonts::interfaceFont(du::sp(16)));
        const double inner = entryInner(width);
        // The HTML's full length is used here, tags included. The Arabic title is taken as one
        // line at triple height, matching the 300 percent in measure.
        const double uzLines = std::max(
            1.0, std::ceil(double(entry.uzbekHtml.size()) * line.averageCharWidth() / inner));
        return du::h(12) + 3 * arabic.lineSpacing() + line.lineSpacing() + du::h(6) +
               uzLines * line.lineSpacing() + du::h(12);
    }

    double measure(int index, double width) override {
        const QColor color = myTheme().theme().text.titleMedium.color;
        if (index == _introItem) {
            const QString sheet =
                QStringLiteral("p.arabic { font-family: MeQuran; font-size: %1; }")
                    .arg(px(du::sp(20)));
            // Not right-to-left as a whole: only its Arabic paragraphs get 250 percent, the others
            // 160. centreTallLines is therefore not applied to it.
            _intro = cachedBlock(fonts::interfaceFont(du::sp(18)), sheet, _view->_introductionHtml,
                                 color, width, false, 250, 160);
            return _intro.height() + du::h(4);
        }
        if (index == _directItem)
            return du::h(56) + du::h(4);
        const int entryIndex = index - _firstEntry;
        const BabView::Entry &entry = _view->_entries[entryIndex];
        // The entry without a baab, which draw adds for a kitaab that has only an introduction, is
        // an empty strip.
        if (!entry.baab)
            return du::h(16);
        const QString arabicSheet =
            QStringLiteral(".numbers { font-family: Poppins; font-size: %1; font-weight: 600; }")
                .arg(px(du::sp(18)));
        const QFont lineFont = fonts::interfaceFont(du::sp(16));
        const double inner = entryInner(width);
        EntryBlocks &blocks = _entryBlocks[size_t(entryIndex)];
        // Laid out wholly from the right at triple line height, so its height already leaves out
        // the half line below the text that centreTallLines sets aside.
        blocks.arabic = cachedBlock(fonts::arabicFont(du::sp(20)), arabicSheet, entry.arabicHtml,
                                    color, inner, true, 300, 300);
        blocks.count =
            cachedBlock(lineFont, {}, escaped(entry.countLine), color, inner, false, 100, 100);
        blocks.uzbek = cachedBlock(lineFont, {}, entry.uzbekHtml, color, inner, false, 100, 100);
        // These terms must follow the steps of y in paint: 12 above, Arabic title, count line, a
        // gap of 6, Uzbek title, 12 below. Changing one side alone makes the text overrun its card
        // or leaves a hole.
        return du::h(12) + blocks.arabic.height() + blocks.count.height() + du::h(6) +
               blocks.uzbek.height() + du::h(12);
    }

    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) override {
        const AppTheme &theme = myTheme().theme();
        const double radius = du::r(12);
        const auto box = [&](const QRectF &r) {
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            painter.fillPath(path, theme.surface);
        };
        // Blocks keep the colour of the theme they were laid out under.
        const QColor color = theme.text.titleMedium.color;
        const auto drawDoc = [&](const TextBlock &block, QPointF at) {
            // Blocks are empty between rebuild and the next measure; such an item draws its box
            // without text.
            if (!block.document)
                return;
            painter.save();
            painter.translate(at);
            QAbstractTextDocumentLayout::PaintContext context;
            context.palette.setColor(QPalette::Text, color);
            // The clip is moved into the document's own coordinates, so lines outside it can be
            // skipped. For a block at y 500 and a clip starting at 520, drawing starts 20 down.
            context.clip = clip.translated(-at);
            block.document->documentLayout()->draw(&painter, context);
            painter.restore();
        };
        if (index == _introItem) {
            drawDoc(_intro, rect.topLeft());
            return;
        }
        if (index == _directItem) {
            // The box is 56 high while its item is 60 (design units); the remaining 4 are a gap
            // that belongs to the item but is not painted.
            const QRectF boxRect(rect.left(), rect.top(), rect.width(), du::h(56));
            box(boxRect);
            painter.setPen(color);
            painter.setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
            const double pad = du::w(16);
            painter.drawText(boxRect.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             _view->_directLabel);
            const int icon = du::ri(24);
            painter.drawPixmap(
                QPointF(boxRect.right() - pad - icon, boxRect.center().y() - icon / 2.0),
                SvgIcon::render(QStringLiteral("assets/svg/chevron_left_xl.svg"), QSize(icon, icon),
                                color, painter.device()->devicePixelRatioF()));
            return;
        }
        const int entryIndex = index - _firstEntry;
        // The strip without a baab has neither card nor text.
        if (!_view->_entries[entryIndex].baab)
            return;
        box(rect);
        const EntryBlocks &blocks = _entryBlocks[size_t(entryIndex)];
        const double pad = du::w(16);
        double y = rect.top() + du::h(12);
        drawDoc(blocks.arabic, QPointF(rect.left() + pad, y));
        y += blocks.arabic.height();
        drawDoc(blocks.count, QPointF(rect.left() + pad, y));
        y += blocks.count.height() + du::h(6);
        drawDoc(blocks.uzbek, QPointF(rect.left() + pad, y));
    }

    bool isTapTarget(int index, QPointF pos, QSizeF) const override {
        // A click in the gap below the box does nothing. The introduction has an index below
        // _firstEntry and so is never a target.
        if (index == _directItem)
            return pos.y() < du::h(56);
        return index >= _firstEntry && _view->_entries[index - _firstEntry].baab.has_value();
    }

    // Does not check for a baab itself: openEntry ignores an entry without one.
    void tapped(int index, QPointF, QSizeF) override {
        if (index == _directItem)
            _view->openDirectHadiths();
        else if (index >= _firstEntry)
            _view->openEntry(index - _firstEntry);
    }

    // The keyboard stops on what a click opens: the direct box and the baabs.
    bool isKeyboardStop(int index) const override { return hasAction(index); }
    bool hasAction(int index) const override {
        if (index == _directItem)
            return true;
        // Also checks the upper bound, so an index past the end answers false instead of reading
        // beyond _entries.
        return index >= _firstEntry && index < count() &&
               _view->_entries[index - _firstEntry].baab.has_value();
    }
    void activate(int index) override {
        // tapped ignores the position and size, so empty ones do for the keyboard.
        if (hasAction(index))
            tapped(index, {}, {});
    }
    QRectF focusRect(int index, const QRectF &rect) const override {
        // The direct box is the top of its item.
        if (index == _directItem)
            return QRectF(rect.left(), rect.top(), rect.width(), du::h(56));
        // A baab's card fills its whole item, so the item's rectangle is the card's.
        return rect;
    }
    double focusRadius(int) const override { return du::r(12); }

    AccessibleItem accessibleItem(int index) override {
        if (index == _introItem)
            return {a11y::plainText(_view->_introductionHtml), {}, {}};
        if (index == _directItem)
            return {_view->_directLabel, {}, {}};
        const BabView::Entry &entry = _view->_entries[index - _firstEntry];
        if (!entry.baab)
            return {};
        // The Uzbek title and count line are given first and the Arabic title second, each title
        // stripped of its markup.
        return {a11y::plainText(entry.uzbekHtml) + QStringLiteral(" ") + entry.countLine,
                a11y::plainText(entry.arabicHtml),
                {}};
    }

private:
    struct EntryBlocks {
        TextBlock arabic;
        TextBlock count;
        TextBlock uzbek;
    };

    // The card's width less 16 on each side, at least 10: a very narrow view would otherwise give
    // estimateHeight a zero or negative divisor.
    static double entryInner(double width) { return qMax(10.0, width - 2 * du::w(16)); }

    // A drawing after a keystroke mostly shows the same entries again: their laid-out texts are
    // kept, keyed by everything that shapes them, until the cache grows large.
    TextBlock cachedBlock(const QFont &font, const QString &styleSheet, const QString &html,
                          const QColor &color, double width, bool rightToLeft, double rtlPercent,
                          double otherPercent) {
        // Whatever changes the layout must be part of this key, or a block of the wrong size or
        // colour is returned. A new theme, scale or width thus finds no old entry and is laid out
        // afresh.
        const QString key = font.key() + QChar(1) + styleSheet + QChar(1) + color.name() +
                            QChar(1) + QString::number(width) + QChar(1) +
                            QString::number(rtlPercent) + QChar(1) + QString::number(otherPercent) +
                            (rightToLeft ? QStringLiteral("\1r") : QStringLiteral("\1l")) + html;
        const auto found = _cache.constFind(key);
        if (found != _cache.constEnd())
            return *found;
        TextBlock block = makeBlock(font, styleSheet, html, color, width);
        // Formats first, then layOutBlock: layout is still switched off here, so the text is
        // shaped once.
        setBlockLayout(*block.document, rtlPercent, otherPercent, rightToLeft);
        if (rightToLeft)
            centreTallLines(block, font, rtlPercent);
        layOutBlock(block);
        // Emptied in one go instead of entry by entry. Blocks still held by _intro or _entryBlocks
        // live on, since their documents are shared.
        if (_cache.size() >= 3000)
            _cache.clear();
        _cache.insert(key, block);
        return block;
    }

    BabView *_view;
    QHash<QString, TextBlock> _cache;
    int _introItem = -1;
    int _directItem = -1;
    int _firstEntry = 0;
    TextBlock _intro;
    std::vector<EntryBlocks> _entryBlocks;
};

// BabItems only stores the pointer when it is made, so handing it a view still under construction
// does no harm.
BabView::BabView(QWidget *parent) : LazyItemList(parent), _items(std::make_unique<BabItems>(this)) {
    applyDesignSize();
    setKeyboardItems(true);
    setDelegate(_items.get());
    // Spacing is set from scaled units at the time of the call, so it is computed again before the
    // items are measured anew.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        applyDesignSize();
        invalidateAll();
    });
    connect(&myTheme(), &CustomTheme::changed, this, [this] { invalidateAll(); });
}

void BabView::applyDesignSize() {
    setSpacing({du::h(8), du::h(12), du::w(16), du::h(12)});
}

void BabView::paintBackground(QPainter &painter, const QRect &rect) {
    painter.fillRect(rect, myTheme().theme().scaffoldBackground);
}

// _items is destroyed before the LazyItemList base, so the base must let go of the delegate first
// or it would be left with a dangling pointer.
BabView::~BabView() {
    setDelegate(nullptr);
}

QString BabView::arabicTitleHtml(const QString &arTitle) {
    return StringExtensions::arabicCardText(BoundedHtml::shown(arTitle));
}

QString BabView::countLine(const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths) {
    // Baab 3 with hadiths 10 to 12 reads "3-bob (3 ta hadis) (10–12-hadislar)" before t is
    // applied. The closing bracket of the range comes from range itself, its opening one from the
    // text before it.
    QString line = baab.baabNumber.toString() + QStringLiteral("-") + t(QStringLiteral("bob")) +
                   QStringLiteral(" ");
    // Returns before first() and last(), which must not be called on an empty list.
    if (hadiths.isEmpty())
        return line + t(QStringLiteral("(бу бобда ҳадис келтирилмаган)"));
    QString range;
    if (hadiths.size() == 1)
        range = hadiths.first().hadisNr + QStringLiteral("-hadis)");
    else
        range = hadiths.first().hadisNr + QStringLiteral("\u2013") + hadiths.last().hadisNr +
                QStringLiteral("-hadislar)");
    return line + t(QStringLiteral("(") + QString::number(hadiths.size()) +
                    QStringLiteral(" ta hadis) (") + range);
}

QString BabView::directLabel(const QList<HadithModel> &direct) {
    // An empty list gives an empty label; hadith 5 alone gives "5-hadis", and 5 to 9 gives
    // "5–9-hadislar" (before t). The range is just the first and last elements, so it relies on
    // the list's order.
    if (direct.isEmpty())
        return {};
    if (direct.size() == 1)
        return direct.first().hadisNr + QStringLiteral("-") + t(QStringLiteral("hadis"));
    return direct.first().hadisNr + QStringLiteral("\u2013") + direct.last().hadisNr +
           QStringLiteral("-") + t(QStringLiteral("hadislar"));
}

void BabView::draw(const VolumeReadingState &state, std::int64_t volumeId) {
    // Without a selected kitaab the previous drawing stays as it is.
    if (!state.selectedKitaab())
        return;
    // Compared before _kitaab is overwritten on the next line.
    const bool kitaabChanged = _kitaab.id != state.selectedKitaab()->id;
    _kitaab = *state.selectedKitaab();
    _volumeId = volumeId;
    _highlight = state.highlightText();
    _baabs = state.baabsOfKitaab(_kitaab);
    _kitaabHadiths = state.hadithsOfKitaab(_kitaab);
    _directHadiths = state.directHadithsOfKitaab(_kitaab);

    const QString content = _kitaab.content.value_or(QString());
    // Content of nothing but white space counts as no introduction and gets no item.
    const bool hasIntroduction = !QStringView(content).trimmed().isEmpty();
    QString introductionHtml =
        hasIntroduction
            ? BoundedHtml::shown(content,
                                 [](const QString &text) { return arabicParagraphs(t(text)); })
            : QString();

    // Decided before this drawing lays out its baabs, with the baab of an earlier one.
    const bool directBoxShown =
        !_directHadiths.isEmpty() && _chapter.has_value() && _chapter->has_value();
    QString directLabelText = directBoxShown ? directLabel(_directHadiths) : QString();
    // _chapter is an optional inside an optional, and the box needs both filled. The baab is
    // copied because _chapter may be changed further down in this same drawing.
    if (directBoxShown)
        _directBaab = **_chapter;

    QList<Entry> entries;
    entries.reserve(_baabs.size() + 1);
    // An introduction without baabs gets one empty entry, and _chapter is set to an empty inner
    // value, so the next drawing shows no direct box unless a baab is found before then.
    if (_baabs.isEmpty() && hasIntroduction) {
        entries.append(Entry{std::nullopt, {}, {}, {}, 0});
        _chapter = std::optional<KalvoraBaabModel>();
    }
    // The titles do not change with the search: they are made once per title and script.
    const QString script = t(QStringLiteral("bob"));
    if (script != _titlesScript) {
        _arabicTitles.clear();
        _uzbekTitles.clear();
        _titlesScript = script;
    }
    for (int i = 0; i < int(_baabs.size()); ++i) {
        const KalvoraBaabModel &baab = _baabs[i];
        Entry entry;
        entry.baab = baab;
        entry.position = i;
        const QString arTitle = baab.arTitle.value_or(QString());
        auto arabic = _arabicTitles.constFind(arTitle);
        if (arabic == _arabicTitles.constEnd())
            arabic = _arabicTitles.insert(arTitle, arabicTitleHtml(arTitle));
        entry.arabicHtml = *arabic;
        // Made at each drawing, unlike the titles, because it depends on the hadiths the state
        // returns for this baab.
        entry.countLine = countLine(baab, state.hadithsOfBaab(baab, _kitaab));
        const QString uzTitle = baab.uzTitlePlain.value_or(QString());
        auto uzbek = _uzbekTitles.constFind(uzTitle);
        if (uzbek == _uzbekTitles.constEnd())
            uzbek =
                _uzbekTitles.insert(uzTitle, BoundedHtml::shown(uzTitle, [](const QString &text) {
                                        return t(StringExtensions::removeBob(text));
                                    }));
        entry.uzbekHtml = *uzbek;
        entries.append(std::move(entry));
        // Overwritten on each pass, so after the loop it holds the kitaab's last baab. The next
        // drawing's box test and openDirectHadiths read it.
        _chapter = std::optional<KalvoraBaabModel>(baab);
    }

    // A drawing that shows what is already shown (the edit's own redraw before the filter runs,
    // a filter that leaves this kitaab as it was) keeps every laid-out entry.
    const auto sameEntry = [](const Entry &a, const Entry &b) {
        return a.baab == b.baab && a.position == b.position && a.countLine == b.countLine &&
               a.arabicHtml == b.arabicHtml && a.uzbekHtml == b.uzbekHtml;
    };
    // _drawn keeps a first drawing from passing as unchanged, and std::equal with both ends given
    // is false when the number of entries differs.
    const bool unchanged =
        !kitaabChanged && _drawn && introductionHtml == _introductionHtml &&
        directBoxShown == _directBoxShown && directLabelText == _directLabel &&
        std::equal(entries.begin(), entries.end(), _entries.begin(), _entries.end(), sameEntry);
    _introductionHtml = std::move(introductionHtml);
    _directBoxShown = directBoxShown;
    _directLabel = std::move(directLabelText);
    _entries = std::move(entries);
    // Done after the loop, which uses iterators into these maps. The entries hold their own
    // strings and lose nothing.
    if (_arabicTitles.size() > 20000 || _uzbekTitles.size() > 20000) {
        _arabicTitles.clear();
        _uzbekTitles.clear();
    }
    if (unchanged) {
        // Item numbers and blocks still fit, so a repaint is enough. The highlight and hadith
        // lists were stored above, so a page opened from here gets the new ones all the same.
        viewport()->update();
        return;
    }
    _drawn = true;
    // Must come before the list reloads: it asks count() and indexes _entryBlocks, which would
    // still describe the old entries.
    _items->rebuild();
    if (kitaabChanged)
        reset();
    else
        reload();
}

QRect BabView::entryRect(int i) {
    // An entry that does not exist gives an empty rectangle.
    if (i < 0 || i >= int(_entries.size()))
        return {};
    return itemRect(_items->entryItem(i));
}

QRect BabView::directBoxRect() {
    if (_items->directItem() < 0)
        return {};
    QRect box = itemRect(_items->directItem());
    // Cuts off the gap below the box, which itemRect includes.
    box.setHeight(du::hi(56));
    return box;
}

void BabView::openEntry(int i) {
    // Covers a bad index as well as the entry without a baab, which has no page to open.
    if (i < 0 || i >= int(_entries.size()) || !_entries[i].baab)
        return;
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator)
        return;
    // Passes the whole kitaab, all its baabs and hadiths, with the entry's position in _baabs to
    // tell which was chosen.
    navigator->push(new HadithViewOverlay(_baabs, _kitaab, _kitaabHadiths, _highlight, _volumeId,
                                          _entries[i].position),
                    Navigator::Transition::slide);
}

void BabView::openDirectHadiths() {
    if (!_directBoxShown)
        return;
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator)
        return;
    // The current baab when there is one; otherwise the one that let the box appear.
    const KalvoraBaabModel baab =
        (_chapter && *_chapter) ? **_chapter : _directBaab.value_or(KalvoraBaabModel());
    // Only the direct hadiths are passed here, not the whole kitaab's as in openEntry.
    navigator->push(new HadithView(baab, _kitaab, _directHadiths, _highlight, _volumeId),
                    Navigator::Transition::slide);
}
