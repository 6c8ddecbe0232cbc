/*
 * Shows a searchable list of narrators beside the chosen narrator's description and hadiths.
 * RoviyBloc fills _all, filter() derives _shown from it, and choose() stores an id and asks
 * HadithRoviyBloc for the hadiths, which hadithsChanged() takes into _loaded and _hadiths. Two
 * delegates draw the lists straight from these members, so a change to _shown or _hadiths must be
 * followed by a reset of its list. restyle() sets the sizes, colours and texts, and showChosen()
 * fills the right column from the current members.
 */
#include "ui/screens/roviy/roviy_screen.h"

#include "blocs/roviy/hadith_roviy_bloc.h"
#include "blocs/roviy/roviy_bloc.h"
#include "blocs/roviy/roviy_filter.h"
#include "core/bloc_registry.h"
#include "data/models/book_payload.h"
#include "data/models/collections.h"
#include "data/repositories/singleton.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/global_search/card_documents.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_keyboard.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/scroll_bar_style.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kGrey(0x77, 0x77, 0x77);

const AppTheme &theme() {
    return myTheme().theme();
}

// The description's first line, as the list shows it.
QString firstLine(const Roviy &roviy) {
    // Trimmed first, so that a leading line break does not give an empty first line. Without a
    // line break indexOf() gives -1, and left(-1) returns the whole text.
    const QString about = roviy.about.value_or(QString()).trimmed();
    return about.left(about.indexOf(u'\n')).trimmed();
}

// The fallback stands in for a missing name only; a name that is present but empty is shown as it
// is.
QString shownName(const Roviy &roviy) {
    return roviy.name ? t(*roviy.name) : t(QStringLiteral("Ismi noma'lum roviy"));
}

// A list lying on the page's box, in the box's colour.
class BoxList : public LazyItemList {
public:
    BoxList(std::function<QColor()> colour, QWidget *parent)
        : LazyItemList(parent), _colour(std::move(colour)) {}

protected:
    void paintBackground(QPainter &painter, const QRect &rect) override {
        painter.fillRect(rect, _colour());
    }

private:
    // A function instead of a colour, asked at each painting, so that a theme change needs no new
    // value here.
    std::function<QColor()> _colour;
};

} // namespace

// The narrators: one row each, the chosen one on the accent orange as the menu marks its page.
class RoviyScreen::RoviyRows : public LazyItemDelegate {
public:
    explicit RoviyRows(RoviyScreen *screen) : _screen(screen) {}

    int count() const override { return int(_screen->_shown.size()); }
    // The rows share one height that does not depend on their text, so the estimate is already
    // exact.
    double estimateHeight(int, double) const override { return height(); }
    double measure(int, double) override { return height(); }
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) override {
        const Roviy &roviy = _screen->_shown.at(index);
        // The choice is kept as an id, not as a position, so the mark stays with its narrator when
        // the filter moves the row.
        const bool chosen = _screen->_chosen == roviy.id;
        painter.setRenderHint(QPainter::Antialiasing);
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kAccentOrange);
            painter.drawRoundedRect(rect, du::r(12), du::r(12));
        }
        // These insets and the gap of 4 between the two lines are counted in height() as well;
        // change them together or the text will no longer fit the row.
        const QRectF text = rect.adjusted(du::w(16), du::h(10), -du::w(16), -du::h(10));
        const QFont nameFont = fonts::interfaceFont(du::sp(16), fonts::semiBold);
        const QFont aboutFont = fonts::interfaceFont(du::sp(14));
        const QFontMetricsF nameMetrics(nameFont);
        painter.setFont(nameFont);
        painter.setPen(chosen ? QColor(Qt::white) : theme().text.titleMedium.color);
        painter.drawText(QRectF(text.left(), text.top(), text.width(), nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(shownName(roviy), Qt::ElideRight, text.width()));
        const QFontMetricsF aboutMetrics(aboutFont);
        painter.setFont(aboutFont);
        painter.setPen(chosen ? QColor(Qt::white) : kGrey);
        painter.drawText(
            QRectF(text.left(), text.top() + nameMetrics.height() + du::h(4), text.width(),
                   aboutMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            aboutMetrics.elidedText(t(firstLine(roviy)), Qt::ElideRight, text.width()));
    }
    bool isTapTarget(int, QPointF, QSizeF) const override { return true; }
    void tapped(int index, QPointF, QSizeF) override { _screen->choose(index); }
    bool hasAction(int) const override { return true; }
    void activate(int index) override { _screen->choose(index); }
    // Gives the name and the line in full, where paint() may cut them with an ellipsis.
    AccessibleItem accessibleItem(int index) override {
        const Roviy &roviy = _screen->_shown.at(index);
        return {shownName(roviy), t(firstLine(roviy)), {}};
    }
    // The radius of the orange box in paint(), so that the focus frame follows its corners.
    double focusRadius(int) const override { return du::r(12); }

private:
    // Adds up what paint() uses. With fonts 24 and 20 high at scale 1 that is 24 + 20 + 4 + 2 * 10
    // = 68.
    static double height() {
        return std::ceil(QFontMetricsF(fonts::interfaceFont(du::sp(16), fonts::semiBold)).height() +
                         QFontMetricsF(fonts::interfaceFont(du::sp(14))).height() + du::h(4) +
                         2 * du::h(10));
    }

    RoviyScreen *_screen;
};

