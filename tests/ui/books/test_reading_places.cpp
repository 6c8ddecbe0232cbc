// The books-and-chapters screen's reading comforts: going to a hadith by its number (the field
// beside the search and Ctrl+G), and continuing where the reader stopped.
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/hadith/shown_hadith_view.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/go_to_hadith_field.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "utils/navigation/navigator.h"
#include "utils/settings/reading_places.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace reading_fixture;

namespace {

// One number ties three things together: the file name 236.db that initTestCase() writes, the id
// in the payload the screen opens with, and the key under which the reading place is kept.
constexpr std::int64_t kVolume = 236;
// Adds hadith 3003, number 9, to baab 301 of kitaab 30. It becomes the second card there, so tests
// that go to number 9 or continue at 3003 expect card 1, not 0.
const char *kExtraRows = R"(
INSERT INTO kalvora_hadith VALUES
  (3003, 301, 30, '9', 'الصَّلَاةُ نُورٌ', 'الصلاة نور', '<p>Намоз нурдир.</p>');
)";

BookPayload payload() {
    BookPayload book;
    book.id = kVolume;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    return book;
}

} // namespace

class TestReadingPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void goToKnownNumber_data();
    void goToKnownNumber();
    void goToUnknownNumberSaysSo_data();
    void goToUnknownNumberSaysSo();
    void ctrlGFocusesTheFieldAndEnterGoes();
    void continueOpensThePlace_data();
    void continueOpensThePlace();
    void stalePlaceOpensTheVolumeAsUsual_data();
    void stalePlaceOpensTheVolumeAsUsual();
    void screenshots();

private:
    // Returns as soon as the screen is pushed, before the volume has loaded, so a test can act
    // during loading. Tests that need the chapters call waitLoaded() next. The navigator holds the
    // screen; the tests do not delete it.
    BooksAndChapters *open();
    // The volume counts as loaded once a kitaab is selected. The check polls and lets the event
    // loop run, because loading finishes after open() has returned.
    void waitLoaded(BooksAndChapters *screen) {
        QTRY_VERIFY(screen->state().selectedKitaab().has_value());
    }

    // The fixture lasts for the whole run, while the host is made anew for each test or data row.
    // Members are destroyed in reverse order, so the host goes before the fixture.
    std::unique_ptr<UiFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
};

void TestReadingPlaces::initTestCase() {
    _ui = std::make_unique<UiFixture>();
    // Baab 301 also shows hadith 9; hadith 8 (id_kitaab null) is shown by no baab entry.
    writeVolume(documents() + "/236.db", QString::fromUtf8(kExtraRows));
}

void TestReadingPlaces::init() {
    // Some tests change the script or the theme, so both are set again before each test.
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _host->show();
    // The focus checks and the shortcut need an active window; without this wait hasFocus() could
    // still be false.
    QVERIFY(QTest::qWaitForWindowActive(&_host->window));
    // Places are kept in a file and outlive a screen. One left over would blur which kitaab a
    // fresh screen selects by itself.
    ReadingPlaces::instance().forget(kVolume);
}

void TestReadingPlaces::cleanup() {
    // The window goes first, then the deferred deletes run, and the place is forgotten last, so
    // that one recorded while the screens close does not reach the next test.
    _host.reset();
    flushDeletes();
    ReadingPlaces::instance().forget(kVolume);
}

BooksAndChapters *TestReadingPlaces::open() {
    auto *screen = new BooksAndChapters(payload());
    _host->navigator->push(screen);
    return screen;
}

// The card column counts from zero within the opened view: number 2 is the second hadith of baab
// 101, so its card is 1.
void TestReadingPlaces::goToKnownNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("kitaab");
    QTest::addColumn<qint64>("baab"); // 0: the kitaab's hadiths of no baab
    QTest::addColumn<qint64>("hadith");
    QTest::addColumn<int>("card");
    QTest::newRow("first hadith") << "1" << qint64(10) << qint64(101) << qint64(1001) << 0;
    QTest::newRow("second card of a baab") << "2" << qint64(10) << qint64(101) << qint64(1002) << 1;
    // The spaces around the 6 are deliberate: the typed text must be accepted with blanks on both
    // sides.
    QTest::newRow("in another kitaab") << " 6 " << qint64(20) << qint64(201) << qint64(2001) << 0;
    QTest::newRow("last hadith") << "9" << qint64(30) << qint64(301) << qint64(3003) << 1;
    QTest::newRow("a kitaab's own hadith") << "4" << qint64(10) << qint64(0) << qint64(1004) << 0;
}

