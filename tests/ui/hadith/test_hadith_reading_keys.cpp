// The reading keys of the hadith view (on the real overlay, with key events), the focused card
// and its ring, the brief mark, copying a card, and the place the view records.
#include "hadith_fixture.h"
#include "support/test_env.h"

#include "blocs/books_and_chapters/hadith_copy_text.h"
#include "data/repositories/bookmark_store.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_keys.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_note_editor.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/widgets/slider_popup_menu_button.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/reading_places.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// Every overlay here is opened under this volume. It prefixes the bookmark keys, so hadith 2002 is
// stored as 236_2002, and the reading place is looked up and forgotten by it.
constexpr std::int64_t kVolume = 236;

// The second argument is the baab number that a copied card names: baab 12 is number 3 and is
// quoted as 3-bob.
QList<KalvoraBaabModel> threeBaabs() {
    return {sample::baab(10, 1), sample::baab(11, 2), sample::baab(12, 3)};
}

// Baab 10: twelve long cards (more than a page); baab 11: two; baab 12: one.
QList<HadithModel> kitaabHadiths() {
    // The hadiths of all three baabs go to the overlay in one list, and the view shows those of
    // the current baab. A card's position can be read from its id: in baab 10 card i has id 2000 +
    // i, so 2006 is card 6.
    QList<HadithModel> hadiths;
    for (int i = 0; i < 12; ++i) {
        HadithModel h = i % 2 ? sample::second(10) : sample::first(10);
        h.id = 2000 + i;
        h.hadisNr = QString::number(i + 1);
        hadiths << h;
    }
    HadithModel a = sample::first(11);
    a.id = 2100;
    HadithModel b = sample::second(11);
    b.id = 2101;
    // hadisNr stays as the sample has it, so the copied reference ends in 1047 although the id
    // becomes 2200.
    HadithModel c = sample::first(12);
    c.id = 2200;
    // A paragraph tag, quote entities and an escaped ampersand, which the copy test expects to
    // come out as plain characters. The text is stored in Cyrillic and is transliterated for the
    // Latin row.
    c.uzContent = QStringLiteral("<p>&laquo;Амаллар&raquo; ниятларга боғлиқдир &amp; ҳар бир "
                                 "кишига ният қилган нарсаси бўлади.</p>");
    hadiths << a << b << c;
    return hadiths;
}

// The bounds leave room for blended shades. Pure orange (255, 165, 0) passes, white fails on green
// and blue, and a dark background fails on red.
bool isOrange(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 110 && qGreen(pixel) < 190 && qBlue(pixel) < 110;
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so every row
// starts with a fresh overlay on baab 10. The tests send key events to the focused widget and read
// the outcome from the list, the card focus, the clipboard or the stored settings. Those that
// press keys first wait for the list to have the focus, because a key goes wherever the focus is.
class TestHadithReadingKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void upDownAndTabMoveTheFocusedCard();
    void tabLeavesTheListPastItsEnds();
    void ctrlLeftRightStepBaabs();
    void pageKeysScrollTheCards_data();
    void pageKeysScrollTheCards();
    void ctrlDTogglesTheFocusedBookmark();
    void noteAndExportKeysActOnTheFocusedCard();
    void ctrlPlusMinusChangeTheUzbekSizeWithinItsRange();
    void ctrlCCopiesTheFocusedCard_data();
    void ctrlCCopiesTheFocusedCard();
    void contextMenuCopies();
    void focusRingOnlyWhileTheListHasTheFocus_data();
    void focusRingOnlyWhileTheListHasTheFocus();
    void markFades();
    void placeIsRecorded();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<HadithViewOverlay> open(int start = 0);
    // Looked up through the overlay at each call and not kept, so that the helpers reach the view
    // that is current after a step to another baab.
    HadithListArea *list() { return _overlay->view()->listArea(); }
    HadithCardFocus *focus() { return _overlay->view()->cardFocus(); }
    // The key goes to whichever widget holds the focus, as it would for a user. When the focus has
    // left the list, it must be given back before the next press meant for the cards.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // Shared by the whole run. It is declared before the overlay, so on destruction the overlay
    // goes first.
    std::unique_ptr<HadithFixture> _fixture;
    std::unique_ptr<HadithViewOverlay> _overlay;
};

void TestHadithReadingKeys::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
}

