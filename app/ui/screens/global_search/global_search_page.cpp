#include "ui/screens/global_search/global_search_page.h"

#include "ui/screens/global_search/card_documents.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_keyboard.h"

#include "blocs/search/global_search.h"
#include "data/models/collections.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/scroll_bar_style.h"
#include "ui/widgets/svg_icon.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/highlight.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <cmath>

namespace {

const QColor kIconTint(0x44, 0x44, 0x44);
const QColor kChipFill(0xFA, 0xA7, 0x4A);
const QColor kChipGrey(0x8D, 0x97, 0x95);
// Laid-out cards kept: those painted lately, and those only measured (ahead of need), each the
// most recently used.
constexpr std::size_t kKeptShownCards = 64;
constexpr std::size_t kKeptMeasuredCards = 192;

// "Barchasi", then one chip per collection.
const std::array<QString, GlobalSearchPage::kChips> &chipNames() {
    static const std::array<QString, GlobalSearchPage::kChips> names = [] {
        std::array<QString, GlobalSearchPage::kChips> all{QStringLiteral("Barchasi")};
        for (std::size_t c = 0; c < kCollectionCount; ++c)
            all[c + 1] = kCollectionTable[c].title();
        return all;
    }();
    return names;
}

const AppTheme &theme() {
    return myTheme().theme();
}

QToolButton *iconButton(const QString &asset, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new SvgIcon(asset, button);
    icon->setTint(kIconTint);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    return button;
}

// ceil for the non-negative values of a guess, without a library call per card.
double ceilPositive(double value) {
    const auto whole = double(std::int64_t(value));
    return whole < value ? whole + 1 : whole;
}

// The result column lies on the page's rounded box, so it is painted in the box's colour.
class ResultList : public LazyItemList {
public:
    using LazyItemList::LazyItemList;

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override {
        painter.fillRect(rect, theme().scaffoldBackground);
    }
};

} // namespace

GlobalSearchPage::CardGeometry GlobalSearchPage::CardGeometry::current() {
    return {du::w(24), du::h(16), du::w(32), du::w(8), du::h(12), du::sp(20), du::h(12)};
}

QRectF GlobalSearchPage::CardGeometry::badgeRect(const QRectF &card) const {
    return {card.left() + padding, card.top() + padding, badge, badge};
}

