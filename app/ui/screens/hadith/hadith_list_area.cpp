#include "ui/screens/hadith/hadith_list_area.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "data/models/bookmark_model.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/svg_icon.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/highlight.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"
#include "utils/slider_value.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

const QColor kEmptyRed(0xDD, 0x4B, 0x4B);
const QString kBookmarkAsset = QStringLiteral("assets/svg/icon_bookmark.svg");
// How long one turn of the background measuring may take.
constexpr qint64 kMeasureBudgetNs = 2'000'000;

// Lengths of the column, in design units turned into pixels.
struct Metrics {
    double sideMargin = du::w(24);
    double topMargin = du::h(16);
    double itemGap = du::h(16);
    double padding = du::r(24);
    double radius = du::r(16);
    double textGap = du::h(16);
    double buttonHeight = std::max(24.0, du::h(36));
    double iconSide = std::max(16.0, du::r(22));
    double iconGap = du::w(8);
    double emptyHeight = du::h(80);
};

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

bool latinScript() {
    BlocRegistry *registry = BlocRegistry::current();
    const LanguageCubit *cubit = registry ? registry->get<LanguageCubit>() : nullptr;
    return !cubit || cubit->state() == Transliteration::latin;
}

QFont labelFont() {
    QFont font(QStringLiteral("Poppins"));
    font.setPixelSize(std::max(1, int(std::lround(du::sp(16)))));
    font.setWeight(QFont::Medium);
    return font;
}

// The Arabic rules: right to left, "MeQuran" at 7 x size with three times that as line height,
// the digits in "Poppins" at 5 x size.
QString arabicStyleSheet(double size) {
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

QString prefaceStyleSheet(double arabic, double uzbek) {
    const int body = SliderValue::bodyPixels(arabic);
    return QStringLiteral("p { direction: rtl; font-family: MeQuran; font-size: %1px; "
                          "line-height: %2px; }\n"
                          "body { font-family: Poppins; font-size: %3px; }")
        .arg(body)
        .arg(3 * body)
        .arg(SliderValue::bodyPixels(uzbek));
}

QFont pixelFont(const QString &family, int pixels) {
    QFont font(family);
    font.setPixelSize(std::max(1, pixels));
    return font;
}

// Qt reads "line-height" only per block: give every right-to-left block the minimum line height
// of its rule, and the right-to-left layout Qt's "direction" does not set on its own.
void applyRightToLeft(QTextDocument *document, int lineHeight, bool everyBlock) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const bool rtl = everyBlock || format.layoutDirection() == Qt::RightToLeft;
        if (!rtl)
            continue;
        format.setLayoutDirection(Qt::RightToLeft);
        format.setLineHeight(lineHeight, QTextBlockFormat::MinimumHeight);
        QTextCursor cursor(block);
        cursor.setBlockFormat(format);
    }
}

void prepareDocument(QTextDocument *document, const QFont &font, const QString &styleSheet,
                     const QString &html, int width) {
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(styleSheet);
    document->setHtml(html);
    document->setTextWidth(std::max(1, width));
}

void drawDocument(QPainter &painter, QTextDocument *document, QPointF at, const QColor &color,
                  const QRectF &clip) {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    context.clip = clip.translated(-at);
    painter.save();
    painter.translate(at);
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

struct HadithListArea::Card {
    HadithModel hadith;
    // Cards: the Arabic HTML as shown. Preface: the preface HTML.
    QString source;
    QString uzbekHtml;
    std::optional<bool> uzbekLatin;
    std::unique_ptr<QTextDocument> arabic;
    std::unique_ptr<QTextDocument> uzbek;
    ArabicKey arabicKey;
    UzbekKey uzbekKey;
    PrefaceKey prefaceKey;
};

HadithListArea::HadithListArea(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    _measureTimer.setSingleShot(true);
    _measureTimer.setInterval(0);
    connect(&_measureTimer, &QTimer::timeout, this, &HadithListArea::measureSome);
    if (SliderValue *slider = sliderValue())
        connect(slider, &SliderValue::changed, this, &HadithListArea::settingsChanged);
    onInterfaceTextChanged(this, [this] { settingsChanged(); });
    connect(&myTheme(), &CustomTheme::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this,
            &HadithListArea::settingsChanged);
}

HadithListArea::~HadithListArea() = default;

void HadithListArea::setContent(QString prefaceHtml, QList<HadithModel> hadiths,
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
        card->source = BookmarkModel::arabicCardText(hadith.arContent);
        card->hadith = std::move(hadith);
        _cards.push_back(std::move(card));
    }
    const int count = itemCount();
    _heights.assign(size_t(count), 0);
    _measured.assign(size_t(count), false);
    _unmeasured = count;
    _measureCursor = 0;
    for (int item = 0; item < count; ++item)
        _heights[size_t(item)] = estimateItem(item);
    recomputeOffsets();
    _adjustingScroll = true;
    verticalScrollBar()->setValue(0);
    _adjustingScroll = false;
    updateScrollRange();
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
}