// The chosen narrator's hadiths, as the global search's result cards with the name marked.
class RoviyScreen::HadithCards : public LazyItemDelegate {
public:
    explicit HadithCards(RoviyScreen *screen) : _screen(screen) {}

    // To be called whenever the hadiths, the marked name, the fonts or the script change: the kept
    // documents are found by index and width alone, so a stale one would go on being shown.
    void forget() { _texts.clear(); }

    int count() const override { return int(_screen->_hadiths.size()); }
    // Guesses the height from the text's length, without laying it out; measure() gives the real
    // one. For 900 characters, a text width of 600 and an average character of 8, a line holds 75,
    // which makes 12 lines. The length counts markup too.
    double estimateHeight(int index, double width) const override {
        const auto m = GlobalSearchPage::CardGeometry::current();
        const QFontMetricsF metrics(fonts::interfaceFont(du::sp(16)));
        // At least one character per line, so that a card narrower than its padding does not lead
        // to a division by zero or a negative height.
        const double perLine = std::max(1.0, m.textWidth(width) / metrics.averageCharWidth());
        const int length = int(_screen->_hadiths.at(index).uzContent.text().size());
        return std::ceil(m.frame() + std::ceil(length / perLine) * metrics.lineSpacing());
    }
    // Lays the card's text out; paint() at the same width then finds the document ready.
    double measure(int index, double width) override {
        const auto m = GlobalSearchPage::CardGeometry::current();
        return std::ceil(m.height(0, document(index, width).size().height()));
    }
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) override {
        const auto m = GlobalSearchPage::CardGeometry::current();
        const double top =
            GlobalSearchPage::paintCardFrame(painter, rect, _screen->_hadiths.at(index));
        QTextDocument &texts = document(index, rect.width());
        // The document draws from its own origin, so the painter is moved to the text's place;
        // restore() undoes this for whatever is painted next.
        painter.save();
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(rect.left() + m.padding, top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, theme().text.titleMedium.color);
        texts.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    bool isTapTarget(int, QPointF, QSizeF) const override { return true; }
    void tapped(int index, QPointF, QSizeF) override { _screen->openHadith(index); }
    bool hasAction(int) const override { return true; }
    void activate(int index) override { _screen->openHadith(index); }
    AccessibleItem accessibleItem(int index) override {
        const HiveHadith &hadith = _screen->_hadiths.at(index);
        // A hadith number of 12 reads as "12-hadis", in the script t() gives.
        return {t(hadith.hadisNr.text() + QStringLiteral("-hadis")),
                a11y::plainText(shownText(hadith)),
                {}};
    }
    double focusRadius(int) const override { return du::r(16); }

private:
    // The card and its accessible text both start from this, so they say the same.
    static QString shownText(const HiveHadith &hadith) {
        return BoundedHtml::shown(hadith.uzContent.text(),
                                  [](const QString &text) { return t(text); });
    }
    // Returns the kept document, or builds one when there is none for this index or its width
    // differs. The reference holds until forget() or until the same card is laid out at another
    // width.
    QTextDocument &document(int index, double width) {
        const auto m = GlobalSearchPage::CardGeometry::current();
        auto found = _texts.find(index);
        // Widths are compared as whole pixels, so 600.2 and 600.7 share one document.
        if (found == _texts.end() || found->second.width != int(width)) {
            const QString name = _screen->_loaded ? t(_screen->_loaded->name) : QString();
            auto document = markedUzbekCardDocument(shownText(_screen->_hadiths.at(index)), name);
            document->setTextWidth(m.textWidth(width));
            found = _texts.insert_or_assign(index, Text{int(width), std::move(document)}).first;
        }
        return *found->second.document;
    }

    struct Text {
        int width = 0;
        std::unique_ptr<QTextDocument> document;
    };
    RoviyScreen *_screen;
    // Keyed by the position in _hadiths, not by the hadith's id, which is why a new list of
    // hadiths must empty it.
    std::unordered_map<int, Text> _texts;
};

