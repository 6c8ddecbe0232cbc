/*
 * Shows one volume in two panes and opens its hadith reader. Typing and choosing a kitaab go to
 * the VolumeReadingState, whose redrawRequested signal makes redraw() rebuild the list and the
 * right pane from it. A typed number, a hadith id and a saved reading place are each resolved to a
 * kitaab and perhaps a baab, and meet in openAt(), which pushes the reader. A place or id that
 * arrives before the kitaabs are loaded waits in a pending field until a redraw finds them.
 */
#include "ui/screens/books_and_chapters/books_and_chapters.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "ui/widgets/accessibility.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/go_to_hadith_field.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/books_and_chapters/search_field.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/screens/muqaddima/book_muqaddima_screen.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/slider_popup_menu_button.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/tappable.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
const QColor kTitleOrange(0xFF, 0x87, 0x01);
const QColor kBannerGreen(0x3E, 0xB6, 0x93);

// The green banner that opens the volume's introduction. Its text reads the same in both scripts.
class IntroductionBanner : public Tappable<RoundedBox> {
public:
    IntroductionBanner(std::function<void()> onTap, QWidget *parent)
        : Tappable<RoundedBox>(std::move(onTap), RoundedBox::Fill::surface, 12, parent) {
        setColor(kBannerGreen);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        RoundedBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), radiusPixels(), radiusPixels());
        // The picture is rectangular: without the clip its corners would cover the rounded ones of
        // the box painted before it.
        painter.setClipPath(path);
        // The ornament keeps its proportions across the banner, centred behind the text.
        const QSize picture = size();
        // Drawing the picture from its vector file costs more than the rest of the screen's
        // frame: it is drawn again only for another size or pixel ratio.
        if (_picture.isNull() || _pictureSize != picture || _pictureRatio != devicePixelRatioF()) {
            // Rendered for the device pixel ratio so that it stays sharp on scaled displays, which
            // is why the ratio belongs to the cache test along with the size.
            _picture = SvgIcon::render(QStringLiteral("assets/svg/muqaddima_container.svg"),
                                       picture, std::nullopt, devicePixelRatioF());
            _pictureSize = picture;
            _pictureRatio = devicePixelRatioF();
        }
        painter.drawPixmap(QPoint(0, 0), _picture);
        painter.setFont(fonts::interfaceFont(du::ri(22), fonts::semiBold));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Muqaddima"));
    }

private:
    QPixmap _picture;
    QSize _pictureSize;
    double _pictureRatio = 0;
};
} // namespace