GlobalSearchPage::GlobalSearchPage(QList<HiveHadith> sarvona, QList<HiveHadith> tolmir,
                                   QList<HiveHadith> kamrabod, QWidget *parent)
    : QWidget(parent), _search(new GlobalSearch(std::move(sarvona), std::move(tolmir),
                                                std::move(kamrabod), myTheme().isDark(), this)) {
    setObjectName(QStringLiteral("globalSearchPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeBar());
    column->addWidget(makeBody(), 1);
    connectControls();
    showInitialState();
}

// The page's app bar: back, the query and its clear button.
QWidget *GlobalSearchPage::makeBar() {
    auto *bar = new QWidget(this);
    _barLayout = new QHBoxLayout(bar);
    _back = iconButton(QStringLiteral("assets/svg/arrow-left.svg"), bar);
    _back->setObjectName(QStringLiteral("back"));
    _query = new QLineEdit(bar);
    _query->setObjectName(QStringLiteral("query"));
    _clear = iconButton(QStringLiteral("assets/svg/close-circle.svg"), bar);
    _clear->setObjectName(QStringLiteral("clear"));
    _clearGap = new QWidget(bar);
    a11y::setName(_back, QStringLiteral("Orqaga"));
    a11y::setName(_clear, QStringLiteral("Tozalash"));
    AppKeyboard::setSearchField(_query, _clear);
    _barLayout->addWidget(_back);
    _barLayout->addWidget(_query, 1);
    _barLayout->addWidget(_clear);
    _barLayout->addWidget(_clearGap);
    return bar;
}

// The hint shown when nothing is downloaded, and the rounded box of the title, the chips and
// the results.
QWidget *GlobalSearchPage::makeBody() {
    auto *body = new QWidget(this);
    _bodyLayout = new QVBoxLayout(body);
    _hint = new QLabel(body);
    _hint->setObjectName(QStringLiteral("downloadHint"));
    _hint->setAlignment(Qt::AlignCenter);
    _hint->setWordWrap(true);
    _bodyLayout->addWidget(_hint);
    _box = new RoundedBox(RoundedBox::Fill::scaffoldBackground, 16, body);
    _bodyLayout->addWidget(_box, 1);
    _boxLayout = new QVBoxLayout(_box);
    _boxLayout->setSpacing(0);
    _title = new QLabel(QStringLiteral("Qidiruv natijasi"), _box);
    _boxLayout->addWidget(_title);
    _boxLayout->addSpacing(0);
    _boxLayout->addWidget(makeChipStrip());
    _boxLayout->addSpacing(0);
    _results = new ResultList(_box);
    _results->setObjectName(QStringLiteral("results"));
    _results->setKeyboardItems(true);
    // A query may match every hadith of the three collections: the cards are laid out as they
    // come near the view, not all of them after every keystroke.
    _results->setMeasureNearViewOnly(true);
    _results->setDelegate(this);
    _boxLayout->addWidget(_results, 1);
    return body;
}

// The filter chips in a strip that scrolls sideways when they are wider than the box.
QScrollArea *GlobalSearchPage::makeChipStrip() {
    auto *chipScroll = new QScrollArea(_box);
    chipScroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the chips themselves, not to the strip that holds them.
    chipScroll->setFocusPolicy(Qt::NoFocus);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    _chipRow = new QWidget(chipScroll);
    _chipRow->setAutoFillBackground(false);
    _chipLayout = new QHBoxLayout(_chipRow);
    _chipLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kChips; ++i) {
        auto *chip = new QPushButton(_chipRow);
        chip->setObjectName(QStringLiteral("chip%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, i] { _search->setSelectedIndex(i); });
        _chips[size_t(i)] = chip;
        _chipLayout->addWidget(chip);
    }
    _chipLayout->addStretch(1);
    chipScroll->setWidget(_chipRow);
    // setWidget turns filling on; the row lies on the rounded box.
    _chipRow->setAutoFillBackground(false);
    chipScroll->setAutoFillBackground(false);
    chipScroll->viewport()->setAutoFillBackground(false);
    return chipScroll;
}

void GlobalSearchPage::connectControls() {
    connect(_back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = navigationService().navigationKey;
            navigator && navigator->top() == this)
            navigator->pop();
    });
    connect(_clear, &QToolButton::clicked, this, [this] {
        _query->clear();
        queryChanged(QString());
    });
    connect(_query, &QLineEdit::textEdited, this, &GlobalSearchPage::queryChanged);
    connect(_search, &GlobalSearch::currentResultsChanged, this, &GlobalSearchPage::resultsChanged);
    connect(_search, &GlobalSearch::selectedIndexChanged, this, &GlobalSearchPage::styleChips);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &GlobalSearchPage::restyle);
    connect(&myTheme(), &CustomTheme::changed, this, &GlobalSearchPage::restyle);
    onInterfaceTextChanged(this, [this] {
        retranslate();
        forgetDocuments();
        _results->invalidateAll();
    });
}

void GlobalSearchPage::showInitialState() {
    const bool nothing = _search->nothingIndexed();
    _hint->setVisible(nothing);
    _box->setVisible(!nothing);
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        _chips[size_t(c + 1)]->setVisible(!_search->list(c).isEmpty());
    restyle();
    retranslate();
    _query->setFocus();
    warmUpCards();
}

