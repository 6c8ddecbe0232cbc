/*
 * Joins the top bar, the card list, the notes and the keyboard helpers into the screen of one
 * baab, and holds the data they work from. Card indexes are positions in _hadiths, so that list
 * and the content given to the list area must be replaced together, as setBaab does. Copies,
 * pictures, the PDF and bookmarks are built from the same held baab, kitaab, hadiths and volume
 * id. A jump to a hadith waits until the list has a width. The reading place is recorded once
 * scrolling settles, and directly after a jump, a change of baab and on destruction.
 */
#include "ui/screens/hadith/hadith_view.h"

#include "ui/widgets/accessibility.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "blocs/hadith_notes/hadith_notes.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "core/bloc_registry.h"
#include "data/models/bookmark_model.h"
#include "data/repositories/bookmark_store.h"
#include "ui/export/export_actions.h"
#include "ui/export/hadith_picture.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_keys.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/rounded_box.h"
#include "ui/widgets/slider_popup_menu_button.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/toggle_screen_button.h"
#include "utils/bounded_html.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/reading_places.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kBackOrange(0xFF, 0x87, 0x01);

// The back arrow.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget *parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("backButton"));
        a11y::setName(this, QStringLiteral("Orqaga"));
    }
    QSize sizeHint() const override { return {du::ri(32), du::ri(32)}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The arrow stays square and centred: in a button 40 wide and 32 high it is 32 wide and
        // starts at x = 4. The pixel ratio is passed along so that it stays sharp on dense
        // screens.
        const int side = std::min(width(), height());
        const QSize size(side, side);
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           SvgIcon::render(QStringLiteral("assets/svg/arrow-left2.svg"), size,
                                           std::nullopt, devicePixelRatioF()));
    }
};

bool latinScript() {
    return ExportActions::latinScript();
}

QString prefaceOf(const KalvoraBaabModel &baab) {
    // Content of nothing but white space counts as no preface, and the empty result makes the list
    // leave the preface box out.
    if (QStringView(baab.content).trimmed().isEmpty())
        return {};
    BoundedHtml::Bounded bounded = BoundedHtml::bound(baab.content);
    // The notice is added before the tags are replaced, so it goes through the same conversion as
    // the text it follows.
    if (bounded.shortened)
        bounded.html += BoundedHtml::noticeHtml();
    return StringExtensions::replaceHtmlTags(bounded.html);
}

} // namespace

