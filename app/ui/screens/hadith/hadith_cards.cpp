/*
 * Builds, measures, paints and hit-tests the items of a lazily laid-out column: an optional
 * preface, then the cards or a single message in their place. Text comes in through setContent,
 * and cardStep turns it into documents one piece per call, driven by prepareStep ahead of need or
 * run to the end by measure. Painting only reads those documents, so an item has to be measured
 * before it is painted. Button rectangles are worked out afresh from the card's size for both
 * painting and tapping, which keeps the two in agreement. Heights found by measuring feed the
 * densities from which unmeasured cards are estimated.
 */
#include "ui/screens/hadith/hadith_cards.h"

#include "ui/widgets/accessibility.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "data/models/bookmark_model.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/svg_icon.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/highlight.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/slider_value.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kEmptyRed(0xDD, 0x4B, 0x4B);
const QString kBookmarkAsset = QStringLiteral("assets/svg/icon_bookmark.svg");
const QString kNoteAsset = QStringLiteral("assets/svg/edit.svg");

// Null when there is no current registry or it holds no slider; the two size getters below then
// fall back to fixed sizes.
SliderValue *sliderValue() {
    BlocRegistry *registry = BlocRegistry::current();
    return registry ? registry->get<SliderValue>() : nullptr;
}

double arabicSize() {
    const SliderValue *slider = sliderValue();
    return slider ? slider->value() : 5.0;
}

double uzbekSize() {
    const SliderValue *slider = sliderValue();
    return slider ? slider->uzValue() : 3.0;
}

// Without a cubit the script counts as Latin, so cards can be laid out before any language state
// exists.
bool latinScript() {
    BlocRegistry *registry = BlocRegistry::current();
    const LanguageCubit *cubit = registry ? registry->get<LanguageCubit>() : nullptr;
    return !cubit || cubit->state() == Transliteration::latin;
}

QFont labelFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}

// The Arabic rules: right to left, "MeQuran" at 7 x size with three times that as line height,
// the digits in "Poppins" at 5 x size.
QString arabicStyleSheet(double size) {
    // The line height is three times the body size: a body of 35 px gives 105 px. Because Qt does
    // not apply it from here for a whole document, cardStep passes the same 3 x body to
    // applyRightToLeft; change both together.
    const int body = SliderValue::bodyPixels(size);
    return QStringLiteral("body { direction: rtl; font-family: MeQuran; font-size: %1px; "
                          "line-height: %2px; }\n"
                          ".numbers { font-family: Poppins; font-size: %3px; font-weight: 600; }")
        .arg(body)
        .arg(3 * body)
        .arg(SliderValue::digitPixels(size));
}

QString uzbekStyleSheet(double size) {
    return QStringLiteral("body { font-family: Poppins; font-size: %1px; }")
        .arg(SliderValue::bodyPixels(size));
}

// Paragraphs take the Arabic font and size, while text outside them falls under the body rule at
// the Uzbek size. Both sizes sit in one sheet, so a change of either rebuilds the whole preface.
QString prefaceStyleSheet(double arabic, double uzbek) {
    const int body = SliderValue::bodyPixels(arabic);
    return QStringLiteral("p { direction: rtl; font-family: MeQuran; font-size: %1px; "
                          "line-height: %2px; }\n"
                          "body { font-family: Poppins; font-size: %3px; }")
        .arg(body)
        .arg(3 * body)
        .arg(SliderValue::bodyPixels(uzbek));
}

// Qt reads "line-height" only per block: give every right-to-left block the minimum line height
// of its rule, and the right-to-left layout Qt's "direction" does not set on its own.
void applyRightToLeft(QTextDocument *document, int lineHeight, bool everyBlock) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Starts from the block's own format, because setBlockFormat replaces the whole format: a
        // fresh one would drop the margins and alignment that came from the HTML.
        QTextBlockFormat format = block.blockFormat();
        // With everyBlock false, as for the preface, only blocks already marked right to left are
        // touched, and left-to-right text in the same document keeps its layout.
        const bool rtl = everyBlock || format.layoutDirection() == Qt::RightToLeft;
        if (!rtl)
            continue;
        format.setLayoutDirection(Qt::RightToLeft);
        // A minimum and not a fixed height, so a line holding something taller can still grow
        // instead of being cut.
        format.setLineHeight(lineHeight, QTextBlockFormat::MinimumHeight);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