void GlobalSearchPage::warmUpCards() {
    // The first card of a run would otherwise pay for opening the card faces, the first use of
    // the rich-text reader and the drawing of every letter, in both weights: several
    // milliseconds on the reader's first keystroke. A sample card drawn off screen pays them
    // when the page opens.
    const QString letters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:!?'\"()- "
        "абвгдеёжзийклмнопрстуфхцчшъыьэюяўқғҳ АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЪЫЬЭЮЯЎҚҒҲ");
    const QString arabic =
        QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي ءآأؤإئةى َ ً ُ ٌ ِ ٍ ّ ْ ٠١٢٣٤٥٦٧٨٩");
    const CardGeometry m = CardGeometry::current();
    const QColor colour = theme().text.titleMedium.color;
    std::unique_ptr<QTextDocument> uzbek =
        uzbekCardDocument(letters + u' ' +
                          Highlight::wrap(letters, letters, Highlight::kSearchDrawOpenTag,
                                          Highlight::kSearchDrawCloseTag));
    std::unique_ptr<QTextDocument> marked =
        arabicCardDocument(arabic + u' ' +
                               Highlight::wrapArabic(arabic, arabic, Highlight::kSearchDrawOpenTag,
                                                     Highlight::kSearchDrawCloseTag),
                           m.arabicSize, du::sp(18), colour);
    constexpr int kWidth = 1600;
    uzbek->setTextWidth(kWidth);
    marked->setTextWidth(kWidth);
    QImage image(kWidth, int(std::ceil(std::max(uzbek->size().height(), marked->size().height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    uzbek->documentLayout()->draw(&painter, context);
    marked->documentLayout()->draw(&painter, context);
    // The badge and the hadith number, in their own faces.
    painter.setFont(fonts::interfaceFont(du::sp(16), fonts::semiBold));
    painter.drawText(QPointF(0, image.height() / 2.0), QStringLiteral("STK"));
    painter.setFont(theme().text.titleMedium.font());
    painter.drawText(QPointF(0, image.height() / 2.0), letters);
    // The result list's scroll bar is styled on first showing, which the first results bring.
    _results->verticalScrollBar()->ensurePolished();
}

GlobalSearchPage::~GlobalSearchPage() {
    // The list outlives this part of the page.
    _results->setDelegate(nullptr);
}

// A volume outside the table gets the last collection's badge.
static const Collection &badgeCollection(std::int64_t bookId) {
    const Collection *collection = collectionById(bookId);
    return collection ? *collection : kCollectionTable.back();
}

QChar GlobalSearchPage::badgeLetter(std::int64_t bookId) {
    return badgeCollection(bookId).badgeLetter;
}

QColor GlobalSearchPage::badgeColour(std::int64_t bookId) {
    return QColor::fromRgb(QRgb(badgeCollection(bookId).badgeRgb));
}

void GlobalSearchPage::queryChanged(const QString &query) {
    // The query as typed: the clear button shows for any text but white space.
    const bool hasText = !query.trimmed().isEmpty();
    _clear->setVisible(hasText);
    _clearGap->setVisible(hasText);
    _search->updateResults(query);
    // Widgets shown, hidden or resized by the keystroke (the clear button, the chips, the scroll
    // bar) ask for a new layout by a posted event, and the work ahead of need (the list measuring
    // cards, the search working out what follows the needle) would run before it, delaying the
    // keystroke's frame by several milliseconds. Laid out now, the frame comes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void GlobalSearchPage::resultsChanged() {
    // The laid-out cards stay: each is kept for its record and the marks it shows, and a card
    // shown again under the same query is drawn from it.
    _showArabic = !_search->arabicNeedle().isEmpty();
    updateChipLabels();
    _results->reset();
}

void GlobalSearchPage::restyle() {
    const AppTheme &th = theme();
    _barLayout->setContentsMargins(du::wi(16), du::hi(12), du::wi(16), du::hi(12));
    _barLayout->setSpacing(du::wi(12));
    for (QToolButton *button : {_back, _clear})
        button->setFixedSize(du::wi(32), du::wi(32));
    _clearGap->setFixedWidth(std::max(0, du::wi(15) - _barLayout->spacing()));
    const bool hasText = !_query->text().trimmed().isEmpty();
    _clear->setVisible(hasText);
    _clearGap->setVisible(hasText);
    _query->setFont(fonts::interfaceFont(du::sp(14)));
    _query->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: none; "
                                         "border-radius: %3px; padding: %4px %5px; }")
                              .arg(kAccentOrange.name(), _search->darkAtCreation()
                                                             ? QStringLiteral("#111111")
                                                             : QStringLiteral("#F4F4F4"))
                              // Rounded ends: a radius of half the field's height.
                              .arg(du::hi(20))
                              .arg(du::hi(8))
                              .arg(du::wi(16)));
    _query->setFixedHeight(du::hi(40));

    _bodyLayout->setContentsMargins(du::wi(50), du::hi(24), du::wi(50), du::hi(24));
    _hint->setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
    _hint->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineSmall.color.name()));
    _boxLayout->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _boxLayout->itemAt(1)->spacerItem()->changeSize(0, du::hi(24));
    _boxLayout->itemAt(3)->spacerItem()->changeSize(0, du::hi(16));
    _boxLayout->invalidate();
    _title->setFont(th.text.headlineLarge.font());
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineLarge.color.name()));
    _chipLayout->setSpacing(du::wi(12));
    styleChips();
    int chipHeight = 0;
    for (QPushButton *chip : _chips) {
        chip->ensurePolished();
        chipHeight = std::max(chipHeight, chip->sizeHint().height());
    }
    // Room for the chips and, when they are wider than the box, the sideways scroll bar.
    auto *chipScroll = qobject_cast<QScrollArea *>(_chipRow->parentWidget()->parentWidget());
    thin_scroll_bar::apply(chipScroll->horizontalScrollBar(), myTheme().isDark());
    thin_scroll_bar::apply(_results->verticalScrollBar(), myTheme().isDark());
    chipScroll->setFixedHeight(chipHeight + chipScroll->horizontalScrollBar()->sizeHint().height());
    const CardGeometry m = CardGeometry::current();
    _results->setSpacing({0, 0, 0, m.gapBelow});
    const QFontMetricsF uzbek(fonts::interfaceFont(du::sp(16)));
    const QFontMetricsF arabic(fonts::arabicFont(m.arabicSize));
    _estimates = {uzbek.averageCharWidth(), uzbek.lineSpacing(), arabic.averageCharWidth(),
                  arabic.lineSpacing(), m};
    _chipMetricsSize = -1;
    updateChipLabels();
    forgetDocuments();
    _results->invalidateAll();
    update();
}