void TestReadingPlaces::goToKnownNumber() {
    QFETCH(QString, typed);
    QFETCH(qint64, kitaab);
    QFETCH(qint64, baab);
    QFETCH(qint64, hadith);
    QFETCH(int, card);
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    // The view is looked up straight after this call without waiting, so goToHadith() has to open
    // it before returning once the volume is loaded.
    QVERIFY(screen->goToHadith(typed));
    HadithView *view = shownHadithView(_host->navigator);
    QVERIFY(view);
    if (baab != 0) {
        QCOMPARE(view->baab().id, baab);
    } else {
        // With no baab to compare, the row is checked in two other ways: the top page itself is a
        // hadith view, and the hadiths it shows belong to no baab.
        QVERIFY(qobject_cast<HadithView *>(_host->navigator->top()));
        for (const HadithModel &shown : view->hadiths())
            QCOMPARE(shown.idBaab, 0);
    }
    QCOMPARE(view->hadiths().at(card).id, hadith);
    // Marking may come after the view opens, so it is polled. Mark and focus are separate: going
    // to a number sets both, continuing at a place sets just the focus.
    QTRY_COMPARE(view->cardFocus()->markedCard(), card);
    QCOMPARE(view->cardFocus()->focusedCard(), card);
    QVERIFY(view->cardFocus()->markStrength() > 0);
    QTRY_VERIFY(view->listArea()->hasFocus());
    // It is enough that part of the card is in the viewport, since a card can be taller than the
    // visible area.
    QVERIFY(view->listArea()->cardRect(card).intersects(view->listArea()->viewport()->rect()));
    // The screen behind is on the hadith's kitaab, with no message.
    QCOMPARE(screen->state().selectedKitaab()->id, kitaab);
    QCOMPARE(screen->goToField()->message(), QString());
}

// Two answers are told apart. A number that no view can show is named in the message, while text
// that is no number asks for one. Both follow the reader's script.
void TestReadingPlaces::goToUnknownNumberSaysSo_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("number of no hadith")
        << "99" << Transliteration::latin << QStringLiteral("99-hadis topilmadi");
    QTest::newRow("number of no hadith, cyrillic")
        << "99" << Transliteration::cyrillic << QStringLiteral("99-ҳадис топилмади");
    QTest::newRow("one past the last")
        << "10" << Transliteration::latin << QStringLiteral("10-hadis topilmadi");
    // Hadith 8 names no kitaab: the baab's entry does not hand it on, so no view shows it.
    QTest::newRow("a hadith its baab does not show")
        << "8" << Transliteration::latin << QStringLiteral("8-hadis topilmadi");
    // Hadith 5 has no baab and is no kitaab's own hadith: nothing shows it.
    QTest::newRow("a hadith in no baab")
        << "5" << Transliteration::latin << QStringLiteral("5-hadis topilmadi");
    QTest::newRow("letters") << "abc" << Transliteration::latin
                             << QStringLiteral("Hadis raqamini kiriting");
    QTest::newRow("letters, cyrillic")
        << "abc" << Transliteration::cyrillic << QStringLiteral("Ҳадис рақамини киритинг");
    QTest::newRow("empty") << "" << Transliteration::latin
                           << QStringLiteral("Hadis raqamini kiriting");
    // Zero counts as no number at all, so it gets the same request as letters or an empty field
    // and not "0-hadis topilmadi".
    QTest::newRow("zero") << "0" << Transliteration::latin
                          << QStringLiteral("Hadis raqamini kiriting");
}

void TestReadingPlaces::goToUnknownNumberSaysSo() {
    QFETCH(QString, typed);
    QFETCH(Transliteration, script);
    QFETCH(QString, message);
    _ui->setScript(script);
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QLineEdit *edit = screen->goToField()->edit();
    // Typing and Return go through the real field here, which covers the way from the key press to
    // the message; goToKnownNumber() calls the screen directly.
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(_host->navigator->top(), screen);
    QCOMPARE(screen->goToField()->message(), message);
    QVERIFY(screen->goToField()->messageLabel()->isVisible());
    // Editing takes the message away.
    QTest::keyClicks(edit, QStringLiteral("1"));
    QCOMPARE(screen->goToField()->message(), QString());
    QVERIFY(!screen->goToField()->messageLabel()->isVisible());
}

void TestReadingPlaces::ctrlGFocusesTheFieldAndEnterGoes() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->searchEdit()->setFocus();
    QTRY_VERIFY(screen->searchEdit()->hasFocus());
    // The key is sent to the search field, which has the focus, so the shortcut must work while
    // the reader is typing there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(screen->goToField()->edit()->hasFocus());
    QTest::keyClicks(screen->goToField()->edit(), QStringLiteral("3"));
    // This is the keypad's Enter; goToUnknownNumberSaysSo() presses the main Return key, so both
    // are covered.
    QTest::keyClick(screen->goToField()->edit(), Qt::Key_Enter);
    HadithView *view = shownHadithView(_host->navigator);
    QVERIFY(view);
    QCOMPARE(view->baab().id, 102);
    QTRY_COMPARE(view->cardFocus()->markedCard(), 0);
    // Ctrl+G belongs to the screen: once it is covered it does nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!screen->goToField()->edit()->hasFocus());
}

// In the first row continueAt() comes before the chapters exist, so the screen has to hold the
// place until loading is done and open it then.
void TestReadingPlaces::continueOpensThePlace_data() {
    QTest::addColumn<bool>("beforeLoading");
    QTest::newRow("asked while the volume loads") << true;
    QTest::newRow("asked once it is loaded") << false;
}