BooksAndChapters::BooksAndChapters(BookPayload payload, QWidget *parent)
    : QWidget(parent), _payload(std::move(payload)), _state(new VolumeReadingState(this)) {
    auto *row = new QHBoxLayout(this);
    // The left pane keeps room at its left edge for the keyboard's ring around the search field,
    // taken from the screen's margin, so that the ring stays in the pane.
    constexpr int ringRoom = FocusRing::kGap + FocusRing::kWidth;
    row->setContentsMargins(du::wi(20) - ringRoom, du::hi(16), du::wi(20), du::hi(16));
    row->setSpacing(du::wi(20));

    // Left pane. The panes share the width 4 : 10 whatever they hold: neither asks for the
    // width of its contents (the search field's clear button, a long title), so what appears in
    // one never moves the other.
    auto *leftPane = new QWidget(this);
    leftPane->setObjectName(QStringLiteral("leftPane"));
    leftPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *left = new QVBoxLayout(leftPane);
    left->setContentsMargins(ringRoom, 0, 0, 0);
    left->setSpacing(du::hi(16));
    auto *header = new QHBoxLayout;
    header->setSpacing(du::wi(12));
    auto *back = new Tappable<SvgIcon>([] { navigationService().goBack(); },
                                       QStringLiteral("assets/svg/arrow-left2.svg"), this);
    back->setObjectName(QStringLiteral("backButton"));
    a11y::setName(back, QStringLiteral("Orqaga"));
    back->setFixedSize(du::ri(28), du::ri(28));
    back->setTint(kTitleOrange);
    _title = new QLabel(this);
    _title->setWordWrap(true);
    _title->setTextFormat(Qt::PlainText);
    header->addWidget(back, 0, Qt::AlignVCenter);
    header->addWidget(_title, 1);
    // Adding the header to the pane's layout also makes its widgets children of leftPane, although
    // they were created with the screen as parent. The search row below works the same way.
    left->addLayout(header);

    _search = new SearchField(this);
    connect(_search, &SearchField::textEdited, this,
            [this](const QString &text) { _state->textChanged(text); });
    // The field and the state are emptied separately, since QLineEdit reports textEdited only for
    // the user's own edits, not for clear().
    connect(_search, &SearchField::clearPressed, this, [this] {
        _search->edit()->clear();
        _state->clear();
    });
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(du::wi(8));
    searchRow->addWidget(_search, 1, Qt::AlignTop);
    _goTo = new GoToHadithField(this);
    connect(_goTo, &GoToHadithField::numberEntered, this,
            [this](const QString &typed) { goToHadith(typed); });
    searchRow->addWidget(_goTo, 0, Qt::AlignTop);
    left->addLayout(searchRow);
    // A QShortcut covers the whole window by default, so the key works wherever the focus is, and
    // the handler has to check for itself which page is on top. Without a navigator that check is
    // skipped.
    auto *goToKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(goToKey, &QShortcut::activated, this, [this] {
        // A covered screen stays visible under the page on top of it: the key is not for it then.
        if (Navigator *navigator = navigationService().navigationKey;
            navigator && navigator->top() != this)
            return;
        _goTo->edit()->setFocus(Qt::ShortcutFocusReason);
        // With the old number selected, the next digits typed replace it instead of being added to
        // it.
        _goTo->edit()->selectAll();
    });

    _banner = new IntroductionBanner([this] { openIntroduction(); }, this);
    _banner->setFixedHeight(du::hi(72));
    _banner->setObjectName(QStringLiteral("introductionBanner"));
    a11y::setName(_banner, QStringLiteral("Muqaddima"));
    left->addWidget(_banner);

    _kitaabs = new KitaabList(
        [this](int position, const KitaabModel &kitaab) { _state->selectKitaab(position, kitaab); },
        this);
    left->addWidget(_kitaabs, 1);
    row->addWidget(leftPane, 4);

    // Right pane.
    auto *rightHolder = new QWidget(this);
    rightHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The stack holds the placeholder and the kitaab pane; redraw() picks between them by whether
    // a kitaab is selected.
    _right = new QStackedLayout(rightHolder);
    _placeholder = new QLabel(QStringLiteral("Choose chapter"), rightHolder);
    _placeholder->setAlignment(Qt::AlignCenter);
    _right->addWidget(_placeholder);
    _kitaabPane = new QWidget(rightHolder);
    auto *column = new QVBoxLayout(_kitaabPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(du::hi(12));
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    _languageSwitch = new LanguageSwitch(_kitaabPane);
    _sizeButton = new SliderPopupMenuButton(_kitaabPane);
    bar->addWidget(_languageSwitch);
    bar->addSpacing(du::wi(12));
    bar->addWidget(_sizeButton);
    column->addLayout(bar);
    _babView = new BabView(_kitaabPane);
    column->addWidget(_babView, 1);
    _right->addWidget(_kitaabPane);
    row->addWidget(rightHolder, 10);

    retranslate();
    // Connected before initList() below, so that a redraw requested during loading is not missed.
    // While the kitaabs are still empty the pending requests stay where they are.
    connect(_state, &VolumeReadingState::redrawRequested, this, [this] {
        redraw();
        // The exchange empties the field before the place is applied. Applying it selects a
        // kitaab, and if that requests another redraw, this handler finds nothing pending and does
        // not open the reader a second time.
        if (_pendingPlace && !_state->allKitaabs().isEmpty())
            applyPlace(*std::exchange(_pendingPlace, std::nullopt));
        // Handled after the place, so when both were waiting the hadith's reader is pushed last
        // and lies on top.
        if (_pendingHadith && !_state->allKitaabs().isEmpty())
            applyHadith(*std::exchange(_pendingHadith, std::nullopt));
    });
    // Both calls are needed: retranslate() renews the fixed texts, fonts and colours, redraw() the
    // kitaab rows and the right pane, which are made from the state.
    onInterfaceTextChanged(this, [this] {
        retranslate();
        redraw();
    });
    connect(&myTheme(), &CustomTheme::changed, this, [this] {
        retranslate();
        redraw();
    });
    // Design units follow the window: fonts and the laid-out entries take the new sizes.
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, [this] {
        retranslate();
        redraw();
    });
    // The first drawing comes before loading, so the panes have a defined content until the state
    // reports its data.
    redraw();
    _state->initList(_payload.id);
}

BooksAndChapters::~BooksAndChapters() {
    // Nothing pending may run against a closed screen.
    _state->close();
}

QLineEdit *BooksAndChapters::searchEdit() const {
    return _search->edit();
}

QAbstractButton *BooksAndChapters::clearButton() const {
    return _search->clearButton();
}

void BooksAndChapters::openIntroduction() {
    if (Navigator *navigator = navigationService().navigationKey)
        navigator->push(new BookMuqaddimaScreen, Navigator::Transition::slide);
}

// True means opened or merely queued: before loading nothing can be checked, and a later failure
// is not reported to the caller. A second call before loading replaces the place that was waiting.
bool BooksAndChapters::continueAt(const ReadingPlace &place) {
    if (_state->allKitaabs().isEmpty()) {
        _pendingPlace = place;
        return true;
    }
    return applyPlace(place);
}