void HadithListArea::setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked) {
    _isBookmarked = std::move(isBookmarked);
    viewport()->update();
}

QString HadithListArea::emptyMessage() const {
    return _cards.empty() ? t(QStringLiteral("Ushbu bobda hadis keltirilmagan.")) : QString();
}

int HadithListArea::itemCount() const {
    return (_preface ? 1 : 0) + (_cards.empty() ? 1 : int(_cards.size()));
}

int HadithListArea::cardOfItem(int item) const {
    const int card = item - (_preface ? 1 : 0);
    return card >= 0 && card < int(_cards.size()) ? card : -1;
}

int HadithListArea::itemOfCard(int card) const {
    return card + (_preface ? 1 : 0);
}

int HadithListArea::textWidth() const {
    // Room for the scroll bar is kept whether it shows or not: its coming and going must not
    // lay every card out again.
    const Metrics m;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int available = contentsRect().width() - bar;
    return std::max(50, int(available - 2 * m.sideMargin - 2 * m.padding));
}

HadithListArea::ArabicKey HadithListArea::arabicKey() const {
    return {textWidth(), arabicSize()};
}

HadithListArea::UzbekKey HadithListArea::uzbekKey() const {
    return {textWidth(), uzbekSize(), latinScript()};
}

HadithListArea::PrefaceKey HadithListArea::prefaceKey() const {
    return {textWidth(), arabicSize(), uzbekSize()};
}

QString HadithListArea::uzbekHtml(int index) {
    Card &card = *_cards.at(size_t(index));
    const bool latin = latinScript();
    if (card.uzbekLatin != latin) {
        const auto convert = [](const QString &text) { return t(text); };
        card.uzbekHtml =
            t(Highlight::highlightHtml(t(card.hadith.uzContent), _highlight, convert));
        card.uzbekLatin = latin;
    }
    return card.uzbekHtml;
}

void HadithListArea::layOutItem(int item) {
    const Metrics m;
    double height = 0;
    const int card = cardOfItem(item);
    if (_preface && item == 0) {
        Card &preface = *_preface;
        const PrefaceKey key = prefaceKey();
        if (!preface.arabic || !(preface.prefaceKey == key)) {
            if (!preface.arabic)
                preface.arabic = std::make_unique<ContentDocument>();
            prepareDocument(preface.arabic.get(),
                            pixelFont(QStringLiteral("Poppins"), SliderValue::bodyPixels(key.uzbek)),
                            prefaceStyleSheet(key.arabic, key.uzbek), preface.source, key.width);
            applyRightToLeft(preface.arabic.get(), 3 * SliderValue::bodyPixels(key.arabic), false);
            preface.prefaceKey = key;
        }
        height = 2 * m.padding + preface.arabic->size().height();
    } else if (card < 0) {
        height = m.emptyHeight;
    } else {
        Card &c = *_cards[size_t(card)];
        const ArabicKey arKey = arabicKey();
        if (!c.arabic || !(c.arabicKey == arKey)) {
            const bool sameSize = c.arabic && c.arabicKey.size == arKey.size;
            if (sameSize) {
                c.arabic->setTextWidth(arKey.width);
            } else {
                if (!c.arabic)
                    c.arabic = std::make_unique<ContentDocument>();
                prepareDocument(c.arabic.get(),
                                pixelFont(QStringLiteral("MeQuran"),
                                          SliderValue::bodyPixels(arKey.size)),
                                arabicStyleSheet(arKey.size), c.source, arKey.width);
                applyRightToLeft(c.arabic.get(), 3 * SliderValue::bodyPixels(arKey.size), true);
            }
            c.arabicKey = arKey;
        }
        const UzbekKey uzKey = uzbekKey();
        if (!c.uzbek || !(c.uzbekKey == uzKey)) {
            const bool sameText = c.uzbek && c.uzbekKey.size == uzKey.size &&
                                  c.uzbekKey.latin == uzKey.latin;
            if (sameText) {
                c.uzbek->setTextWidth(uzKey.width);
            } else {
                if (!c.uzbek)
                    c.uzbek = std::make_unique<ContentDocument>();
                prepareDocument(c.uzbek.get(),
                                pixelFont(QStringLiteral("Poppins"),
                                          SliderValue::bodyPixels(uzKey.size)),
                                uzbekStyleSheet(uzKey.size), uzbekHtml(card), uzKey.width);
            }
            c.uzbekKey = uzKey;
        }
        const double arHeight = c.arabic->size().height();
        const double uzHeight = c.uzbek->size().height();
        height = 2 * m.padding + arHeight + m.textGap + uzHeight + m.textGap + m.buttonHeight;

        // Learn how tall text runs per character, for the estimates of cards not laid out yet.
        const double arPx = SliderValue::bodyPixels(arKey.size);
        const double uzPx = SliderValue::bodyPixels(uzKey.size);
        const double arDensity = arHeight * arKey.width / (std::max<qsizetype>(1, c.source.size()) * arPx * arPx);
        const double uzDensity = uzHeight * uzKey.width /
                                 (std::max<qsizetype>(1, c.hadith.uzContent.size()) * uzPx * uzPx);
        _arabicDensity = (_arabicDensity * _arabicSamples + arDensity) / (_arabicSamples + 1);
        _uzbekDensity = (_uzbekDensity * _uzbekSamples + uzDensity) / (_uzbekSamples + 1);
        _arabicSamples = std::min(50.0, _arabicSamples + 1);
        _uzbekSamples = std::min(50.0, _uzbekSamples + 1);
    }
    _heights[size_t(item)] = height;
    if (!_measured[size_t(item)]) {
        _measured[size_t(item)] = true;
        --_unmeasured;
    }
}