void TestReadingPlaces::continueOpensThePlace() {
    QFETCH(bool, beforeLoading);
    // A place kept across runs: written by an earlier store on the same file.
    QVERIFY(ReadingPlaces(ReadingPlaces::instance().filePath()).remember(kVolume, {30, 301, 3003}));
    // init() has already used the shared store, so this also shows that it sees a place another
    // store object wrote to the same file.
    const std::optional<ReadingPlace> place = ReadingPlaces::instance().place(kVolume);
    QVERIFY(place);
    BooksAndChapters *screen = open();
    if (!beforeLoading)
        waitLoaded(screen);
    // The place must be accepted in both rows, even while the volume is still loading.
    QVERIFY(screen->continueAt(*place));
    QTRY_VERIFY(shownHadithView(_host->navigator));
    HadithView *view = shownHadithView(_host->navigator);
    QCOMPARE(view->baab().id, 301);
    QCOMPARE(screen->state().selectedKitaab()->id, 30);
    // Hadith 3003 is the second card of baab 301, the row added by kExtraRows.
    QTRY_COMPARE(view->cardFocus()->focusedCard(), 1);
    QVERIFY(view->listArea()->cardRect(1).intersects(view->listArea()->viewport()->rect()));
    QCOMPARE(view->cardFocus()->markedCard(), -1); // continuing does not mark
    // Back on the screen, it stays on that kitaab.
    QVERIFY(_host->navigator->pop());
    QCOMPARE(_host->navigator->top(), screen);
    QCOMPARE(screen->babView()->kitaab().id, 30);
}

// Each row breaks a different link of the place, so the three ids have to be checked together and
// not just one by one.
void TestReadingPlaces::stalePlaceOpensTheVolumeAsUsual_data() {
    QTest::addColumn<qint64>("kitaab");
    QTest::addColumn<qint64>("baab");
    QTest::addColumn<qint64>("hadith");
    QTest::newRow("baab no longer there") << qint64(10) << qint64(109) << qint64(1001);
    QTest::newRow("kitaab no longer there") << qint64(70) << qint64(101) << qint64(1001);
    // Both ids exist, but baab 101 belongs to kitaab 10, so the pair does not fit.
    QTest::newRow("baab of another kitaab") << qint64(20) << qint64(101) << qint64(1001);
    // Baab 0 means the kitaab's own hadiths. Kitaab 10 has one, number 4, while kitaab 30 has none
    // to open.
    QTest::newRow("kitaab without own hadiths") << qint64(30) << qint64(0) << qint64(3001);
}

void TestReadingPlaces::stalePlaceOpensTheVolumeAsUsual() {
    QFETCH(qint64, kitaab);
    QFETCH(qint64, baab);
    QFETCH(qint64, hadith);
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {kitaab, baab, hadith}));
    BooksAndChapters *screen = open();
    // The result is left unchecked because the volume is still loading; what counts is the state
    // afterwards.
    screen->continueAt(*ReadingPlaces::instance().place(kVolume));
    waitLoaded(screen);
    // That nothing opens cannot be polled for, so a view opened by mistake gets a moment to appear
    // before the top page is checked.
    QTest::qWait(50);
    QCOMPARE(_host->navigator->top(), screen);
    QCOMPARE(screen->state().selectedKitaab()->id, 10); // the first kitaab, as usual
    QVERIFY(!ReadingPlaces::instance().place(kVolume)); // forgotten
}

// Two themes and two scripts give four rounds with two pictures each: the message for an unknown
// number and the marked card.
void TestReadingPlaces::screenshots() {
    for (ThemeMode theme : {ThemeMode::light, ThemeMode::dark}) {
        for (Transliteration script : {Transliteration::latin, Transliteration::cyrillic}) {
            _ui->setTheme(theme);
            _ui->setScript(script);
            BooksAndChapters *screen = open();
            waitLoaded(screen);
            QLineEdit *edit = screen->goToField()->edit();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("99"));
            QTest::keyClick(edit, Qt::Key_Return);
            QString name = QStringLiteral("goto_unknown_%1_%2")
                               .arg(theme == ThemeMode::dark ? "dark" : "light",
                                    script == Transliteration::latin ? "latin" : "cyrillic");
            QCoreApplication::processEvents();
            UiFixture::screenshot(&_host->window, name);
            // The unknown number is still in the field; without clearing, typing 2 would make 992.
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("2"));
            QTest::keyClick(edit, Qt::Key_Return);
            QTRY_VERIFY(shownHadithView(_host->navigator));
            QTest::qWait(300);
            // replace() changes the name in place, so goto_unknown_dark_latin becomes
            // goto_marked_dark_latin.
            UiFixture::screenshot(&_host->window, name.replace("unknown", "marked"));
            // The first pop closes the hadith view and the second the screen, so the next round
            // does not pile up on this one.
            QVERIFY(_host->navigator->pop());
            QVERIFY(_host->navigator->pop());
            flushDeletes();
        }
    }
}

DUSAR_TEST_MAIN(TestReadingPlaces, QApplication)
#include "test_reading_places.moc"
