/*
 * Joins the baab's cards, the note store and one floating editor widget on top of the lazy list.
 * The cards object is the list's delegate and knows which item holds which card, so the methods
 * here turn a card index into an item index, let the list measure or place that item, and shift
 * card-local rectangles into viewport coordinates. The editor is a real widget over room that its
 * card reserves, and each paint puts it back over that room. Changes that can alter heights
 * invalidate items, while changes of look only repaint the viewport.
 */
#include "ui/screens/hadith/hadith_list_area.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "core/bloc_registry.h"
#include "ui/screens/hadith/hadith_cards.h"
#include "ui/screens/hadith/hadith_note_editor.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/slider_value.h"

#include <QApplication>
#include <QPlainTextEdit>

HadithListArea::HadithListArea(QWidget *parent)
    : LazyItemList(parent), _cards(std::make_unique<HadithCards>()) {
    _cards->setOnBookmarkTapped([this](int card) { Q_EMIT bookmarkClicked(card); });
    // A child of the viewport, so the rectangle from noteEditorRect can be used as its geometry
    // without conversion.
    _editor = new HadithNoteEditor(viewport());
    _editor->hide();
    connect(_editor, &HadithNoteEditor::cancelled, this, &HadithListArea::closeNoteEditor);
    connect(_editor, &HadithNoteEditor::saved, this, [this](const QString &text) {
        // The signal carries just the text. The card it belongs to is the one the cards object has
        // recorded as open.
        const int card = _cards->editorCard();
        if (!_notes || card < 0)
            return;
        // A note that could not be stored stays in the editor, so nothing typed is lost.
        if (_notes->setNote(_cards->hadith(card).id, text))
            closeNoteEditor();
    });
    applyDesignSize();
    setDelegate(_cards.get());
    BlocRegistry *registry = BlocRegistry::current();
    if (SliderValue *slider = registry ? registry->get<SliderValue>() : nullptr)
        connect(slider, &SliderValue::changed, this, &HadithListArea::settingsChanged);
    onInterfaceTextChanged(this, [this] { settingsChanged(); });
    // A theme change is treated as a change of look: the measured heights are kept and the
    // viewport is repainted. The slider, script and design size go through settingsChanged, which
    // measures again.
    connect(&myTheme(), &CustomTheme::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&ScreenUtil::instance(), &ScreenUtil::sizeChanged, this,
            &HadithListArea::settingsChanged);
}

HadithListArea::~HadithListArea() {
    // _cards is destroyed before the base class destructor runs, so the list must let go of its
    // delegate here or it would hold a dangling pointer.
    setDelegate(nullptr);
}

void HadithListArea::setNotes(HadithNotes *notes) {
    _notes = notes;
    if (!notes) {
        _cards->setNoteSource({});
        _cards->setOnNoteTapped({});
        invalidateAll();
        return;
    }
    // The lambda keeps the bare pointer, so the notes object must stay alive for as long as it is
    // set here.
    _cards->setNoteSource([notes](const HadithModel &hadith) { return notes->note(hadith.id); });
    _cards->setOnNoteTapped([this](int card) {
        if (_cards->editorCard() == card)
            closeNoteEditor();
        else
            openNoteEditor(card);
    });
    connect(notes, &HadithNotes::changed, this, [this](std::int64_t hadithId) {
        // The loop does not stop at the first match, so a hadith listed twice has both of its
        // items measured again.
        for (int card = 0; card < _cards->cardCount(); ++card)
            if (_cards->hadith(card).id == hadithId)
                invalidate(_cards->itemOfCard(card));
        viewport()->update();
    });
    invalidateAll();
}

void HadithListArea::openNoteEditor(int card) {
    if (!_notes || card < 0 || card >= _cards->cardCount())
        return;
    // Closing comes first because it reads the old card index, which setEditorCard then
    // overwrites. The new card's item must be invalidated after its room is reserved, and the
    // editor is placed before it is shown so that it does not flash at its former position.
    closeNoteEditor();
    _cards->setEditorCard(card, HadithNoteEditor::preferredHeight());
    _editor->setText(_notes->note(_cards->hadith(card).id));
    invalidate(_cards->itemOfCard(card));
    ensureItemVisible(_cards->itemOfCard(card));
    placeEditor();
    _editor->show();
    _editor->textEdit()->setFocus(Qt::OtherFocusReason);
}