// Script, theme and sizes are set through the shared fixture and tests change them, so they are
// put back before the overlay is built. increment and uzIncrement take the new size itself, not a
// step: 3.0 gives Uzbek text of 7 x 3 = 21 pixels.
void TestHadithReadingKeys::init() {
    _fixture->setScript(Transliteration::latin);
    _fixture->setTheme(ThemeMode::light);
    _fixture->sizes()->increment(4.0);
    _fixture->sizes()->uzIncrement(3.0);
    _overlay = open();
}

// The overlay has to go first. Its destruction records the reading place, so forgetting the volume
// earlier would leave a place behind for the next test.
void TestHadithReadingKeys::cleanup() {
    _overlay.reset();
    PreferencesStore::instance().remove(QString::fromLatin1(BookmarkStore::kKey));
    ReadingPlaces::instance().forget(kVolume);
}

std::unique_ptr<HadithViewOverlay> TestHadithReadingKeys::open(int start) {
    auto overlay = std::make_unique<HadithViewOverlay>(
        threeBaabs(), sample::kitaab(), kitaabHadiths(), std::nullopt, kVolume, start);
    // A fixed size, because the tests depend on the layout: the cards of baab 10 must overflow the
    // page for the scrolling checks.
    overlay->resize(1200, 800);
    overlay->show();
    overlay->activateWindow();
    // An inactive window gives just a warning here. A test that needs the keyboard focus then
    // fails at its own wait.
    if (!QTest::qWaitForWindowActive(overlay.get()))
        qWarning("the window did not become active");
    overlay->view()->listArea()->setFocus();
    // Lets pending show, layout and focus events run before a test looks at the view.
    QCoreApplication::processEvents();
    return overlay;
}

// Down and Tab step forward by one card, Up and Shift+Tab back by one. The path is 0, 1, 2, then
// two steps up to 0, where another Up has no effect; nine Downs then reach card 9.
void TestHadithReadingKeys::upDownAndTabMoveTheFocusedCard() {
    QTRY_VERIFY(list()->hasFocus());
    QCOMPARE(focus()->focusedCard(), 0);
    press(Qt::Key_Down);
    QCOMPARE(focus()->focusedCard(), 1);
    press(Qt::Key_Tab);
    QCOMPARE(focus()->focusedCard(), 2);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(focus()->focusedCard(), 0);
    press(Qt::Key_Up); // stays on the first card
    QCOMPARE(focus()->focusedCard(), 0);
    // Far down the list: the focused card is brought into view.
    for (int i = 0; i < 9; ++i)
        press(Qt::Key_Down);
    QCOMPARE(focus()->focusedCard(), 9);
    const QRect card = list()->cardRect(9);
    // Card rectangles are in viewport coordinates, so a top between 0 and the viewport height
    // means that the card starts on screen. Its bottom may still lie below.
    QVERIFY(card.top() >= 0 && card.top() < list()->viewport()->height());
    // A bar still at 0 would mean that card 9 had been on screen all along and that the test had
    // shown no scrolling.
    QVERIFY(list()->verticalScrollBar()->value() > 0);
    // Qt reports Shift+Tab as Key_Backtab, with the Shift modifier still set.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focus()->focusedCard(), 8);
    // A click on a card focuses it.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->cardRect(9).center());
    QCOMPARE(focus()->focusedCard(), 9);
    QVERIFY(list()->hasFocus());
}

// Tab steps through the cards while there is a next one and leaves the list at the last, so the
// keyboard is not trapped. Shift+Tab does the same at the first card.
void TestHadithReadingKeys::tabLeavesTheListPastItsEnds() {
    QTRY_VERIFY(list()->hasFocus());
    press(Qt::Key_End);
    QCOMPARE(focus()->focusedCard(), 11);
    press(Qt::Key_Tab);
    QVERIFY(!list()->hasFocus()); // on to the next control
    // The focus is on another control now, so the list needs it back before Home can reach it.
    list()->setFocus();
    press(Qt::Key_Home);
    QCOMPARE(focus()->focusedCard(), 0);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!list()->hasFocus());
}