// Fills document with html, laying nothing out: the text is shaped once, when the document is
// laid out for its width (layOutDocument), not again after every change made while it is built.
void buildDocument(QTextDocument *document, const QFont &font, const QString &styleSheet,
                   const QString &html) {
    document->setLayoutEnabled(false);
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    // The font and the style sheet must be set before setHtml: a default style sheet has no effect
    // on content that is already in the document.
    document->setDefaultStyleSheet(styleSheet);
    document->setHtml(html);
}

void layOutDocument(QTextDocument *document, double width) {
    keepShapedText(*document);
    // Qt takes a negative text width as "do not wrap", so the width is held at 1 or more.
    document->setTextWidth(std::max(1.0, width));
    document->setLayoutEnabled(true);
    document->size(); // the whole text now, not a part of it later
}

void drawDocument(QPainter &painter, QTextDocument *document, QPointF at, const QColor &color,
                  const QRectF &clip) {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    // The painter is moved to the document's origin below, so the clip has to be in document
    // coordinates too: a clip starting at y 500 for a document drawn at y 420 starts at 80 inside
    // it. The layout can then skip blocks outside the clip.
    context.clip = clip.translated(-at);
    painter.save();
    painter.translate(at);
    // Intersecting keeps whatever clip the caller has already set on the painter.
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

HadithCards::Metrics HadithCards::Metrics::current() {
    // These values fill the struct by position, so their order must follow the member order in the
    // header. The button height and icon side have floors of 24 and 16 px: a scaled button height
    // of 20 still gives 24, which keeps the buttons usable at small scales.
    return {du::w(24),
            du::h(16),
            du::h(16),
            du::r(24),
            du::r(16),
            du::h(16),
            std::max(24.0, du::h(36)),
            std::max(16.0, du::r(22)),
            du::w(8),
            du::h(80)};
}

// One of a card's texts and what it was made for: built for a text size (and script), laid
// out for a width. A new width only wraps the text again; a new size or script builds it anew.
struct HadithCards::Text {
    std::unique_ptr<QTextDocument> document;
    double size = 0; // 0: not built
    // Set for the Uzbek text alone; the Arabic text does not depend on the script and survives a
    // change of it.
    bool latin = false;
    double width = -1; // -1: not laid out since it was built
};

// The content of one card together with the documents made from it. The preface uses the same type
// but fills only source, the arabic document and the width and size fields below.
struct HadithCards::Card {
    HadithModel hadith;
    // Cards: the Arabic HTML as shown. Preface: the preface HTML.
    QString source;
    // The Uzbek text as stored, within the bounds of what is laid out.
    BoundedHtml::Bounded uzbekSource;
    // The converted and highlighted text, kept for the script named in uzbekLatin. While that
    // optional is empty it equals neither true nor false, so the first request always converts.
    QString uzbekHtml;
    std::optional<bool> uzbekLatin;
    Text arabic;
    Text uzbek;
    // The note as plain text (never markup), laid out with the card.
    std::unique_ptr<QTextDocument> note;
    // The text the note document was made from, compared in measure to notice an edited note.
    QString noteText;
    // What the card was last measured for: text width, sizes, script.
    double width = -1;
    // These record the last measure, not the state of the documents, which cardStep may already
    // have brought further through the background pass.
    double arabicSize = 0;
    double uzbekSize = 0;
    bool latin = false;
};

// A running mean whose weight stops growing at 50. The first sample replaces the initial 0; a
// value of 1.0 from one sample followed by 0.8 gives 0.9. From 50 samples on, a new one counts for
// 1/51, so the estimate keeps following changes in size or width.
void HadithCards::Density::learn(double sample) {
    value = (value * samples + sample) / (samples + 1);
    samples = std::min(50.0, samples + 1);
}

// Defined here because the unique_ptr members need the complete Card type in order to destroy it,
// and the header only declares it.
HadithCards::HadithCards() = default;
HadithCards::~HadithCards() = default;

// Replaces the preface and all cards, so document pointers handed out earlier become invalid. The
// callbacks, the editor card and the learnt densities stay as they were.
void HadithCards::setContent(QString prefaceHtml, QList<HadithModel> hadiths,
                             std::optional<QString> highlight) {
    _highlight = std::move(highlight);
    _preface.reset();
    if (!prefaceHtml.isEmpty()) {
        _preface = std::make_unique<Card>();
        _preface->source = std::move(prefaceHtml);
    }
    _cards.clear();
    _cards.reserve(size_t(hadiths.size()));
    for (HadithModel &hadith : hadiths) {
        auto card = std::make_unique<Card>();
        card->source = StringExtensions::arabicCardText(BoundedHtml::shown(hadith.arContent));
        card->uzbekSource = BoundedHtml::bound(hadith.uzContent);
        // Moved only after both of its texts have been read by the two lines above.
        card->hadith = std::move(hadith);
        _cards.push_back(std::move(card));
    }
}

void HadithCards::setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked) {
    _isBookmarked = std::move(isBookmarked);
}