double HadithListArea::estimateItem(int item) const {
    const Metrics m;
    const int card = cardOfItem(item);
    if (_preface && item == 0)
        return 2 * m.padding + 3 * SliderValue::bodyPixels(arabicSize());
    if (card < 0)
        return m.emptyHeight;
    const Card &c = *_cards[size_t(card)];
    const double width = textWidth();
    const double arPx = SliderValue::bodyPixels(arabicSize());
    const double uzPx = SliderValue::bodyPixels(uzbekSize());
    // Before anything is measured: glyphs about a third (Arabic) or half (Uzbek) of the font
    // size wide, lines three times (Arabic) or one and a half times (Uzbek) as high.
    const double arDensity = _arabicSamples > 0 ? _arabicDensity : 1.0;
    const double uzDensity = _uzbekSamples > 0 ? _uzbekDensity : 0.8;
    const double arHeight = std::max(3 * arPx, arDensity * c.source.size() * arPx * arPx / width);
    const double uzHeight =
        std::max(1.5 * uzPx, uzDensity * c.hadith.uzContent.size() * uzPx * uzPx / width);
    return 2 * m.padding + arHeight + m.textGap + uzHeight + m.textGap + m.buttonHeight;
}

void HadithListArea::recomputeOffsets() {
    const Metrics m;
    const size_t count = _heights.size();
    _offsets.resize(count + 1);
    double y = m.topMargin;
    for (size_t i = 0; i < count; ++i) {
        _offsets[i] = y;
        y += _heights[i] + m.itemGap;
    }
    _offsets[count] = y;
}

int HadithListArea::contentHeight() const {
    return _offsets.empty() ? 0 : int(std::ceil(_offsets.back()));
}

void HadithListArea::updateScrollRange() {
    QScrollBar *bar = verticalScrollBar();
    const bool was = _adjustingScroll;
    _adjustingScroll = true;
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(20, int(du::h(48))));
    _adjustingScroll = was;
}

int HadithListArea::itemAt(double y) const {
    // The last item whose top is at or above y.
    const size_t count = _heights.size();
    if (count == 0)
        return -1;
    const auto end = _offsets.begin() + qsizetype(count);
    const auto it = std::upper_bound(_offsets.begin(), end, y);
    if (it == _offsets.begin())
        return 0;
    return int(it - _offsets.begin()) - 1;
}

HadithListArea::Anchor HadithListArea::anchor() const {
    const double top = verticalScrollBar()->value();
    const int item = itemAt(top);
    if (item < 0)
        return {};
    return {item, top - _offsets[size_t(item)]};
}

void HadithListArea::restore(const Anchor &anchor) {
    if (anchor.item < 0 || size_t(anchor.item) >= _heights.size())
        return;
    const double into = std::min(anchor.into, _heights[size_t(anchor.item)] + Metrics().itemGap);
    const int value = int(std::lround(_offsets[size_t(anchor.item)] + into));
    updateScrollRange();
    const bool was = _adjustingScroll;
    _adjustingScroll = true;
    verticalScrollBar()->setValue(value);
    _adjustingScroll = was;
}