// The index is held within 0 to 2 and does not wrap. The path is 0, still 0, 1, 2, still 2, and
// back to 1.
void TestHadithReadingKeys::ctrlLeftRightStepBaabs() {
    QTRY_VERIFY(list()->hasFocus());
    press(Qt::Key_Left, Qt::ControlModifier); // the first baab: nothing before it
    QCOMPARE(_overlay->currentIndex(), 0);
    press(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(_overlay->currentIndex(), 1);
    QCOMPARE(_overlay->view()->baab().id, 11);
    // Two of the fifteen hadiths belong to baab 11. The card focus starts again at 0 there.
    QCOMPARE(list()->cardCount(), 2);
    QCOMPARE(focus()->focusedCard(), 0);
    press(Qt::Key_Right, Qt::ControlModifier);
    press(Qt::Key_Right, Qt::ControlModifier); // the last baab: nothing after it
    QCOMPARE(_overlay->currentIndex(), 2);
    press(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(_overlay->currentIndex(), 1);
    QCOMPARE(_overlay->view()->baab().id, 11);
}

void TestHadithReadingKeys::pageKeysScrollTheCards_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("PageDown") << int(Qt::Key_PageDown);
    QTest::newRow("PageUp") << int(Qt::Key_PageUp);
    QTest::newRow("End") << int(Qt::Key_End);
    QTest::newRow("Home") << int(Qt::Key_Home);
}

void TestHadithReadingKeys::pageKeysScrollTheCards() {
    QFETCH(int, key);
    QTRY_VERIFY(list()->hasFocus());
    // The cards measured in the background change the scroll range as they come in: wait for
    // the last of them, so that the range checked against is the one the key scrolled in.
    QTRY_VERIFY_WITH_TIMEOUT(list()->allMeasured(), 30000);
    QScrollBar *bar = list()->verticalScrollBar();
    // From the middle there must be a full page both ways, or the page keys would be cut short at
    // an end. With a page of 700 and a maximum of 1500 the start is 750, PageDown gives 1450 and
    // PageUp 50.
    QVERIFY(bar->maximum() > 2 * bar->pageStep());
    // Start in the middle so that every key has somewhere to go.
    bar->setValue(bar->maximum() / 2);
    const int before = bar->value();
    press(key);
    switch (key) {
    case Qt::Key_PageDown:
        QCOMPARE(bar->value(), std::min(bar->maximum(), before + bar->pageStep()));
        break;
    case Qt::Key_PageUp:
        QCOMPARE(bar->value(), std::max(0, before - bar->pageStep()));
        break;
    case Qt::Key_End:
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(focus()->focusedCard(), 11);
        break;
    case Qt::Key_Home:
        QCOMPARE(bar->value(), 0);
        QCOMPARE(focus()->focusedCard(), 0);
        break;
    }
    // The focus follows to a card on screen.
    const QRect card = list()->cardRect(focus()->focusedCard());
    QVERIFY(card.intersects(list()->viewport()->rect()));
    // After a page key the focus lands on the topmost visible card. End is the exception: with the
    // bar at its maximum the last card need not be the top one, yet it takes the focus.
    QCOMPARE(focus()->focusedCard(), key == Qt::Key_End ? 11 : list()->topCard());
}

// The shortcut acts on the focused card, so two Downs aim it at index 2, whose id 2002 gives the
// key 236_2002.
void TestHadithReadingKeys::ctrlDTogglesTheFocusedBookmark() {
    QTRY_VERIFY(list()->hasFocus());
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    HadithView *view = _overlay->view();
    const HadithModel third = view->hadiths().at(2);
    QVERIFY(!view->isBookmarked(third));
    press(Qt::Key_D, Qt::ControlModifier);
    QVERIFY(view->isBookmarked(third));
    QVERIFY(view->bookmarkKeys().contains(QStringLiteral("236_2002")));
    QCOMPARE(list()->bookmarkLabel(2), QStringLiteral("Saqlangan"));
    QVERIFY(!view->isBookmarked(view->hadiths().at(1)));
    // The same store as the button: the record is stored and a new view sees it.
    QCOMPARE(BookmarkStore::loadKeys(), QSet<QString>{QStringLiteral("236_2002")});
    // The second press takes the record out of both the view's keys and the store.
    press(Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!view->isBookmarked(third));
    QVERIFY(BookmarkStore::loadKeys().isEmpty());
}

// Ctrl+E opens the focused card's note editor, Ctrl+Shift+C puts its picture on the clipboard
// (Ctrl+C stays the plain text), Ctrl+P asks where to write the baab as PDF.
void TestHadithReadingKeys::noteAndExportKeysActOnTheFocusedCard() {
    QTRY_VERIFY(list()->hasFocus());
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focus()->focusedCard(), 2);
    // -1 stands for no open editor.
    QCOMPARE(list()->noteEditorCard(), -1);
    press(Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(list()->noteEditorCard(), 2);
    QTRY_VERIFY(list()->noteEditor()->isVisible());
    // The editor is closed and the focus returned, because the next shortcuts are meant for the
    // list and would otherwise go to the editor.
    list()->closeNoteEditor();
    list()->setFocus();
    QTRY_VERIFY(list()->hasFocus());

    // Cleared so that content left by an earlier test cannot satisfy the checks below.
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QImage picture = QApplication::clipboard()->image();
    QCOMPARE(picture.width(), 1080);
    // Each copy replaces the clipboard as a whole: the picture brings no text with it, and the
    // text copied after it leaves no picture.
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    press(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->image().isNull());
    QVERIFY(!QApplication::clipboard()->text().isEmpty());

    HadithView *view = _overlay->view();
    // Absent beforehand, so the dialog found after the key press is the one that Ctrl+P made.
    QVERIFY(!view->findChild<QFileDialog *>(QStringLiteral("exportFileDialog")));
    press(Qt::Key_P, Qt::ControlModifier);
    // press has to return while the dialog is still open. A dialog run in a blocking loop would
    // hang the test before this line.
    QFileDialog *dialog = view->findChild<QFileDialog *>(QStringLiteral("exportFileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    dialog->reject();
}

void TestHadithReadingKeys::ctrlPlusMinusChangeTheUzbekSizeWithinItsRange() {
    QTRY_VERIFY(list()->hasFocus());
    SliderValue *sizes = _fixture->sizes();
    const double arabic = sizes->value();
    press(Qt::Key_Plus, Qt::ControlModifier);
    // Steps of 0.2 have no exact binary form, so the sizes are compared with a tolerance.
    QVERIFY(qFuzzyCompare(sizes->uzValue(), 3.2));
    press(Qt::Key_Equal, Qt::ControlModifier); // the same key without Shift
    QVERIFY(qFuzzyCompare(sizes->uzValue(), 3.4));
    press(Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(sizes->uzValue(), 3.2));
    // From 3.2 nine steps reach 5.0, so the last six presses push against the limit.
    for (int i = 0; i < 15; ++i)
        press(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(sizes->uzValue(), SliderValue::kMaxSize);
    // The cards follow: the Uzbek text is laid out at 7 x 5 pixels.
    QCOMPARE(list()->uzbekDocument(0)->defaultFont().pixelSize(), 35);
    // Ten steps down from 5.0 reach 3.0; the other five must leave it there.
    for (int i = 0; i < 15; ++i)
        press(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(sizes->uzValue(), SliderValue::kMinSize);
    QCOMPARE(sizes->value(), arabic); // the Arabic size is not touched
    // Stored like a slider move.
    QTRY_VERIFY(
        PreferencesStore::instance().getDouble(QString::fromLatin1(SliderValue::kUzbekKey)) == 3.0);
    // Off the sliders' grid (an older stored value): the next step lands on the grid.
    sizes->uzIncrement(3.3);
    press(Qt::Key_Plus, Qt::ControlModifier);
    // A plain step from 3.3 would give 3.5, which is off the grid 3.0, 3.2, 3.4 and so on.
    // Rounding may go either way, so both neighbours are accepted.
    QVERIFY(qFuzzyCompare(sizes->uzValue(), 3.6) || qFuzzyCompare(sizes->uzValue(), 3.4));
}

void TestHadithReadingKeys::ctrlCCopiesTheFocusedCard_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("uzbekStart");
    QTest::addColumn<QString>("reference");
    QTest::newRow("latin") << Transliteration::latin << QStringLiteral("«Amallar» niyatlarga")
                           << QStringLiteral("Sahihul Sarvona, 1-kitob (Vahiyning boshlanishi "
                                             "kitobi), 3-bob, 1047-hadis");
    QTest::newRow("cyrillic") << Transliteration::cyrillic << QStringLiteral("«Амаллар» ниятларга")
                              << QStringLiteral("Саҳиҳул Сарвона, 1-китоб (Ваҳийнинг бошланиши "
                                                "китоби), 3-боб, 1047-ҳадис");
}

void TestHadithReadingKeys::ctrlCCopiesTheFocusedCard() {
    QFETCH(Transliteration, script);
    QFETCH(QString, uzbekStart);
    QFETCH(QString, reference);
    // init opened the overlay in Latin, so the Cyrillic row also covers a change of script in an
    // open view.
    _fixture->setScript(script);
    QTRY_VERIFY(list()->hasFocus());
    // Two baabs on is baab 12, whose single card holds the markup and the entities.
    press(Qt::Key_Right, Qt::ControlModifier);
    press(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(_overlay->view()->baab().id, 12);
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // Blank lines separate the Arabic text, the Uzbek text and the reference, in this order.
    const QStringList blocks = copied.split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), 3);
    // The Arabic block opens with 12 in Arabic-Indic digits, not with the 1047 that the reference
    // names.
    QVERIFY2(blocks[0].startsWith(QString::fromUtf8("\u0661\u0662 - ")), qPrintable(blocks[0]));
    QVERIFY2(blocks[1].startsWith(uzbekStart), qPrintable(blocks[1]));
    QCOMPARE(blocks[2], reference);
    // The markup is gone and the entities are characters ("&amp;" is the text's own "&").
    QVERIFY(!copied.contains(QStringLiteral("<p>")) && !copied.contains(QStringLiteral("</p>")));
    QVERIFY(!copied.contains(QStringLiteral("&amp;")) &&
            !copied.contains(QStringLiteral("&laquo;")));
    QVERIFY(blocks[1].contains(QStringLiteral(" & ")));
    QCOMPARE(copied, _overlay->view()->copyText(0));
}

void TestHadithReadingKeys::contextMenuCopies() {
    QTRY_VERIFY(list()->hasFocus());
    QApplication::clipboard()->clear();
    const QRect second = list()->cardRect(1);
    QVERIFY(second.isValid());
    const QPoint at = second.center();
    // The event carries the point in viewport and in screen coordinates. sendEvent is synchronous,
    // so the menu can be looked up right after it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list()->viewport(), &event);
    QMenu *menu = _overlay->view()->findChild<QMenu *>(QStringLiteral("hadithCardMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    // Opening the menu moves the card focus from 0 to the card under the pointer, so the menu and
    // the keys mean the same card.
    QCOMPARE(focus()->focusedCard(), 1);
    QAction *copy = menu->findChild<QAction *>(QStringLiteral("copyHadith"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("Nusxa olish"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), _overlay->view()->copyText(1));
    menu->close();
    // In Cyrillic the menu says so too.
    _fixture->setScript(Transliteration::cyrillic);
    // Built with no parent to delete it, so the unique_ptr does.
    std::unique_ptr<QMenu> cyrillic(_overlay->view()->keys()->cardMenu(0, nullptr));
    QCOMPARE(cyrillic->actions().first()->text(), QStringLiteral("Нусха олиш"));
}

void TestHadithReadingKeys::focusRingOnlyWhileTheListHasTheFocus_data() {
    QTest::addColumn<ThemeMode>("theme");
    QTest::newRow("light") << ThemeMode::light;
    QTest::newRow("dark") << ThemeMode::dark;
}

void TestHadithReadingKeys::focusRingOnlyWhileTheListHasTheFocus() {
    QFETCH(ThemeMode, theme);
    _fixture->setTheme(theme);
    QTRY_VERIFY(list()->hasFocus());
    // Card 1 has the focus now, so the ring has to show there and be absent on card 0.
    press(Qt::Key_Down);
    const QRect first = list()->cardRect(0);
    const QRect second = list()->cardRect(1);
    // One pixel in from the left edge at mid height, where the ring passes. The point indexes the
    // grabbed image directly, which fits a device pixel ratio of 1.
    const auto edge = [](const QRect &card) { return QPoint(card.left() + 1, card.center().y()); };
    QImage shot = list()->viewport()->grab().toImage();
    QVERIFY(isOrange(shot.pixel(edge(second))));
    QVERIFY(!isOrange(shot.pixel(edge(first))));
    // Elsewhere: no ring.
    _overlay->view()->sizeButton()->setFocus();
    QTRY_VERIFY(!list()->hasFocus());
    shot = list()->viewport()->grab().toImage();
    QVERIFY(!isOrange(shot.pixel(edge(second))));
}

void TestHadithReadingKeys::markFades() {
    HadithView *view = _overlay->view();
    QVERIFY(!view->showHadith(999999, true)); // not on this baab
    // Id 2006 is card 6. The call brings it to the top, focuses it and, because of the second
    // argument, marks it.
    QVERIFY(view->showHadith(2006, true));
    QTRY_COMPARE(focus()->markedCard(), 6);
    QCOMPARE(focus()->focusedCard(), 6);
    QVERIFY(list()->hasFocus());
    QVERIFY(focus()->markStrength() > 0.5);
    QCOMPARE(list()->topCard(), 6);
    // The card is washed in orange while marked.
    const QRect card = list()->cardRect(6);
    // The same pixel near the card's bottom edge is read during and after the mark, so the wash is
    // what differs.
    const QPoint inside(card.left() + card.width() / 2, card.bottom() - 4);
    const QRgb marked = list()->viewport()->grab().toImage().pixel(inside);
    // markedCard goes back to -1 when the mark has ended. Three times its length leaves room for a
    // slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(focus()->markedCard(), -1, HadithCardFocus::kMarkMs * 3);
    QCOMPARE(focus()->markStrength(), 0.0);
    const QRgb plain = list()->viewport()->grab().toImage().pixel(inside);
    QVERIFY(marked != plain);
    // Orange laid over a light card takes away blue and does not lower red, so this check relies
    // on the light theme set in init.
    QVERIFY(qRed(marked) >= qRed(plain) && qBlue(marked) < qBlue(plain));
}

void TestHadithReadingKeys::placeIsRecorded() {
    // Opening a baab records it with its first card.
    QCOMPARE(ReadingPlaces::instance().place(kVolume), (ReadingPlace{3, 10, 2000}));
    QVERIFY(_overlay->view()->showHadith(2005, false));
    QTRY_COMPARE(list()->topCard(), 5);
    // Scrolling is recorded a moment after it stops.
    QTRY_COMPARE(ReadingPlaces::instance().place(kVolume), (ReadingPlace{3, 10, 2005}));
    _overlay->_goToNextBaab();
    // Compared without a wait, since a step to another baab is recorded at once. The last two
    // fields are the baab id and the id of the top card's hadith.
    QCOMPARE(ReadingPlaces::instance().place(kVolume), (ReadingPlace{3, 11, 2100}));
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
    // Two cards may or may not overflow the page, so either can end up on top, and the expected id
    // follows: 1 gives 2101, otherwise 2100. It is read now because the list goes with the
    // overlay.
    const int top = list()->topCard();
    // Leaving records at once.
    _overlay.reset();
    QCOMPARE(ReadingPlaces::instance().place(kVolume),
             (ReadingPlace{3, 11, top == 1 ? 2101 : 2100}));
}

void TestHadithReadingKeys::screenshots_data() {
    QTest::addColumn<ThemeMode>("theme");
    QTest::addColumn<Transliteration>("script");
    QTest::newRow("light-latin") << ThemeMode::light << Transliteration::latin;
    QTest::newRow("light-cyrillic") << ThemeMode::light << Transliteration::cyrillic;
    QTest::newRow("dark-latin") << ThemeMode::dark << Transliteration::latin;
    QTest::newRow("dark-cyrillic") << ThemeMode::dark << Transliteration::cyrillic;
}

// Saves pictures for viewing and compares none of them. The checks make sure that the view is in
// the state to be shown.
void TestHadithReadingKeys::screenshots() {
    QFETCH(ThemeMode, theme);
    QFETCH(Transliteration, script);
    _fixture->setTheme(theme);
    _fixture->setScript(script);
    // The row's tag goes into the file names, as in card_focus-dark-latin, so the four rows do not
    // overwrite each other.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QTRY_VERIFY(list()->hasFocus());
    press(Qt::Key_Down);
    QCoreApplication::processEvents();
    UiFixture::screenshot(_overlay.get(), QStringLiteral("card_focus-") + tag);
    QVERIFY(_overlay->view()->showHadith(2003, true));
    // The mark fades by itself, so the picture is taken as soon as card 3 reports it.
    QTRY_COMPARE(focus()->markedCard(), 3);
    UiFixture::screenshot(_overlay.get(), QStringLiteral("card_marked-") + tag);
}

DUSAR_TEST_MAIN(TestHadithReadingKeys, QApplication)
#include "test_hadith_reading_keys.moc"