void HadithCards::setOnBookmarkTapped(std::function<void(int)> onTapped) {
    _onBookmarkTapped = std::move(onTapped);
}

void HadithCards::setNoteSource(std::function<QString(const HadithModel &)> noteOf) {
    _noteOf = std::move(noteOf);
}

void HadithCards::setOnNoteTapped(std::function<void(int)> onTapped) {
    _onNoteTapped = std::move(onTapped);
}

// Only stores the values; the item's height follows when the item is measured again.
void HadithCards::setEditorCard(int card, double editorHeight) {
    _editorCard = card;
    _editorHeight = editorHeight;
}

const HadithModel &HadithCards::hadith(int card) const {
    // The card must be a valid index. A negative one becomes a huge size_t, and at() then throws
    // instead of reading outside the vector.
    return _cards.at(size_t(card))->hadith;
}

QTextDocument *HadithCards::noteDocument(int card) const {
    return _cards.at(size_t(card))->note.get();
}

QString HadithCards::noteLabel() const {
    return t(QStringLiteral("Izoh"));
}

// Undoes what measure adds for the editor: an item 400 high with a gap of 16 and an editor of 120
// has a card box of 264. Button geometry must use this box, or the buttons would slide down into
// the editor.
QSizeF HadithCards::cardBoxSize(int card, QSizeF itemSize) const {
    if (card != _editorCard)
        return itemSize;
    const Metrics m = Metrics::current();
    return QSizeF(itemSize.width(), std::max(0.0, itemSize.height() - m.textGap - _editorHeight));
}

QRectF HadithCards::editorRect(int card, QSizeF itemSize) const {
    if (card != _editorCard)
        return {};
    // Anchored to the item's bottom edge, which leaves the text gap free between the card and the
    // editor.
    return QRectF(0, itemSize.height() - _editorHeight, itemSize.width(), _editorHeight);
}

void HadithCards::setCardDecoration(std::function<void(QPainter &, int, const QRectF &)> decorate) {
    _decorate = std::move(decorate);
}

// Never 0, since the message takes one item when there are no cards. A preface with three cards
// makes 4 items, a preface with none makes 2.
int HadithCards::count() const {
    return (_preface ? 1 : 0) + (_cards.empty() ? 1 : int(_cards.size()));
}

// With a preface, item 0 gives -1 and item 1 gives card 0. Both the preface and the message yield
// -1, so callers tell them apart by testing for a preface at item 0.
int HadithCards::cardOfItem(int item) const {
    const int card = item - (_preface ? 1 : 0);
    return card >= 0 && card < int(_cards.size()) ? card : -1;
}

QString HadithCards::emptyMessage() const {
    return _cards.empty() ? t(QStringLiteral("Ushbu bobda hadis keltirilmagan.")) : QString();
}

// Converts on the first request and after a change of script, and otherwise returns the kept text.
// Highlighting works on the converted text and is handed the same conversion, so both sides can be
// compared in one script.
QString HadithCards::uzbekHtml(int index) {
    Card &card = *_cards.at(size_t(index));
    const bool latin = latinScript();
    if (card.uzbekLatin != latin) {
        const auto convert = [](const QString &text) { return t(text); };
        card.uzbekHtml = t(Highlight::highlightHtml(t(card.uzbekSource.html), _highlight, convert));
        // Appended after highlighting, so the notice is not itself searched for the highlighted
        // term.
        if (card.uzbekSource.shortened)
            card.uzbekHtml += BoundedHtml::noticeHtml();
        card.uzbekLatin = latin;
    }
    return card.uzbekHtml;
}