void HadithListArea::prepareVisible() {
    if (_heights.empty())
        return;
    // Laying out a visible item can change its height and so what else is visible: repeat until
    // nothing visible is an estimate. Items above the top one do not move.
    for (int round = 0; round < 8; ++round) {
        const Anchor top = anchor();
        const double bottom = _offsets[size_t(top.item)] + top.into + viewport()->height();
        bool changed = false;
        for (int item = top.item; item < int(_heights.size()) && _offsets[size_t(item)] < bottom;
             ++item) {
            if (_measured[size_t(item)])
                continue;
            layOutItem(item);
            changed = true;
        }
        if (!changed)
            break;
        recomputeOffsets();
        restore(top);
    }
}

void HadithListArea::settingsChanged() {
    if (_heights.empty())
        return;
    const Anchor top = anchor();
    // Every height becomes a guess again; the laid-out documents stay until the item is laid out
    // anew, so the guess for a card already seen is its last real height scaled.
    for (size_t item = 0; item < _heights.size(); ++item) {
        if (_measured[item]) {
            _measured[item] = false;
            ++_unmeasured;
        }
        _heights[item] = estimateItem(int(item));
    }
    _measureCursor = 0;
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
}

bool HadithListArea::allMeasured() const {
    return _unmeasured == 0;
}

void HadithListArea::scheduleMeasuring() {
    if (_unmeasured > 0 && !_measureTimer.isActive())
        _measureTimer.start();
}

void HadithListArea::measureSome() {
    if (_unmeasured <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    const Anchor top = anchor();
    const int count = int(_heights.size());
    bool visibleChanged = false;
    const double viewTop = verticalScrollBar()->value();
    const double viewBottom = viewTop + viewport()->height();
    while (_unmeasured > 0 && clock.nsecsElapsed() < kMeasureBudgetNs) {
        while (_measureCursor < count && _measured[size_t(_measureCursor)])
            ++_measureCursor;
        if (_measureCursor >= count) {
            _measureCursor = 0;
            continue;
        }
        const int item = _measureCursor;
        if (_offsets[size_t(item) + 1] > viewTop && _offsets[size_t(item)] < viewBottom)
            visibleChanged = true;
        layOutItem(item);
    }
    recomputeOffsets();
    restore(top);
    updateScrollRange();
    // Items above the top one moved the scroll position with them; what shows stays the same
    // unless a visible item itself changed.
    if (visibleChanged) {
        prepareVisible();
        viewport()->update();
    }
    scheduleMeasuring();
}

QRectF HadithListArea::itemRect(int item) const {
    const Metrics m;
    const double top = _offsets[size_t(item)] - verticalScrollBar()->value();
    return QRectF(m.sideMargin, top, textWidth() + 2 * m.padding, _heights[size_t(item)]);
}

QRectF HadithListArea::buttonRectInCard(int card, const QRectF &cardRect) const {
    const Metrics m;
    const QFontMetricsF metrics(labelFont());
    const double labelWidth = metrics.horizontalAdvance(bookmarkLabel(card));
    const double width = m.iconSide + m.iconGap + labelWidth;
    return QRectF(cardRect.right() - m.padding - width,
                  cardRect.bottom() - m.padding - m.buttonHeight, width, m.buttonHeight);
}

QString HadithListArea::bookmarkLabel(int index) const {
    const bool bookmarked = _isBookmarked && _isBookmarked(_cards.at(size_t(index))->hadith);
    return bookmarked ? t(QStringLiteral("Saqlangan")) : t(QStringLiteral("Saqlash"));
}

QTextDocument *HadithListArea::arabicDocument(int index) {
    layOutItem(itemOfCard(index));
    recomputeOffsets();
    return _cards.at(size_t(index))->arabic.get();
}

QTextDocument *HadithListArea::uzbekDocument(int index) {
    layOutItem(itemOfCard(index));
    recomputeOffsets();
    return _cards.at(size_t(index))->uzbek.get();
}

QTextDocument *HadithListArea::prefaceDocument() {
    if (!_preface)
        return nullptr;
    layOutItem(0);
    recomputeOffsets();
    return _preface->arabic.get();
}

QRect HadithListArea::cardRect(int index) {
    prepareVisible();
    return itemRect(itemOfCard(index)).toAlignedRect();
}

QRect HadithListArea::bookmarkButtonRect(int index) {
    prepareVisible();
    return buttonRectInCard(index, itemRect(itemOfCard(index))).toAlignedRect();
}

void HadithListArea::scrollToCard(int index) {
    const int item = itemOfCard(index);
    if (item < 0 || size_t(item) >= _heights.size())
        return;
    // Lay out everything above, so that the card's top is where it will stay.
    for (int i = 0; i <= item; ++i)
        if (!_measured[size_t(i)])
            layOutItem(i);
    recomputeOffsets();
    updateScrollRange();
    verticalScrollBar()->setValue(int(std::lround(_offsets[size_t(item)] - Metrics().topMargin)));
    prepareVisible();
}

void HadithListArea::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    const Anchor top = anchor();
    if (textWidth() != _lastWidth) {
        // Another width: every height is a guess again.
        _lastWidth = textWidth();
        for (size_t item = 0; item < _heights.size(); ++item) {
            if (_measured[item]) {
                _measured[item] = false;
                ++_unmeasured;
            }
        }
        _measureCursor = 0;
    }
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
}