HadithView::HadithView(KalvoraBaabModel baab, KitaabModel kitaab, QList<HadithModel> hadiths,
                       std::optional<QString> highlightText, std::int64_t volumeId, QWidget *parent)
    : QWidget(parent), _baab(std::move(baab)), _kitaab(std::move(kitaab)),
      _hadiths(std::move(hadiths)), _highlightText(std::move(highlightText)), _volumeId(volumeId),
      _bookmarkKeys(BookmarkStore::loadKeys()) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new RoundedBox(RoundedBox::Fill::scaffoldBackground, 0, this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setSpacing(0);
    auto *back = new BackButton(bar);
    connect(back, &QAbstractButton::clicked, this, [] { navigationService().goBack(); });
    row->addWidget(back);
    row->addSpacing(0); // 8 w
    _backTitle = new QLabel(bar);
    _backTitle->setObjectName(QStringLiteral("backTitle"));
    _backTitle->setTextFormat(Qt::PlainText);
    row->addWidget(_backTitle);
    row->addStretch(1);
    _pdfButton = new PdfButton(bar);
    connect(_pdfButton, &QAbstractButton::clicked, this, [this] { exportPdf(); });
    row->addWidget(_pdfButton);
    row->addSpacing(0); // 16 w
    _sizeButton = new SliderPopupMenuButton(bar);
    row->addWidget(_sizeButton);
    row->addSpacing(0); // 16 w
    auto *toggle = new ToggleScreenButton(bar);
    row->addWidget(toggle);
    row->addSpacing(0); // 24 w
    column->addWidget(bar);

    _list = new HadithListArea(this);
    _list->setBookmarkedTest([this](const HadithModel &hadith) { return isBookmarked(hadith); });
    connect(_list, &HadithListArea::bookmarkClicked, this, &HadithView::toggleBookmark);
    _notes = new HadithNotes(_volumeId, {}, this);
    _list->setNotes(_notes);
    column->addWidget(_list, 1);

    // The spacers are added with width 0 and get their real widths here, so the bar can follow the
    // design size without being rebuilt.
    const auto relayout = [this, bar, row] {
        bar->setFixedHeight(du::hi(64));
        row->setContentsMargins(du::wi(24), 0, 0, 0);
        // The numbers are positions in the row, counting widgets, spacers and the stretch from 0:
        // back button 0, spacer 1, title 2, stretch 3, PDF button 4, spacer 5 and so on. Adding or
        // moving something in the bar shifts them, and spacerItem gives null for a position that
        // holds a widget.
        row->itemAt(1)->spacerItem()->changeSize(du::wi(8), 0);
        row->itemAt(5)->spacerItem()->changeSize(du::wi(16), 0);
        row->itemAt(7)->spacerItem()->changeSize(du::wi(16), 0);
        row->itemAt(9)->spacerItem()->changeSize(du::wi(24), 0);
        // A layout does not notice that a spacer's size was changed, so it has to be told to
        // compute again.
        row->invalidate();
        retranslate();
    };
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this, relayout);
    connect(&myTheme(), &CustomTheme::changed, bar, qOverload<>(&QWidget::update));
    onInterfaceTextChanged(this, [this] { retranslate(); });
    relayout();

    _list->setContent(prefaceOf(_baab), _hadiths, _highlightText);

    _focus = new HadithCardFocus(_list);
    _keys = new HadithViewKeys(this, _focus);
    _list->installEventFilter(this);
    // Each scroll movement restarts the timer, so the place is recorded once the list has been
    // still for half a second and not at each step of the scroll.
    _placeTimer.setSingleShot(true);
    _placeTimer.setInterval(500);
    connect(&_placeTimer, &QTimer::timeout, this, &HadithView::recordPlace);
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, &_placeTimer,
            qOverload<>(&QTimer::start));
    recordPlace();
}

HadithView::~HadithView() {
    // A scroll within the last half second may still be waiting on the timer, so the place is
    // recorded now, while the list still exists.
    recordPlace();
    // The keys watch this view: they go before its parts do.
    delete _keys;
    _keys = nullptr;
}

void HadithView::setBaab(KalvoraBaabModel baab, QList<HadithModel> hadiths) {
    _baab = std::move(baab);
    _hadiths = std::move(hadiths);
    _list->setContent(prefaceOf(_baab), _hadiths, _highlightText);
    // A pending jump holds an index into the old hadiths and would lead to an unrelated card in
    // the new ones.
    _pendingCard.reset();
    _focus->reset();
    recordPlace();
}

QString HadithView::copyText(int card) const {
    // An index outside the list gives an empty text, on which copyCard leaves the clipboard as it
    // was.
    if (card < 0 || card >= _hadiths.size())
        return {};
    return HadithCopyText::build(
        HadithCopyText::sourceIn(_hadiths.at(card), _kitaab, _baab, _volumeId), latinScript());
}