// Without a registry both blocs are null, and the page still builds; it then loads nothing.
RoviyScreen::RoviyScreen(QWidget *parent)
    : RoviyScreen(BlocRegistry::current() ? BlocRegistry::current()->get<RoviyBloc>() : nullptr,
                  BlocRegistry::current() ? BlocRegistry::current()->get<HadithRoviyBloc>()
                                          : nullptr,
                  parent) {}

// Either bloc may be null. The delegates are made before the lists and only store the page's
// pointer, so they may be created while the page is still under construction.
RoviyScreen::RoviyScreen(RoviyBloc *roviys, HadithRoviyBloc *hadiths, QWidget *parent)
    : QWidget(parent), _roviys(roviys), _hadithBloc(hadiths),
      _rows(std::make_unique<RoviyRows>(this)), _cards(std::make_unique<HadithCards>(this)) {
    setObjectName(QStringLiteral("roviyScreen"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    _box = new RoundedBox(RoundedBox::Fill::scaffoldBackground, 16, this);
    pageLayout->addWidget(_box);
    _boxLayout = new QVBoxLayout(_box);
    _boxLayout->setSpacing(0);
    _title = new QLabel(_box);
    _boxLayout->addWidget(_title);
    // An empty spacer as item 1, to be sized by restyle(). restyle() finds this spacer and those
    // in the row and the right column by their index, so an item added before one of them means
    // changing the indexes there.
    _boxLayout->addSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    _boxLayout->addLayout(row, 1);

    // Left: the search field over the narrators.
    _listBox = new RoundedBox(RoundedBox::Fill::surface, 16, _box);
    auto *left = new QVBoxLayout(_listBox);
    _search = new QLineEdit(_listBox);
    _search->setObjectName(QStringLiteral("roviySearch"));
    _search->setClearButtonEnabled(true);
    AppKeyboard::setSearchField(_search);
    a11y::setName(_search, QStringLiteral("Roviy ismi"));
    left->addWidget(_search);
    _roviyList = new BoxList([] { return theme().surface; }, _listBox);
    _roviyList->setObjectName(QStringLiteral("roviyList"));
    _roviyList->setKeyboardItems(true);
    // The list is given a plain pointer; the page keeps ownership in _rows and takes the delegate
    // back in its destructor.
    _roviyList->setDelegate(_rows.get());
    left->addWidget(_roviyList, 1);
    // The list and the right column share the width 2 to 3: about 400 and 600 of 1000 pixels.
    row->addWidget(_listBox, 2);
    row->addSpacing(0);

    // Right: the chosen narrator, then the hadiths naming them.
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    _detail = new RoundedBox(RoundedBox::Fill::surface, 16, _box);
    _detailLayout = new QVBoxLayout(_detail);
    _name = new QLabel(_detail);
    _name->setObjectName(QStringLiteral("roviyName"));
    _name->setWordWrap(true);
    _about = new QLabel(_detail);
    _about->setObjectName(QStringLiteral("roviyAbout"));
    _about->setWordWrap(true);
    // Shown letter for letter, so that a "<" in a description is not taken for markup.
    _about->setTextFormat(Qt::PlainText);
    _about->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _detailLayout->addWidget(_name);
    _detailLayout->addWidget(_about);
    right->addWidget(_detail);
    right->addSpacing(0);
    _message = new QLabel(_box);
    _message->setObjectName(QStringLiteral("roviyHadithMessage"));
    _message->setWordWrap(true);
    right->addWidget(_message);
    right->addSpacing(0);
    _hadithList = new BoxList([] { return theme().scaffoldBackground; }, _box);
    _hadithList->setObjectName(QStringLiteral("roviyHadiths"));
    _hadithList->setKeyboardItems(true);
    _hadithList->setDelegate(_cards.get());
    right->addWidget(_hadithList, 1);
    row->addLayout(right, 3);

    connect(_search, &QLineEdit::textChanged, this, &RoviyScreen::filter);
    if (_roviys) {
        connect(_roviys, &BlocBase::stateChanged, this, &RoviyScreen::roviysChanged);
        // Asks only if the list is neither loaded nor on its way. After a failed load, opening the
        // page therefore tries again.
        if (!std::holds_alternative<RoviyLoaded>(_roviys->state()) &&
            !std::holds_alternative<RoviyLoading>(_roviys->state()))
            _roviys->add(GetAllRoviysEvent{});
    }
    if (_hadithBloc)
        connect(_hadithBloc, &BlocBase::stateChanged, this, &RoviyScreen::hadithsChanged);
    connect(&myTheme(), &CustomTheme::changed, this, &RoviyScreen::restyle);
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, &RoviyScreen::restyle);
    onInterfaceTextChanged(this, [this] { restyle(); });
    // restyle() needs the widgets and layouts above to exist. roviysChanged() then takes over a
    // list that was loaded before this page connected, for which no signal will come.
    restyle();
    roviysChanged();
}

// The members _rows and _cards are destroyed before the QWidget base deletes the child lists, so
// the lists must let go of them here.
RoviyScreen::~RoviyScreen() {
    // The lists outlive their delegates' owner by a moment.
    _roviyList->setDelegate(nullptr);
    _hadithList->setDelegate(nullptr);
}

// A loaded state replaces the list and an error empties it; in other states the narrators already
// shown stay. The search text is applied again, so a reload does not undo the filter.
void RoviyScreen::roviysChanged() {
    if (!_roviys)
        return;
    if (const auto *loaded = std::get_if<RoviyLoaded>(&_roviys->state()))
        _all = loaded->roviys;
    else if (std::holds_alternative<RoviyError>(_roviys->state()))
        _all.clear();
    filter(_search->text());
    showChosen();
}

// Changes only what the list shows. The choice stays, and so does its description, as showChosen()
// looks the narrator up in _all.
void RoviyScreen::filter(const QString &query) {
    _shown = RoviyFilter::filtered(_all, query);
    _roviyList->reset();
    Q_EMIT shownChanged();
}

// position counts in the filtered list _shown, not in _all. Choosing the same narrator again asks
// for the hadiths again.
void RoviyScreen::choose(int position) {
    if (position < 0 || position >= _shown.size())
        return;
    _chosen = _shown.at(position).id;
    // The former narrator's hadiths go before the new ones are asked for, so that they do not
    // stand under the new name.
    _loaded.reset();
    _hadiths.clear();
    _cards->forget();
    _hadithList->reset();
    // A repaint is enough to move the mark: the rows and their heights are the same.
    _roviyList->viewport()->update();
    showChosen();
    // Sent last: hadithsChanged() compares the answer with _chosen, and an answer must not be
    // cleared again by the lines above.
    if (_hadithBloc)
        _hadithBloc->add(GetRoviyHadithsByIdEvents{*_chosen});
}

void RoviyScreen::hadithsChanged() {
    if (!_chosen)
        return;
    const HadithRoviyState &state = _hadithBloc->state();
    if (const auto *loaded = std::get_if<HadithRoviyLoaded>(&state)) {
        // An answer for a narrator chosen before is not this one's.
        if (loaded->roviyId != *_chosen)
            return;
        _loaded = *loaded;
        _hadiths = loaded->hadiths;
    } else if (std::holds_alternative<HadithRoviyError>(state)) {
        _loaded.reset();
        _hadiths.clear();
    } else {
        // Other states carry no result, so what is shown stays as it is.
        return;
    }
    // Emptied before the list is reset, or its first card could be measured with the document of
    // the former first hadith.
    _cards->forget();
    _hadithList->reset();
    showChosen();
    Q_EMIT hadithsShown();
}

// Fills the right column from _chosen, _loaded and _hadiths. It changes none of them, so it can be
// called after each change. Without a choice, or when the chosen id is not in _all, the
// description is hidden and the message stands alone.
void RoviyScreen::showChosen() {
    const Roviy *roviy = nullptr;
    for (const Roviy &candidate : _all)
        if (_chosen && candidate.id == *_chosen)
            roviy = &candidate;
    // The card list stays in place when it has no cards, holding the rest of the column, so that
    // the description and the message stay at the top.
    _detail->setVisible(roviy != nullptr);
    if (!roviy) {
        _message->setText(
            std::holds_alternative<RoviyError>(_roviys ? _roviys->state() : RoviyState{})
                ? t(QStringLiteral("Roviylar ro‘yxatini o‘qib bo‘lmadi"))
                : t(QStringLiteral("Roviyni tanlang")));
        return;
    }
    _name->setText(shownName(*roviy));
    _about->setText(t(roviy->about.value_or(QString())));
    // Hidden when missing or blank, so that no empty line and spacing are left under the name.
    _about->setVisible(roviy->about.has_value() && !roviy->about->trimmed().isEmpty());
    // The messages name the first collection of the table, the same one openHadith() opens.
    const QString collection = kCollectionTable.front().title();
    // The order of the cases matters. A missing answer is handled before _loaded is read, and a
    // collection that is not indexed before an empty result, which would otherwise claim that the
    // name does not occur. With 3 hadiths the message ends in ": 3".
    QString message;
    if (!_hadithBloc)
        message.clear();
    else if (std::holds_alternative<HadithRoviyError>(_hadithBloc->state()) && !_loaded)
        message = t(QStringLiteral("Roviyning hadislarini o‘qib bo‘lmadi"));
    else if (!_loaded)
        message = t(QStringLiteral("Hadislar qidirilmoqda…"));
    else if (!_loaded->indexed)
        message = t(QStringLiteral("Roviyning hadislarini ko‘rish uchun «") + collection +
                    QStringLiteral("» jildini yuklab oling."));
    else if (_hadiths.isEmpty())
        message = t(QStringLiteral("«") + collection +
                    QStringLiteral("» hadislarida bu roviy nomi uchramaydi."));
    else
        message = t(QStringLiteral("«") + collection + QStringLiteral("» hadislari: ") +
                    QString::number(_hadiths.size()));
    _message->setText(message);
}

// Opens the first collection on a new page and goes to the hadith by its id. Nothing happens for a
// position out of range, without a navigator or when the volume's file does not exist.
void RoviyScreen::openHadith(int position) {
    if (position < 0 || position >= _hadiths.size())
        return;
    // A reference into _hadiths, still read after the push, so the list must not change in
    // between.
    const HiveHadith &hadith = _hadiths.at(position);
    const Collection &first = kCollectionTable.front();
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator || !Singleton::volumeFileExists(first.id))
        return;
    BookPayload payload;
    payload.id = first.id;
    payload.title = first.title();
    auto *screen = new BooksAndChapters(payload);
    navigator->push(screen, Navigator::Transition::slide);
    screen->openHadith(hadith.id);
}