// Reads the stored texts and not the documents, so it also works for a card that has not been
// measured.
LazyItemDelegate::AccessibleItem HadithCards::accessibleItem(int index) {
    if (_preface && index == 0)
        return {t(a11y::plainText(_preface->source)), {}, {}};
    const int card = cardOfItem(index);
    if (card < 0)
        return {emptyMessage(), {}, {}};
    const HadithModel &hadith = _cards[size_t(card)]->hadith;
    AccessibleItem item;
    item.name = t(QStringLiteral("%1-hadis")).arg(hadith.hadisNr) + QStringLiteral(". ") +
                a11y::plainText(uzbekHtml(card));
    item.description = a11y::plainText(_cards[size_t(card)]->source);
    // The reader's note is heard after the texts, as written.
    if (const QString note = _noteOf ? _noteOf(hadith) : QString(); !note.isEmpty())
        item.description += QStringLiteral(". ") + noteLabel() + QStringLiteral(": ") + note;
    // The callback is tested first because calling an empty std::function throws; without one, no
    // card counts as bookmarked.
    item.checked = _isBookmarked && _isBookmarked(hadith);
    return item;
}

// The wording depends on the bookmark state, and bookmarkButton sizes itself by it, so toggling a
// bookmark also changes the button's width and the note button's place.
QString HadithCards::bookmarkLabel(int index) const {
    const bool bookmarked = _isBookmarked && _isBookmarked(_cards.at(size_t(index))->hadith);
    return bookmarked ? t(QStringLiteral("Saqlangan")) : t(QStringLiteral("Saqlash"));
}

QTextDocument *HadithCards::arabicDocument(int card) const {
    return _cards.at(size_t(card))->arabic.document.get();
}

QTextDocument *HadithCards::uzbekDocument(int card) const {
    return _cards.at(size_t(card))->uzbek.document.get();
}

QTextDocument *HadithCards::prefaceDocument() const {
    // The preface's one document is kept in the arabic slot, although it also holds the text in
    // the Uzbek size.
    return _preface ? _preface->arabic.document.get() : nullptr;
}

// Gives a height without laying anything out, so it is cheap enough for items far from view. Notes
// and the editor are left out here; measure adds them.
double HadithCards::estimateHeight(int item, double width) const {
    const Metrics m = Metrics::current();
    const int card = cardOfItem(item);
    if (_preface && item == 0)
        return 2 * m.padding + 3 * SliderValue::bodyPixels(arabicSize());
    // Three body sizes is the height of one Arabic line.
    if (card < 0)
        return m.emptyHeight;
    const Card &c = *_cards[size_t(card)];
    const double textWidth = std::max(1.0, width - 2 * m.padding);
    const double arPx = SliderValue::bodyPixels(arabicSize());
    const double uzPx = SliderValue::bodyPixels(uzbekSize());
    // Before anything is measured: glyphs about a third (Arabic) or half (Uzbek) of the font
    // size wide, lines three times (Arabic) or one and a half times (Uzbek) as high.
    const double arDensity = _arabicDensity.samples > 0 ? _arabicDensity.value : 1.0;
    const double uzDensity = _uzbekDensity.samples > 0 ? _uzbekDensity.value : 0.8;
    // Characters x density x pixel size squared / width, but at least one line. With 200
    // characters at 35 px, density 1.0 and a width of 700, this is 200 x 1225 / 700 = 350 px,
    // against a minimum of 105.
    const double arHeight =
        std::max(3 * arPx, arDensity * double(c.source.size()) * arPx * arPx / textWidth);
    const double uzHeight = std::max(1.5 * uzPx, uzDensity * double(c.uzbekSource.html.size()) *
                                                     uzPx * uzPx / textWidth);
    return 2 * m.padding + arHeight + m.textGap + uzHeight + m.textGap + m.buttonHeight;
}

// Takes one snapshot of everything a layout depends on, so that the pieces of a card are compared
// with the same values. The text width is held at 50 or more for very narrow lists.
HadithCards::Settings HadithCards::currentSettings(double width) {
    const Metrics m = Metrics::current();
    return {std::max(50.0, width - 2 * m.padding), arabicSize(), uzbekSize(), latinScript()};
}