void HadithView::copyCard(int card) {
    const QString text = copyText(card);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QImage HadithView::picture(int card) const {
    // An index outside the list gives a null image, which savePicture takes as a sign to ask for
    // nothing.
    if (card < 0 || card >= _hadiths.size())
        return {};
    const bool latin = latinScript();
    const HadithCopyText::Source source =
        HadithCopyText::sourceIn(_hadiths.at(card), _kitaab, _baab, _volumeId);
    return HadithPicture::render({source.hadith.arContent, source.hadith.uzContent,
                                  HadithCopyText::reference(source, latin)},
                                 latin, myTheme().isDark());
}

void HadithView::copyPicture(int card) {
    ExportActions::copyPicture(picture(card));
}

QFileDialog *HadithView::savePicture(int card) {
    const QImage image = picture(card);
    if (image.isNull())
        return nullptr;
    // For volume 3 and hadith number 125 the base name is "hadis-3-125". The index is known to be
    // valid here, since picture would have returned a null image otherwise.
    const QString name = QStringLiteral("hadis-%1-%2")
                             .arg(_volumeId)
                             .arg(HadithCopyText::plainText(_hadiths.at(card).hadisNr));
    return ExportActions::askToSavePicture(this, image,
                                           ExportActions::fileName(name, QStringLiteral("png")));
}

HadithPdf::Document HadithView::pdfDocument() const {
    return HadithPdf::baabDocument(_volumeId, _kitaab, _baab, _hadiths, latinScript());
}

QFileDialog *HadithView::exportPdf() {
    const QString name = QStringLiteral("bob-%1-%2-%3")
                             .arg(_volumeId)
                             .arg(_kitaab.kitaabNumber)
                             .arg(_baab.baabNumber.toString());
    // The document is passed as a function that reads the view when it is called, so it holds the
    // baab shown at that moment, while the file name is fixed now.
    return ExportActions::askToExportPdf(
        this, [this] { return pdfDocument(); },
        ExportActions::fileName(name, QStringLiteral("pdf")));
}

bool HadithView::showHadith(std::int64_t hadithId, bool mark) {
    int card = -1;
    // The search ends at the first match, since card is then no longer negative.
    for (int i = 0; i < _hadiths.size() && card < 0; ++i)
        if (_hadiths[i].id == hadithId)
            card = i;
    if (card < 0)
        return false;
    // A newer request replaces one still waiting. The result is true even when the jump has to
    // wait for the list to be shown.
    _pendingCard = std::make_pair(card, mark);
    if (_list->isVisible() && _list->viewport()->width() > 0)
        applyPendingHadith();
    return true;
}

void HadithView::applyPendingHadith() {
    if (!_pendingCard)
        return;
    // The pair is copied before the reset, so both values stay valid. Clearing the request before
    // acting on it means that further queued calls find nothing to do.
    const auto [card, mark] = *_pendingCard;
    _pendingCard.reset();
    _list->scrollToCard(card);
    _focus->setFocusedCard(card, false);
    _list->setFocus(Qt::OtherFocusReason);
    if (mark)
        _focus->mark(card);
    // Records at once and stops the timer that the scroll above may have started, so the same
    // place is not recorded again half a second later.
    recordPlace();
}

bool HadithView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _list && (event->type() == QEvent::Show || event->type() == QEvent::Resize) &&
        _pendingCard && _list->viewport()->width() > 0)
        QTimer::singleShot(0, this, [this] { applyPendingHadith(); });
    return QWidget::eventFilter(watched, event);
}

void HadithView::recordPlace() {
    // A recording still waiting on the timer is covered by this one.
    _placeTimer.stop();
    // Without a volume there is nothing to file the place under, so nothing is remembered.
    if (_volumeId == 0)
        return;
    // The kitaab's hadiths of no baab are shown with a baab that is not theirs.
    const bool direct = !_hadiths.isEmpty() && _hadiths.first().idBaab == 0;
    const int top = _list->topCard();
    ReadingPlace place;
    place.kitaabId = _kitaab.id;
    place.baabId = direct ? 0 : _baab.id;
    // topCard gives -1 for a baab without hadiths. The baab is then still remembered, with 0 as
    // the hadith.
    place.hadithId = top >= 0 && top < _hadiths.size() ? _hadiths.at(top).id : 0;
    ReadingPlaces::instance().remember(_volumeId, place);
}

bool HadithView::isBookmarked(const HadithModel &hadith) const {
    // The key joins the volume and the hadith id, so equal ids in two volumes are told apart.
    return _bookmarkKeys.contains(BookmarkModel::identity(_volumeId, hadith.id));
}

void HadithView::toggleBookmark(int index) {
    if (index < 0 || index >= _hadiths.size())
        return;
    const BookmarkModel bookmark =
        BookmarkModel::fromHadith(_hadiths.at(index), _volumeId, _baab, _kitaab);
    // The same key set is handed to the store and read by isBookmarked. The cards ask for the
    // state as they paint, so a repaint is enough and no heights are measured again.
    BookmarkStore::toggle(bookmark, _bookmarkKeys);
    _list->viewport()->update();
}

void HadithView::retranslate() {
    // relayout calls this too, because the font size depends on the design size as well as on the
    // interface script.
    _backTitle->setFont(fonts::interfaceFont(du::sp(20)));
    QPalette palette = _backTitle->palette();
    palette.setColor(QPalette::WindowText, kBackOrange);
    _backTitle->setPalette(palette);
    _backTitle->setText(t(QStringLiteral("Ortga qaytish")));
}