void HadithListArea::closeNoteEditor() {
    const int card = _cards->editorCard();
    // With no editor open this does nothing, so callers such as setContent need not check first.
    if (card < 0)
        return;
    // Asked before hiding, because a hidden widget gives up the focus and the answer would be
    // lost. The list takes the focus over only if the editor had it.
    const bool hadFocus = _editor->isAncestorOf(QApplication::focusWidget());
    _cards->setEditorCard(-1, 0);
    _editor->hide();
    if (card < _cards->cardCount())
        invalidate(_cards->itemOfCard(card));
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

int HadithListArea::noteEditorCard() const {
    return _cards->editorCard();
}

QTextDocument *HadithListArea::noteDocument(int index) {
    // Measuring comes first, so that the document has been laid out by the time it is handed over.
    ensureMeasured(_cards->itemOfCard(index));
    return _cards->noteDocument(index);
}

QRect HadithListArea::noteButtonRect(int index) {
    const QRect card = cardRect(index);
    // The item may be taller than the card's box, since it also holds the open editor, so the
    // button is placed by the box size. A button at (10, 20) in a card at (16, 300) ends up at
    // (26, 320), and fractions are rounded outwards.
    return _cards->noteButton(index, _cards->cardBoxSize(index, card.size()))
        .translated(card.topLeft())
        .toAlignedRect();
}

QRect HadithListArea::noteEditorRect() {
    const int card = _cards->editorCard();
    if (card < 0)
        return {};
    const QRect item = cardRect(card);
    return _cards->editorRect(card, item.size()).translated(item.topLeft()).toAlignedRect();
}

void HadithListArea::placeEditor() {
    if (_cards->editorCard() < 0)
        return;
    const QRect place = noteEditorRect();
    // This runs at each paint, so the widget is touched only when its place has really changed.
    if (_editor->geometry() != place)
        _editor->setGeometry(place);
}

void HadithListArea::paintEvent(QPaintEvent *event) {
    LazyItemList::paintEvent(event);
    // The editor follows its card as the list scrolls and its heights settle.
    placeEditor();
}

void HadithListArea::applyDesignSize() {
    const HadithCards::Metrics m = HadithCards::Metrics::current();
    setSpacing({m.topMargin, m.itemGap, m.sideMargin, m.itemGap});
    // At small design sizes the step stays at 20 pixels: a scaled 48 that comes out as 14 is
    // raised to 20.
    setScrollStep(std::max(20, du::hi(48)));
}

void HadithListArea::settingsChanged() {
    applyDesignSize();
    invalidateAll();
}

void HadithListArea::setContent(QString prefaceHtml, QList<HadithModel> hadiths,
                                std::optional<QString> highlight) {
    // The open card's index refers to the old content, so the editor closes before the cards are
    // replaced. Text not yet saved is not stored. The reset comes last, when the delegate already
    // has the new items.
    closeNoteEditor();
    _cards->setContent(std::move(prefaceHtml), std::move(hadiths), std::move(highlight));
    reset();
}

void HadithListArea::setBookmarkedTest(std::function<bool(const HadithModel &)> isBookmarked) {
    _cards->setBookmarkedTest(std::move(isBookmarked));
    viewport()->update();
}

int HadithListArea::cardCount() const {
    return _cards->cardCount();
}

bool HadithListArea::hasPreface() const {
    return _cards->hasPreface();
}

QString HadithListArea::emptyMessage() const {
    return _cards->emptyMessage();
}

QTextDocument *HadithListArea::arabicDocument(int index) {
    ensureMeasured(_cards->itemOfCard(index));
    return _cards->arabicDocument(index);
}

QTextDocument *HadithListArea::uzbekDocument(int index) {
    ensureMeasured(_cards->itemOfCard(index));
    return _cards->uzbekDocument(index);
}

QTextDocument *HadithListArea::prefaceDocument() {
    if (!_cards->hasPreface())
        return nullptr;
    // The preface, where there is one, is item 0.
    ensureMeasured(0);
    return _cards->prefaceDocument();
}

QString HadithListArea::uzbekHtml(int index) {
    return _cards->uzbekHtml(index);
}

QString HadithListArea::bookmarkLabel(int index) const {
    return _cards->bookmarkLabel(index);
}

QRect HadithListArea::cardRect(int index) {
    return itemRect(_cards->itemOfCard(index));
}

QRect HadithListArea::bookmarkButtonRect(int index) {
    const QRect card = cardRect(index);
    return _cards->bookmarkButton(index, _cards->cardBoxSize(index, card.size()))
        .translated(card.topLeft())
        .toAlignedRect();
}

void HadithListArea::scrollToCard(int index) {
    scrollToItem(_cards->itemOfCard(index));
}

int HadithListArea::cardAt(QPoint viewportPos) const {
    return _cards->cardOfItem(itemAt(viewportPos));
}

int HadithListArea::topCard() const {
    if (_cards->cardCount() == 0)
        return -1;
    // The first card reaching below the top edge: look just under the edge, then past the gaps.
    const int x = viewport()->width() / 2;
    // A step is longer than the gap and top margin together, so two probes in a row cannot land in
    // the same gap. With a gap of 12 and a top margin of 16 the step is 29, and the probes fall at
    // y = 1, 30, 59.
    const int step = std::max(1, int(spacing().gap + spacing().top) + 1);
    // The lower bound of 2 gives at least the probe at y = 1, even in a viewport without height.
    for (int y = 1; y < std::max(2, viewport()->height()); y += step) {
        const int item = itemAt(QPoint(x, y));
        if (item < 0)
            continue;
        const int card = _cards->cardOfItem(item);
        // The preface belongs to no card, so the item after it is taken, held to the last card.
        return card >= 0 ? card : std::min(_cards->cardCount() - 1, _cards->cardOfItem(item + 1));
    }
    return 0;
}

void HadithListArea::setCardDecoration(
    std::function<void(QPainter &, int, const QRectF &)> decorate) {
    _cards->setCardDecoration(std::move(decorate));
    viewport()->update();
}