// Checks the four pieces in order and does the first that is out of date. A new card takes four
// calls that return true and a fifth that returns false; a new width takes two true calls, one per
// text; a new script also takes two, building and wrapping the Uzbek text alone.
bool HadithCards::cardStep(int card, const Settings &s) {
    Card &c = *_cards[size_t(card)];
    if (!c.arabic.document || c.arabic.size != s.arabic) {
        // A rebuild refills the existing document, so pointers from arabicDocument stay valid
        // until setContent.
        if (!c.arabic.document)
            c.arabic.document = std::make_unique<ContentDocument>();
        buildDocument(c.arabic.document.get(), fonts::arabicFont(SliderValue::bodyPixels(s.arabic)),
                      arabicStyleSheet(s.arabic), c.source);
        applyRightToLeft(c.arabic.document.get(), 3 * SliderValue::bodyPixels(s.arabic), true);
        c.arabic.size = s.arabic;
        // Marks the rebuilt text as not wrapped, which makes the next call lay it out even though
        // the width is the same.
        c.arabic.width = -1;
        return true;
    }
    if (c.arabic.width != s.width) {
        layOutDocument(c.arabic.document.get(), s.width);
        c.arabic.width = s.width;
        return true;
    }
    if (!c.uzbek.document || c.uzbek.size != s.uzbek || c.uzbek.latin != s.latin) {
        if (!c.uzbek.document)
            c.uzbek.document = std::make_unique<ContentDocument>();
        buildDocument(c.uzbek.document.get(),
                      fonts::interfaceFont(SliderValue::bodyPixels(s.uzbek)),
                      uzbekStyleSheet(s.uzbek), uzbekHtml(card));
        c.uzbek.size = s.uzbek;
        c.uzbek.latin = s.latin;
        c.uzbek.width = -1;
        return true;
    }
    if (c.uzbek.width != s.width) {
        layOutDocument(c.uzbek.document.get(), s.width);
        c.uzbek.width = s.width;
        return true;
    }
    return false;
}

bool HadithCards::prepareStep(int item, double width) {
    const int card = cardOfItem(item);
    // The preface and the message are laid out in one go by measure().
    return card >= 0 && cardStep(card, currentSettings(width));
}