void GlobalSearchPage::styleChips() {
    const AppTheme &th = theme();
    for (int i = 0; i < kChips; ++i) {
        QPushButton *chip = _chips[size_t(i)];
        const bool chosen = i == _search->selectedIndex();
        chip->setFont(fonts::interfaceFont(du::sp(14), fonts::medium));
        chip->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: %3; "
                           "border-radius: %4px; padding: %5px %6px; font-family: Poppins; "
                           "font-size: %7px; font-weight: 500; }")
                .arg(chosen ? kChipFill.name() : th.scaffoldBackground.name(),
                     chosen ? kAccentOrange.name() : kChipGrey.name(),
                     chosen ? QStringLiteral("#FFFFFF") : kChipGrey.name())
                .arg(du::ri(10))
                .arg(du::hi(8))
                .arg(du::wi(16))
                .arg(qRound(du::sp(14))));
    }
}

void GlobalSearchPage::retranslate() {
    _hint->setText(t(QStringLiteral("Қидириш учун китоб юклаб олинган бўлиши керак.\nИлтимос, "
                                    "керакли китобни юклаб олинг.")));
    updateChipLabels();
}

void GlobalSearchPage::updateChipLabels() {
    const double chipPx = du::sp(14);
    if (_chipMetricsSize != chipPx) {
        _chipMetrics = QFontMetricsF(fonts::interfaceFont(chipPx, fonts::medium));
        _chipMetricsSize = chipPx;
    }
    bool changed = false;
    for (int i = 0; i < kChips; ++i) {
        const int count = i == 0 ? _search->currentCount() : _search->resultCount(i - 1);
        QPushButton *chip = _chips[size_t(i)];
        const QString label =
            t(chipNames()[size_t(i)] + QStringLiteral(" (") + QString::number(count) + u')');
        // Never narrower than its label: the row scrolls sideways instead.
        const int minimum =
            int(std::ceil(_chipMetrics.horizontalAdvance(label))) + 2 * du::wi(16) + 4;
        if (label == chip->text() && minimum == chip->minimumWidth())
            continue;
        chip->setText(label);
        chip->setMinimumWidth(minimum);
        changed = true;
    }
    if (!changed)
        return;
    // The row is at least as wide as its chips need; the scroll area then scrolls it sideways
    // instead of pressing the chips into each other.
    _chipLayout->invalidate();
    _chipRow->setMinimumWidth(_chipLayout->minimumSize().width());
}

void GlobalSearchPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), theme().surface);
}

int GlobalSearchPage::count() const {
    return _search->currentCount();
}

LazyItemDelegate::AccessibleItem GlobalSearchPage::accessibleItem(int index) {
    const HiveHadith &hadith = _search->currentAt(index);
    return {a11y::plainText(cardHtml(index)),
            a11y::plainText(BoundedHtml::shown(hadith.arContent.text())),
            {}};
}

double GlobalSearchPage::focusRadius(int) const {
    return du::r(16);
}

QString GlobalSearchPage::uzbekShown(int index) const {
    return BoundedHtml::shown(_search->currentAt(index).uzContent.text(),
                              [](const QString &text) { return t(text); });
}

QString GlobalSearchPage::cardHtml(int index) const {
    return Highlight::emphasise(uzbekShown(index), t(_search->uzbekHighlight()));
}

QString GlobalSearchPage::cardArabicHtml(int index) const {
    return cardArabicHtml(index, Highlight::kSearchOpenTag, Highlight::kSearchCloseTag);
}