void HadithListArea::scrollContentsBy(int, int) {
    if (!_adjustingScroll)
        prepareVisible();
    viewport()->update();
}

bool HadithListArea::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QAbstractScrollArea::viewportEvent(event);
}

int HadithListArea::cardAtButton(const QPoint &pos) {
    const int item = itemAt(pos.y() + verticalScrollBar()->value());
    const int card = item >= 0 ? cardOfItem(item) : -1;
    if (card < 0)
        return -1;
    return buttonRectInCard(card, itemRect(item)).contains(pos) ? card : -1;
}

void HadithListArea::mouseMoveEvent(QMouseEvent *event) {
    if (cardAtButton(event->position().toPoint()) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void HadithListArea::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const int card = cardAtButton(event->position().toPoint());
        if (card >= 0) {
            Q_EMIT bookmarkClicked(card);
            viewport()->update();
            return;
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void HadithListArea::paintEvent(QPaintEvent *event) {
    const AppTheme &theme = myTheme().theme();
    const Metrics m;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), theme.surface);
    if (_heights.empty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF clip = event->rect();
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    const QColor textColor = theme.text.titleMedium.color;

    const double dpr = devicePixelRatioF();
    const QSize iconSize(int(std::lround(m.iconSide)), int(std::lround(m.iconSide)));
    if (iconSize != _iconSize || dpr != _iconRatio) {
        _bookmarkIcon = SvgIcon::render(kBookmarkAsset, iconSize, std::nullopt, dpr);
        _bookmarkedIcon = SvgIcon::render(kBookmarkAsset, iconSize, kAccentOrange, dpr);
        _iconSize = iconSize;
        _iconRatio = dpr;
    }

    for (int item = std::max(0, itemAt(top)); item < int(_heights.size()); ++item) {
        if (_offsets[size_t(item)] >= bottom)
            break;
        if (!_measured[size_t(item)])
            layOutItem(item); // not expected: prepareVisible() ran before the frame
        const QRectF box = itemRect(item);
        if (!box.intersects(clip))
            continue;
        const int card = cardOfItem(item);
        if (card < 0 && !(_preface && item == 0)) {
            QFont font(QStringLiteral("Poppins"));
            font.setPixelSize(std::max(1, int(std::lround(du::sp(16)))));
            font.setWeight(QFont::Medium);
            painter.setFont(font);
            painter.setPen(kEmptyRed);
            painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, emptyMessage());
            continue;
        }
        QPainterPath path;
        path.addRoundedRect(box, m.radius, m.radius);
        painter.fillPath(path, theme.scaffoldBackground);
        const QPointF textAt(box.left() + m.padding, box.top() + m.padding);
        if (card < 0) {
            drawDocument(painter, _preface->arabic.get(), textAt, textColor, clip);
            continue;
        }
        Card &c = *_cards[size_t(card)];
        drawDocument(painter, c.arabic.get(), textAt, textColor, clip);
        const double uzTop = textAt.y() + c.arabic->size().height() + m.textGap;
        drawDocument(painter, c.uzbek.get(), QPointF(textAt.x(), uzTop), textColor, clip);

        const bool bookmarked = _isBookmarked && _isBookmarked(c.hadith);
        const QRectF button = buttonRectInCard(card, box);
        const QRectF icon(button.left(), button.center().y() - m.iconSide / 2, m.iconSide,
                          m.iconSide);
        painter.drawPixmap(icon.topLeft(), bookmarked ? _bookmarkedIcon : _bookmarkIcon);
        painter.setFont(labelFont());
        painter.setPen(bookmarked ? kAccentOrange : theme.text.headlineSmall.color);
        painter.drawText(QRectF(icon.right() + m.iconGap, button.top(),
                                button.right() - icon.right() - m.iconGap, button.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, bookmarkLabel(card));
    }
}