// Brings the item's documents up to date and returns its exact height. Repeated calls with
// unchanged settings reuse the documents.
double HadithCards::measure(int item, double width) {
    const Metrics m = Metrics::current();
    const Settings s = currentSettings(width);
    const double textWidth = s.width;
    const double ar = s.arabic;
    const double uz = s.uzbek;
    const int card = cardOfItem(item);
    if (_preface && item == 0) {
        Card &preface = *_preface;
        // The preface is rebuilt whole when the width or either size differs. The script is not
        // compared, because its source goes in unconverted.
        if (!preface.arabic.document || preface.width != textWidth || preface.arabicSize != ar ||
            preface.uzbekSize != uz) {
            if (!preface.arabic.document)
                preface.arabic.document = std::make_unique<ContentDocument>();
            QTextDocument *document = preface.arabic.document.get();
            buildDocument(document, fonts::interfaceFont(SliderValue::bodyPixels(uz)),
                          prefaceStyleSheet(ar, uz), preface.source);
            applyRightToLeft(document, 3 * SliderValue::bodyPixels(ar), false);
            layOutDocument(document, textWidth);
            preface.width = textWidth;
            preface.arabicSize = ar;
            preface.uzbekSize = uz;
        }
        return 2 * m.padding + preface.arabic.document->size().height();
    }
    if (card < 0)
        return m.emptyHeight;

    // Whatever the background pass has not prepared yet, or prepared for other settings.
    while (cardStep(card, s)) {
    }
    Card &c = *_cards[size_t(card)];
    // Compared with the last measure, since the documents may already be current thanks to
    // prepareStep. A card thus teaches the densities once per combination of settings, and not on
    // each repeated measure.
    const bool fresh =
        c.width != textWidth || c.arabicSize != ar || c.uzbekSize != uz || c.latin != s.latin;
    c.width = textWidth;
    c.arabicSize = ar;
    c.uzbekSize = uz;
    c.latin = s.latin;
    const double arHeight = c.arabic.document->size().height();
    const double uzHeight = c.uzbek.document->size().height();
    // Asked on every measure, so a changed note is picked up even when the settings are the same.
    const QString note = _noteOf ? _noteOf(c.hadith) : QString();
    if (note.isEmpty()) {
        c.note.reset();
    } else {
        if (!c.note || c.noteText != note || fresh) {
            c.note = std::make_unique<ContentDocument>();
            c.note->setUndoRedoEnabled(false);
            c.note->setDocumentMargin(0);
            // Notes are set at 0.8 of the Uzbek size: 20 px text has a 16 px note.
            c.note->setDefaultFont(fonts::interfaceFont(SliderValue::bodyPixels(uz) * 0.8));
            c.note->setPlainText(note);
            c.noteText = note;
        }
        c.note->setTextWidth(textWidth);
    }
    const double noteHeight = c.note ? m.textGap + c.note->size().height() : 0.0;
    const double editorHeight = card == _editorCard ? m.textGap + _editorHeight : 0.0;

    if (fresh) {
        // Learn how tall text runs per character, for the estimates of cards not laid out yet.
        const double arPx = SliderValue::bodyPixels(ar);
        const double uzPx = SliderValue::bodyPixels(uz);
        // The estimate's formula solved for density: 350 px at a width of 700 for 200 characters
        // of 35 px gives 245000 / 245000 = 1.0. An empty text counts as one character to avoid
        // dividing by zero.
        _arabicDensity.learn(arHeight * textWidth /
                             (double(std::max<qsizetype>(1, c.source.size())) * arPx * arPx));
        _uzbekDensity.learn(
            uzHeight * textWidth /
            (double(std::max<qsizetype>(1, c.uzbekSource.html.size())) * uzPx * uzPx));
    }
    // Must add up the same parts and gaps that paint steps through. With padding 24, texts of 210
    // and 90, gaps of 16, a button of 36 and neither note nor editor: 48 + 210 + 16 + 90 + 16 + 36
    // = 416.
    return 2 * m.padding + arHeight + m.textGap + uzHeight + noteHeight + m.textGap +
           m.buttonHeight + editorHeight;
}

// Built leftwards from the padded right edge. In a card 600 wide with padding 24, an icon of 22, a
// gap of 8 and a label of 80, the button is 110 wide and starts at 466. The size must be that of
// the card box, not of the whole item.
QRectF HadithCards::bookmarkButton(int card, QSizeF cardSize) const {
    const Metrics m = Metrics::current();
    const QFontMetricsF metrics(labelFont());
    const double labelWidth = metrics.horizontalAdvance(bookmarkLabel(card));
    const double width = m.iconSide + m.iconGap + labelWidth;
    return QRectF(cardSize.width() - m.padding - width,
                  cardSize.height() - m.padding - m.buttonHeight, width, m.buttonHeight);
}

// Placed from the bookmark button's left edge with two side margins between them, so it moves when
// the bookmark label changes length.
QRectF HadithCards::noteButton(int card, QSizeF cardSize) const {
    const Metrics m = Metrics::current();
    const QRectF bookmark = bookmarkButton(card, cardSize);
    const double width =
        m.iconSide + m.iconGap + QFontMetricsF(labelFont()).horizontalAdvance(noteLabel());
    return QRectF(bookmark.left() - 2 * m.sideMargin - width, bookmark.top(), width,
                  bookmark.height());
}

// The position is relative to the item. Testing against the card box keeps the editor's area under
// the card from counting as a button.
bool HadithCards::isTapTarget(int item, QPointF pos, QSizeF size) const {
    const int card = cardOfItem(item);
    if (card < 0)
        return false;
    const QSizeF box = cardBoxSize(card, size);
    return bookmarkButton(card, box).contains(pos) ||
           (_onNoteTapped && noteButton(card, box).contains(pos));
}

void HadithCards::tapped(int item, QPointF pos, QSizeF size) {
    const int card = cardOfItem(item);
    if (card < 0)
        return;
    const QSizeF box = cardBoxSize(card, size);
    // Uses the same rectangles as isTapTarget and paint, so a tap acts on the button drawn at that
    // spot.
    if (_onNoteTapped && noteButton(card, box).contains(pos))
        _onNoteTapped(card);
    else if (bookmarkButton(card, box).contains(pos) && _onBookmarkTapped)
        _onBookmarkTapped(card);
}