QString GlobalSearchPage::cardArabicHtml(int index, QStringView open, QStringView close) const {
    if (_search->arabicNeedle().isEmpty())
        return {};
    const HiveHadith &hadith = _search->currentAt(index);
    // The text with its vowel signs; the match is marked whichever text it was found in.
    return Highlight::wrapArabic(
        StringExtensions::arabicCardText(BoundedHtml::shown(hadith.arContent.text())),
        _search->arabicNeedle(), open, close);
}

void GlobalSearchPage::forgetDocuments() {
    _guessWidth = -1;
    _cardIndex.clear();
    _cards.clear();
    _shownCards.clear();
}

std::size_t GlobalSearchPage::CardKeyHash::operator()(const CardKey &key) const {
    return qHashMulti(0, key.origin.collection, key.origin.record, key.width, key.uzbekHighlight,
                      key.arabicNeedle);
}

GlobalSearchPage::CardKey GlobalSearchPage::cardKey(int index, int width) const {
    return {_search->currentOrigin(index), width, _search->uzbekHighlight(),
            _search->arabicNeedle()};
}

GlobalSearchPage::CardTexts &GlobalSearchPage::cardTexts(int index, int width, bool painting) {
    CardKey key = cardKey(index, width);
    if (auto found = _cardIndex.find(key); found != _cardIndex.end()) {
        CardPlace &place = found->second;
        if (painting && !place.shown) {
            _shownCards.splice(_shownCards.begin(), _cards, place.it);
            place.shown = true;
            trimCards();
        } else {
            std::list<CardTexts> &list = place.shown ? _shownCards : _cards;
            list.splice(list.begin(), list, place.it);
        }
        return *place.it;
    }
    const CardGeometry m = CardGeometry::current();
    const AppTheme &th = theme();
    const double textWidth = m.textWidth(width);
    CardTexts card{std::move(key), nullptr, nullptr};
    if (!card.key.arabicNeedle.isEmpty()) {
        card.arabic = arabicCardDocument(
            cardArabicHtml(index, Highlight::kSearchDrawOpenTag, Highlight::kSearchDrawCloseTag),
            m.arabicSize, du::sp(18), th.text.titleMedium.color);
        keepShapedText(*card.arabic);
        card.arabic->setTextWidth(textWidth);
    }
    card.uzbek = markedUzbekCardDocument(uzbekShown(index), t(_search->uzbekHighlight()));
    keepShapedText(*card.uzbek);
    card.uzbek->setTextWidth(textWidth);
    std::list<CardTexts> &list = painting ? _shownCards : _cards;
    list.push_front(std::move(card));
    const auto made = list.begin();
    _cardIndex.emplace(made->key, CardPlace{made, painting});
    trimCards();
    return *made;
}

void GlobalSearchPage::trimCards() {
    // The least recently painted card goes back among the measured ones; of those, the least
    // recently used is forgotten. The card just used is at the front of its list and stays.
    while (_shownCards.size() > kKeptShownCards) {
        _cards.splice(_cards.begin(), _shownCards, std::prev(_shownCards.end()));
        _cardIndex.at(_cards.front().key).shown = false;
    }
    while (_cards.size() > kKeptMeasuredCards) {
        _cardIndex.erase(_cards.back().key);
        _cards.pop_back();
    }
}

double GlobalSearchPage::estimateFor(int uzbekLength, int arabicLength, double width) const {
    const Estimates &e = _estimates;
    const double textWidth = e.card.textWidth(width);
    return estimateFor(uzbekLength, arabicLength, e.uzbekCharWidth / textWidth,
                       e.arabicCharWidth / textWidth);
}

double GlobalSearchPage::estimateFor(int uzbekLength, int arabicLength, double uzbekLinesPerUnit,
                                     double arabicLinesPerUnit) const {
    // The text's characters spread over lines of the card's width; the lengths come from the
    // search's index, so nothing is decoded or laid out for a guess.
    const Estimates &e = _estimates;
    const double lines = ceilPositive(double(std::max(1, uzbekLength)) * uzbekLinesPerUnit);
    double arabic = 0;
    if (_showArabic) {
        const double arabicLines =
            ceilPositive(double(std::max(1, arabicLength)) * arabicLinesPerUnit);
        arabic = arabicLines * e.arabicLine + e.card.arabicGap;
    }
    return ceilPositive(e.card.frame() + arabic + lines * e.uzbekLine);
}