// A baabId of 0 stands for the kitaab's hadiths without a baab. For kitaabId 4 and baabId 0, baab
// stays empty and openAt() takes its direct branch; for baabId 9, a baab 9 belonging to kitaab 4
// must exist.
bool BooksAndChapters::applyPlace(const ReadingPlace &place) {
    const QList<KitaabModel> &kitaabs = _state->allKitaabs();
    const auto kitaab = std::find_if(kitaabs.begin(), kitaabs.end(),
                                     [&](const KitaabModel &k) { return k.id == place.kitaabId; });
    std::optional<KalvoraBaabModel> baab;
    if (place.baabId != 0) {
        for (const KalvoraBaabModel &candidate : _state->allBaabs())
            if (candidate.id == place.baabId && kitaab != kitaabs.end() &&
                candidate.idKitaab == kitaab->id)
                baab = candidate;
    }
    const bool found = kitaab != kitaabs.end() && (place.baabId == 0 || baab);
    // The place is forgotten as well when openAt() refuses it. Since mark is false here, a baab
    // that no longer holds the saved hadith is still opened.
    if (!found || !openAt(*kitaab, baab, place.hadithId, false)) {
        // The volume no longer holds that place: it opens as usual.
        ReadingPlaces::instance().forget(_payload.id);
        return false;
    }
    return true;
}

// Pushes the reader on a baab, or on the kitaab's direct hadiths when baab is empty. The refusals
// all come before the push, so a false result leaves the screen and its selection as they were.
// With mark set, a baab is opened only if it holds the hadith.
bool BooksAndChapters::openAt(const KitaabModel &kitaab,
                              const std::optional<KalvoraBaabModel> &baab, std::int64_t hadithId,
                              bool mark) {
    Navigator *navigator = navigationService().navigationKey;
    if (!navigator)
        return false;
    HadithView *view = nullptr;
    if (baab) {
        // Every baab of the kitaab, whatever the search lets through, so the steps reach it.
        QList<KalvoraBaabModel> baabs;
        int position = -1;
        for (const KalvoraBaabModel &candidate : _state->allBaabs()) {
            if (candidate.idKitaab != kitaab.id)
                continue;
            // The position is the number of baabs collected so far, read before the append. For
            // baabs 11, 12 and 13 and a wanted 12, one is in the list when 12 is met, giving 1. A
            // baab of another kitaab is never met and leaves -1.
            if (candidate.id == baab->id)
                position = int(baabs.size());
            baabs.append(candidate);
        }
        if (position < 0)
            return false;
        // The kitaab's hadiths as the baab entries hand them on (by the kitaab's id).
        QList<HadithModel> hadiths;
        bool holdsHadith = false;
        for (const HadithModel &hadith : _state->allHadiths()) {
            if (hadith.idKitaab != kitaab.id)
                continue;
            hadiths.append(hadith);
            // The list covers the whole kitaab, so finding the id is not enough: the hadith must
            // also belong to the baab being opened.
            holdsHadith = holdsHadith || (hadith.id == hadithId && hadith.idBaab == baab->id);
        }
        if (mark && !holdsHadith)
            return false;
        auto *overlay = new HadithViewOverlay(baabs, kitaab, hadiths, _state->highlightText(),
                                              _payload.id, position);
        // The overlay has its own reader view; it is kept here so that the hadith can be shown in
        // it after the push.
        view = overlay->view();
        navigator->push(overlay, Navigator::Transition::slide);
    } else {
        // The kitaab's hadiths of no baab, as its direct-hadiths box shows them.
        QList<HadithModel> direct;
        for (const HadithModel &hadith : _state->allHadiths())
            if (hadith.idBaab == 0 && hadith.idKitaab == kitaab.kitaabNumber)
                direct.append(hadith);
        if (direct.isEmpty())
            return false;
        view = new HadithView(KalvoraBaabModel(), kitaab, direct, _state->highlightText(),
                              _payload.id);
        navigator->push(view, Navigator::Transition::slide);
    }
    // The position counts within the kitaabs the search lets through. For a kitaab that is
    // filtered out, indexOf() gives -1, and the state receives the kitaab with no row. Selecting
    // it makes the screen under the reader show the same kitaab.
    const int shownPosition = int(_state->shownKitaabs().indexOf(kitaab));
    _state->selectKitaab(shownPosition, kitaab);
    // An id of 0 names no hadith: the reader is then left as it opened.
    if (hadithId != 0)
        view->showHadith(hadithId, mark);
    return true;
}