// Runs once from the constructor and again when the theme, the window scale or the interface text
// changes. It therefore only sets values and adds no widget or layout item.
void RoviyScreen::restyle() {
    const AppTheme &th = theme();
    _boxLayout->setContentsMargins(du::wi(24), du::hi(24), du::wi(24), du::hi(24));
    _boxLayout->itemAt(1)->spacerItem()->changeSize(0, du::hi(16));
    // Item 2 of the box is the row, and the row's item 1 the gap between the two columns.
    static_cast<QHBoxLayout *>(_boxLayout->itemAt(2)->layout())
        ->itemAt(1)
        ->spacerItem()
        ->changeSize(du::wi(24), 0);
    // The row's item 2 is the right column. Its items 1 and 3 are the gaps above and below the
    // message.
    auto *right = static_cast<QVBoxLayout *>(
        static_cast<QHBoxLayout *>(_boxLayout->itemAt(2)->layout())->itemAt(2)->layout());
    right->itemAt(1)->spacerItem()->changeSize(0, du::hi(16));
    right->itemAt(3)->spacerItem()->changeSize(0, du::hi(16));
    // A spacer's changeSize() does not tell the layout by itself; without this the old gaps could
    // stay.
    _boxLayout->invalidate();
    _listBox->layout()->setContentsMargins(du::wi(16), du::hi(16), du::wi(16), du::hi(16));
    _listBox->layout()->setSpacing(du::hi(12));
    _detailLayout->setContentsMargins(du::wi(24), du::hi(20), du::wi(24), du::hi(20));
    _detailLayout->setSpacing(du::hi(8));

    _title->setText(t(QStringLiteral("Roviylar")));
    _title->setFont(fonts::interfaceFont(du::sp(24), fonts::semiBold));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineLarge.color.name()));
    _search->setPlaceholderText(t(QStringLiteral("Roviy ismi")));
    _search->setFont(fonts::interfaceFont(du::sp(14)));
    _search->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: none; "
                                          "border-radius: %3px; padding: %4px %5px; }")
                               // It lies on the list's box: filled as the page's box is.
                               .arg(kAccentOrange.name(), th.scaffoldBackground.name())
                               .arg(du::hi(20))
                               .arg(du::hi(8))
                               .arg(du::wi(16)));
    // Twice the corner radius of 20 above, which gives the field fully round ends at each scale.
    _search->setFixedHeight(du::hi(40));
    _name->setFont(fonts::interfaceFont(du::sp(20), fonts::semiBold));
    _name->setStyleSheet(QStringLiteral("color: %1;").arg(kAccentOrange.name()));
    _about->setFont(fonts::interfaceFont(du::sp(16)));
    _about->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.titleMedium.color.name()));
    _message->setFont(fonts::interfaceFont(du::sp(16), fonts::medium));
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(th.text.headlineSmall.color.name()));
    thin_scroll_bar::apply(_roviyList->verticalScrollBar(), myTheme().isDark());
    thin_scroll_bar::apply(_hadithList->verticalScrollBar(), myTheme().isDark());
    _roviyList->setSpacing({0, 0, 0, du::h(4)});
    _hadithList->setSpacing({0, 0, 0, GlobalSearchPage::CardGeometry::current().gapBelow});
    // The card documents hold scaled fonts and converted text, so they are dropped before the list
    // is told to measure again.
    _cards->forget();
    _roviyList->invalidateAll();
    _hadithList->invalidateAll();
    // Sets the name, description and message again, so that they pass through t() in the current
    // script.
    showChosen();
    update();
}