double GlobalSearchPage::estimateHeight(int index, double width) const {
    using Texts = CollectionSearchIndex::Texts;
    return estimateFor(_search->currentShownLength(index, Texts::uzbek),
                       _showArabic ? _search->currentShownLength(index, Texts::arabic) : 0, width);
}

void GlobalSearchPage::estimateHeights(int first, double width, std::span<double> heights) const {
    // Every result is guessed on every keystroke, tens of thousands of them: the guesses are made
    // once per record for this width and look, and each keystroke only picks its results' ones.
    using Texts = CollectionSearchIndex::Texts;
    if (width != _guessWidth || _showArabic != _guessesWithArabic) {
        const Estimates &e = _estimates;
        const double textWidth = e.card.textWidth(width);
        const double uzbekPerUnit = e.uzbekCharWidth / textWidth;
        const double arabicPerUnit = e.arabicCharWidth / textWidth;
        for (int c = 0; c < GlobalSearch::kCollections; ++c) {
            std::vector<double> &guesses = _guesses[size_t(c)];
            guesses.resize(std::size_t(_search->list(c).size()));
            for (std::size_t r = 0; r < guesses.size(); ++r) {
                guesses[r] =
                    estimateFor(_search->shownLength(c, int(r), Texts::uzbek),
                                _showArabic ? _search->shownLength(c, int(r), Texts::arabic) : 0,
                                uzbekPerUnit, arabicPerUnit);
            }
        }
        _guessWidth = width;
        _guessesWithArabic = _showArabic;
    }
    constexpr std::size_t kChunk = 1024;
    std::array<GlobalSearch::Origin, kChunk> origins;
    for (std::size_t done = 0; done < heights.size();) {
        const std::size_t n = std::min(kChunk, heights.size() - done);
        _search->currentOrigins(first + int(done), std::span(origins.data(), n));
        for (std::size_t i = 0; i < n; ++i)
            heights[done + i] = _guesses[size_t(origins[i].collection)][size_t(origins[i].record)];
        done += n;
    }
}

double GlobalSearchPage::measure(int index, double width) {
    const CardGeometry m = CardGeometry::current();
    const CardTexts &card = cardTexts(index, int(width));
    double arabic = 0;
    if (card.arabic)
        arabic = card.arabic->size().height() + m.arabicGap;
    const double text = card.uzbek->size().height();
    return std::ceil(m.height(arabic, text));
}

void GlobalSearchPage::paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) {
    const CardGeometry m = CardGeometry::current();
    const AppTheme &th = theme();
    const HiveHadith &hadith = _search->currentAt(index);
    const QRectF card = rect;
    double top = paintCardFrame(painter, card, hadith);

    const CardTexts &texts = cardTexts(index, int(rect.width()), true);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, th.text.titleMedium.color);
    if (QTextDocument *arabic = texts.arabic.get()) {
        painter.save();
        painter.translate(card.left() + m.padding, top);
        arabic->documentLayout()->draw(&painter, context);
        painter.restore();
        top += arabic->size().height() + m.arabicGap;
    }
    painter.save();
    painter.translate(card.left() + m.padding, top);
    texts.uzbek->documentLayout()->draw(&painter, context);
    painter.restore();
}

double GlobalSearchPage::paintCardFrame(QPainter &painter, const QRectF &card,
                                        const HiveHadith &hadith) {
    const CardGeometry m = CardGeometry::current();
    const AppTheme &th = theme();
    painter.setPen(Qt::NoPen);
    painter.setBrush(th.surface);
    painter.drawRoundedRect(card, du::r(16), du::r(16));

    const QRectF badge = m.badgeRect(card);
    painter.setBrush(badgeColour(hadith.bookId));
    painter.drawRoundedRect(badge, du::r(6), du::r(6));
    painter.setPen(Qt::white);
    painter.setFont(fonts::interfaceFont(du::sp(16), fonts::semiBold));
    painter.drawText(badge, Qt::AlignCenter, QString(badgeLetter(hadith.bookId)));

    painter.setPen(th.text.titleMedium.color);
    painter.setFont(th.text.titleMedium.font());
    const QRectF number(badge.right() + m.rowGap, badge.top(), card.width(), m.badge);
    painter.drawText(number, Qt::AlignVCenter | Qt::AlignLeft,
                     t(hadith.hadisNr.text() + QStringLiteral("-hadis")));
    return badge.bottom() + m.textTop;
}