// Resolves the number against the hadiths loaded at this moment and, unlike openHadith(), queues
// nothing. Each outcome sets the field's message, and success sets an empty one to remove an
// earlier complaint.
bool BooksAndChapters::goToHadith(const QString &typed) {
    const std::optional<std::int64_t> number = HadithNumber::parse(typed);
    if (!number) {
        _goTo->showMessage(t(QStringLiteral("Hadis raqamini kiriting")));
        return false;
    }
    const QList<HadithModel> &hadiths = _state->allHadiths();
    const int index = HadithNumber::indexOf(hadiths, *number);
    // The index is tested first, because at() must not be called with a negative one.
    if (index < 0 || !openHadithModel(hadiths.at(index))) {
        // The parsed number is shown, not the typed text, and the sentence is put together before
        // translation: 52 gives "52-hadis topilmadi".
        _goTo->showMessage(t(QString::number(*number) + QStringLiteral("-hadis topilmadi")));
        return false;
    }
    _goTo->showMessage(QString());
    return true;
}

// Waits for loading under the same terms as continueAt(): true may only mean queued, and a newer
// id replaces the waiting one.
bool BooksAndChapters::openHadith(std::int64_t hadithId) {
    if (_state->allKitaabs().isEmpty()) {
        _pendingHadith = hadithId;
        return true;
    }
    return applyHadith(hadithId);
}

// Searches by the hadith's id, whereas goToHadith() searches by the number a reader types. An
// unknown id gives false and opens nothing.
bool BooksAndChapters::applyHadith(std::int64_t hadithId) {
    const QList<HadithModel> &hadiths = _state->allHadiths();
    const auto hadith = std::find_if(hadiths.begin(), hadiths.end(),
                                     [hadithId](const HadithModel &h) { return h.id == hadithId; });
    return hadith != hadiths.end() && openHadithModel(*hadith);
}

// Finds where a hadith belongs, then opens and marks it there. With a baab, the kitaab comes from
// the baab's idKitaab and not from the hadith: idBaab 7, whose baab names kitaab 2, opens kitaab
// 2.
bool BooksAndChapters::openHadithModel(const HadithModel &hadith) {
    const QList<KitaabModel> &kitaabs = _state->allKitaabs();
    std::optional<KalvoraBaabModel> baab;
    std::optional<KitaabModel> kitaab;
    if (hadith.idBaab != 0) {
        for (const KalvoraBaabModel &candidate : _state->allBaabs())
            if (candidate.id == hadith.idBaab)
                baab = candidate;
        for (const KitaabModel &candidate : kitaabs)
            if (baab && candidate.id == baab->idKitaab)
                kitaab = candidate;
    } else {
        for (const KitaabModel &candidate : kitaabs)
            if (hadith.idKitaab == candidate.kitaabNumber && !kitaab)
                kitaab = candidate;
    }
    // The order guards the dereference: openAt() is reached only with a kitaab, and with a baab
    // whenever the hadith names one. A dangling baab or kitaab id therefore ends in false.
    return kitaab && (hadith.idBaab == 0 || baab) && openAt(*kitaab, baab, hadith.id, true);
}

// Sets fonts and colours along with the texts, since it also runs when the theme or the window
// size changes and du::ri() then gives other pixel sizes.
void BooksAndChapters::retranslate() {
    const AppTheme &theme = myTheme().theme();
    _title->setFont(fonts::interfaceFont(du::ri(24), fonts::semiBold));
    QPalette palette = _title->palette();
    palette.setColor(QPalette::WindowText, kTitleOrange);
    _title->setPalette(palette);
    _title->setText(t(_payload.title));
    _search->setHint(t(QStringLiteral("Qidirish")));
    _goTo->retranslate();

    _placeholder->setFont(fonts::interfaceFont(du::ri(18)));
    palette = _placeholder->palette();
    palette.setColor(QPalette::WindowText, theme.onBackground);
    _placeholder->setPalette(palette);
}

// Rebuilds the rows from the state on each call and keeps nothing between calls, so it may be
// called at any time, also before the volume is loaded.
void BooksAndChapters::redraw() {
    QList<KitaabList::Row> rows;
    const QList<KitaabModel> &shown = _state->shownKitaabs();
    rows.reserve(shown.size());
    for (const KitaabModel &kitaab : shown)
        rows.append({kitaab, KitaabList::rowHtml(kitaab, _state->baabCountOfKitaab(kitaab))});
    _kitaabs->setRows(std::move(rows), _state->selectedPosition());

    // Without a selected kitaab the BabView is not drawn at all, so the current baab it remembers
    // stays as the last drawing left it.
    if (!_state->selectedKitaab()) {
        _right->setCurrentWidget(_placeholder);
        return;
    }
    _right->setCurrentWidget(_kitaabPane);
    _babView->draw(*_state, _payload.id);
}

void BooksAndChapters::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), myTheme().theme().scaffoldBackground);
}