void HadithCards::paint(QPainter &painter, int item, const QRectF &itemRect, const QRectF &clip) {
    const AppTheme &theme = myTheme().theme();
    const Metrics m = Metrics::current();
    const QColor textColor = theme.text.titleMedium.color;
    const int card = cardOfItem(item);
    const QRectF box(itemRect.topLeft(),
                     card >= 0 ? cardBoxSize(card, itemRect.size()) : itemRect.size());
    // What is neither a card nor the preface is the message, which has no document and no
    // background.
    if (card < 0 && !(_preface && item == 0)) {
        painter.setFont(labelFont());
        painter.setPen(kEmptyRed);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, emptyMessage());
        return;
    }
    QPainterPath path;
    path.addRoundedRect(box, m.radius, m.radius);
    painter.fillPath(path, theme.scaffoldBackground);
    const QPointF textAt(box.left() + m.padding, box.top() + m.padding);
    if (card < 0) {
        drawDocument(painter, _preface->arabic.document.get(), textAt, textColor, clip);
        return;
    }
    Card &c = *_cards[size_t(card)];
    drawDocument(painter, c.arabic.document.get(), textAt, textColor, clip);
    // Each text starts below the laid-out height of the one before plus the text gap, as summed in
    // measure.
    const double uzTop = textAt.y() + c.arabic.document->size().height() + m.textGap;
    drawDocument(painter, c.uzbek.document.get(), QPointF(textAt.x(), uzTop), textColor, clip);
    if (c.note) {
        const double noteTop = uzTop + c.uzbek.document->size().height() + m.textGap;
        drawDocument(painter, c.note.get(), QPointF(textAt.x(), noteTop),
                     theme.text.headlineSmall.color, clip);
    }

    // Icons are rendered for the device's pixel ratio and kept until that or their side changes,
    // for instance when the window moves to another screen. The kept side starts at 0, so the
    // first card painted renders them.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int iconSide = int(std::lround(m.iconSide));
    if (iconSide != _iconSide || dpr != _iconRatio) {
        const QSize size(iconSide, iconSide);
        _bookmarkIcon = SvgIcon::render(kBookmarkAsset, size, std::nullopt, dpr);
        _bookmarkedIcon = SvgIcon::render(kBookmarkAsset, size, kAccentOrange, dpr);
        _noteIcon = SvgIcon::render(kNoteAsset, size, std::nullopt, dpr);
        _iconSide = iconSide;
        _iconRatio = dpr;
    }
    const bool bookmarked = _isBookmarked && _isBookmarked(c.hadith);
    // The rectangle comes relative to the card and is shifted to where the card is being painted.
    const QRectF button = bookmarkButton(card, box.size()).translated(box.topLeft());
    const QRectF icon(button.left(), button.center().y() - m.iconSide / 2, m.iconSide, m.iconSide);
    painter.drawPixmap(icon.topLeft(), bookmarked ? _bookmarkedIcon : _bookmarkIcon);
    painter.setFont(labelFont());
    painter.setPen(bookmarked ? kAccentOrange : theme.text.headlineSmall.color);
    painter.drawText(QRectF(icon.right() + m.iconGap, button.top(),
                            button.right() - icon.right() - m.iconGap, button.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, bookmarkLabel(card));
    // Drawn only when a tap handler is set, the same condition under which the button can be hit.
    if (_onNoteTapped) {
        const QRectF note = noteButton(card, box.size()).translated(box.topLeft());
        const QRectF noteIcon(note.left(), note.center().y() - m.iconSide / 2, m.iconSide,
                              m.iconSide);
        painter.drawPixmap(noteIcon.topLeft(), _noteIcon);
        // Orange follows the note as last measured, not a fresh question to the note source.
        painter.setPen(c.note ? kAccentOrange : theme.text.headlineSmall.color);
        painter.drawText(QRectF(noteIcon.right() + m.iconGap, note.top(),
                                note.right() - noteIcon.right() - m.iconGap, note.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, noteLabel());
    }
    // Runs last to lie over the content, and gets the card's box without the editor beneath it.
    if (_decorate)
        _decorate(painter, card, box);
}
