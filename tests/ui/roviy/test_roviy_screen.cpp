// The narrators page: the list filtered as the reader types, a narrator's description and
// hadiths, the first collection missing, and a card's tap opening the hadith in its baab.
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/hadith/shown_hadith_view.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/roviy/hadith_roviy_bloc.h"
#include "blocs/roviy/roviy_bloc.h"
#include "db/database_service.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/menu_bar_widget.h"
#include "ui/screens/home/menu_buttons.h"
#include "ui/screens/roviy/roviy_screen.h"
#include "ui/widgets/app_keyboard.h"
#include "utils/interface_text.h"
#include "utils/navigation/navigator.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace reading_fixture;

namespace {

// Three names are in Cyrillic, one is in Latin and one is NULL, so a search has to cross scripts
// and cope with a narrator without a name. Narrator 5 has no description. char(10) puts a line
// break inside the first description.
const char *kNarrators = R"(
CREATE TABLE roviy (id INTEGER PRIMARY KEY, name TEXT, about TEXT);
INSERT INTO roviy VALUES
  (1, 'Абу Сафо Ноҳирий', 'Водий аҳлидан бўлган ровий.' || char(10) ||
      'Кексайганда ўз қишлоғида ёшларга дарс берган, шогирдлари унинг ривоятларини ёзиб олган.'),
  (2, 'Halima bint Yunus', 'Ўғилларини илм талабига юборган она.'),
  (3, 'Зубайда бинт Асад', 'Отасидан эшитганини кейинги авлодга етказган.'),
  (4, NULL, 'Исми сақланмаган ровий.'),
  (5, 'Ҳаммод ибн Рустам', NULL);
)";

// The first collection's index as the box would hold it, for the hadiths of the reading fixture's
// volume (1002 in baab 101, 2001 in baab 201).
QList<HiveHadith> firstCollection() {
    auto record = [](std::int64_t id, std::int64_t baab, std::int64_t kitaab, const char *number,
                     const QString &uz) {
        return HiveHadith(id, baab, kitaab, QString::fromLatin1(number), u"حديث"_qs, u"حديث"_qs, uz,
                          236);
    };
    // Each text names a narrator in another way: 1002 has the name as stored, 2001 has it with the
    // ending «дан» attached, and 3001 writes in Cyrillic the name that narrator 2 has in Latin.
    // Narrator 3 is named in none of them.
    return {record(1002, 101, 10, "2", u"<p>Ровий Абу Сафо Ноҳирий айтади: шукр қилинг.</p>"_qs),
            record(2001, 201, 20, "6", u"<p>Абу Сафо Ноҳирийдан: илм фарздир.</p>"_qs),
            record(3001, 301, 30, "7", u"<p>Ҳалима бинт Юнус айтади: намоз.</p>"_qs)};
}

// Replaces the database with one holding only kNarrators. The service's connection is released
// first, so that it does not keep the old file open; removing the file matters because CREATE
// TABLE fails on a table that exists.
void writeNarrators() {
    DatabaseService::releaseConnection();
    const QString path = QDir(dusar::engine::PlatformFolders::applicationSupport())
                             .filePath(DatabaseService::kFileName);
    QFile::remove(path);
    SQLite::Database db(QFile::encodeName(path).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kNarrators);
}

// Keeps the order of the list, so comparing the ids checks the order as well as the content.
QList<qint64> idsOf(const QList<Roviy> &roviys) {
    QList<qint64> ids;
    for (const Roviy &roviy : roviys)
        ids.append(roviy.id);
    return ids;
}

// Types text as a keyboard of any script does: one key event per letter, carrying the letter.
void typeText(QWidget *field, const QString &text) {
    // The key code can stay unknown because a line edit inserts the text an event carries.
    // sendEvent() delivers at once, so the field has the letter when the call returns.
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &release);
    }
}

// Whether the description is laid out whole (every line of it has room).
bool wholeDescription(RoviyScreen *screen) {
    // Word wrap makes the needed height depend on the width, which the layout may settle only
    // after the text is set; callers therefore poll this with QTRY_VERIFY.
    QLabel *about = screen->aboutLabel();
    return about->isVisible() && about->height() >= about->heightForWidth(about->width());
}

} // namespace

// Tests the page through open(), which builds it with its two blocs on the window that init()
// shows. The page is given plain pointers to the blocs, so cleanup() drops the window first;
// leaving it to the members' destructors would destroy the blocs before the page.
class TestRoviyScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filtersAsTheReaderTypes_data();
    void filtersAsTheReaderTypes();
    void chosenNarratorShowsDescriptionAndHadiths_data();
    void chosenNarratorShowsDescriptionAndHadiths();
    void tapOpensTheHadithInItsBaab();
    void ctrlFReachesTheSearchAndEscClearsIt();
    void homeMenuOpensThePage();
    void screenshots_data();
    void screenshots();

private:
    RoviyScreen *open(bool indexed);
    // Five is the number of rows in kNarrators. The wait polls, because the list may be filled
    // after the page is built.
    void waitLoaded(RoviyScreen *screen) { QTRY_COMPARE(screen->shown().size(), 5); }

    std::unique_ptr<UiFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
    std::unique_ptr<RoviyBloc> _roviys;
    std::unique_ptr<HadithRoviyBloc> _hadiths;
};

void TestRoviyScreen::initTestCase() {
    _ui = std::make_unique<UiFixture>();
    writeNarrators();
    writeVolume(documents() + "/236.db");
}

// The expected interface texts are in Latin script, so it is set again before each test, whatever
// look the previous one left. The window has to be active, or setFocus() would not give its
// widgets the focus.
void TestRoviyScreen::init() {
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _host->show();
    QVERIFY(QTest::qWaitForWindowActive(&_host->window));
}

void TestRoviyScreen::cleanup() {
    _host.reset();
    _hadiths.reset();
    _roviys.reset();
    flushDeletes();
}

// Call it once per init(): the host page takes one layout, and a second call would destroy the
// blocs that the first page still points to.
RoviyScreen *TestRoviyScreen::open(bool indexed) {
    _roviys = std::make_unique<RoviyBloc>();
    _hadiths = std::make_unique<HadithRoviyBloc>([indexed] {
        return HadithRoviyBloc::FirstCollection{indexed ? firstCollection() : QList<HiveHadith>(),
                                                false};
    });
    auto *layout = new QVBoxLayout(_host->page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new RoviyScreen(_roviys.get(), _hadiths.get(), _host->page);
    layout->addWidget(screen);
    screen->show();
    return screen;
}

void TestRoviyScreen::filtersAsTheReaderTypes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QList<qint64>>>("after"); // the list after each keystroke
    // «a» occurs in the names of 1, 2, 3 and 5 in either script; narrator 4 has no name and drops
    // out at the first letter. From «ab» on only «Абу Сафо» is left, and the space in «abu » does
    // not lose it.
    QTest::newRow("Latin finds a Cyrillic name")
        << u"abu s"_qs << QList<QList<qint64>>{{1, 2, 3, 5}, {1}, {1}, {1}, {1}};
    QTest::newRow("Cyrillic finds a Latin name")
        << u"ҳал"_qs << QList<QList<qint64>>{{1, 2, 5}, {2, 5}, {2}};
    QTest::newRow("both scripts at once")
        << u"бинт"_qs << QList<QList<qint64>>{{1, 2, 3, 5}, {2, 3}, {2, 3}, {2, 3}};
    QTest::newRow("nothing matches") << u"xyz"_qs << QList<QList<qint64>>{{}, {}, {}};
}

void TestRoviyScreen::filtersAsTheReaderTypes() {
    QFETCH(QString, typed);
    QFETCH(QList<QList<qint64>>, after);
    RoviyScreen *screen = open(true);
    waitLoaded(screen);
    QCOMPARE(idsOf(screen->shown()), (QList<qint64>{1, 2, 3, 4, 5}));
    QSignalSpy changes(screen, &RoviyScreen::shownChanged);
    screen->searchField()->setFocus();
    for (int i = 0; i < typed.size(); ++i) {
        typeText(screen->searchField(), typed.mid(i, 1));
        // One signal per letter, even when the list stays the same: «abu s» gives five, though the
        // last four lists are all {1}. There is no wait here, so the filter has to run within the
        // key event.
        QCOMPARE(changes.size(), i + 1);
        QCOMPARE(idsOf(screen->shown()), after.at(i));
        QCOMPARE(screen->roviyList()->count(), int(after.at(i).size()));
    }
    // Clearing the field shows every narrator again.
    screen->searchField()->clear();
    QCOMPARE(idsOf(screen->shown()), (QList<qint64>{1, 2, 3, 4, 5}));
}

void TestRoviyScreen::chosenNarratorShowsDescriptionAndHadiths_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QList<qint64>>("hadiths");
    QTest::addColumn<QString>("message");
    QTest::newRow("Cyrillic name")
        << 0 << true << QList<qint64>{1002, 2001} << u"«Sahihul Sarvona» hadislari: 2"_qs;
    QTest::newRow("Latin name") << 1 << true << QList<qint64>{3001}
                                << u"«Sahihul Sarvona» hadislari: 1"_qs;
    QTest::newRow("named in no hadith")
        << 2 << true << QList<qint64>{}
        << u"«Sahihul Sarvona» hadislarida bu roviy nomi uchramaydi."_qs;
    // The same narrator as in the first row, so only the empty collection can change the result:
    // the reader is asked to download the volume rather than told that the name does not occur.
    QTest::newRow("first collection missing")
        << 0 << false << QList<qint64>{}
        << u"Roviyning hadislarini ko‘rish uchun «Sahihul Sarvona» jildini yuklab oling."_qs;
}

void TestRoviyScreen::chosenNarratorShowsDescriptionAndHadiths() {
    QFETCH(int, position);
    QFETCH(bool, indexed);
    QFETCH(QList<qint64>, hadiths);
    QFETCH(QString, message);
    RoviyScreen *screen = open(indexed);
    waitLoaded(screen);
    QCOMPARE(screen->hadithMessage()->text(), u"Roviyni tanlang"_qs);
    QSignalSpy shown(screen, &RoviyScreen::hadithsShown);
    screen->choose(position);
    QTRY_COMPARE(shown.size(), 1);
    QList<qint64> ids;
    for (const HiveHadith &hadith : screen->hadiths())
        ids.append(hadith.id);
    QCOMPARE(ids, hadiths);
    QCOMPARE(screen->hadithList()->count(), int(hadiths.size()));
    QCOMPARE(screen->hadithMessage()->text(), message);
    // The list still shows every narrator, and the whole description, every line of it.
    QCOMPARE(screen->shown().size(), 5);
    const Roviy &roviy = screen->shown().at(position);
    // The labels show text in the interface script, so the stored text goes through t() as well.
    // Dereferencing both optionals holds for positions 0 to 2, which the rows use; position 3 has
    // no name and position 4 no description, so neither can be added as a row here.
    QCOMPARE(screen->aboutLabel()->text(), t(*roviy.about));
    QCOMPARE(screen->nameLabel()->text(), t(*roviy.name));
    QTRY_VERIFY(wholeDescription(screen));
}

void TestRoviyScreen::tapOpensTheHadithInItsBaab() {
    RoviyScreen *screen = open(true);
    waitLoaded(screen);
    QSignalSpy shown(screen, &RoviyScreen::hadithsShown);
    // Chosen by a click on its row, as the reader does.
    const QRect row = screen->roviyList()->itemRect(0);
    // The rectangle of a row is in viewport coordinates, and the viewport is the widget that
    // receives the mouse in an item view.
    QTest::mouseClick(screen->roviyList()->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(screen->chosen(), std::optional<std::int64_t>(1));
    // The second card: hadith 2001 in baab 201 of kitaab 20.
    const QRect card = screen->hadithList()->itemRect(1);
    QVERIFY(card.isValid());
    QTest::mouseClick(screen->hadithList()->viewport(), Qt::LeftButton, {}, card.center());
    QTRY_VERIFY(shownHadithView(_host->navigator));
    HadithView *view = shownHadithView(_host->navigator);
    QCOMPARE(view->baab().id, 201);
    // When 2001 is not in the view, find_if() returns end() and index equals the size; the check
    // below then fails before the index is compared with the marked card.
    const int index = int(std::find_if(view->hadiths().begin(), view->hadiths().end(),
                                       [](const HadithModel &h) { return h.id == 2001; }) -
                          view->hadiths().begin());
    QVERIFY(index < view->hadiths().size());
    QTRY_COMPARE(view->cardFocus()->markedCard(), index);
}

void TestRoviyScreen::ctrlFReachesTheSearchAndEscClearsIt() {
    // Local to the test, so it is gone before cleanup() destroys the navigator it was given.
    AppKeyboard keyboard(_host->navigator);
    RoviyScreen *screen = open(true);
    waitLoaded(screen);
    screen->roviyList()->setFocus();
    QTest::keyClick(screen->roviyList(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(screen->searchField()->hasFocus());
    QCOMPARE(keyboard.currentSearchField(), screen->searchField());
    typeText(screen->searchField(), u"ҳаммод"_qs);
    QCOMPARE(idsOf(screen->shown()), (QList<qint64>{5}));
    QTest::keyClick(screen->searchField(), Qt::Key_Escape);
    QCOMPARE(screen->searchField()->text(), QString());
    QCOMPARE(screen->shown().size(), 5);
}

// The home screen builds the narrators page itself, so open() is not used; the five narrators come
// from the database written in initTestCase().
void TestRoviyScreen::homeMenuOpensThePage() {
    HomeScreen home;
    home.resize(1440, 900);
    home.show();
    MenuButtons *entries = home.menuBar()->buttons();
    QVERIFY(entries);
    // After the bookmarks.
    QCOMPARE(entries->entry(3)->shownLabel(), u"Roviylar"_qs);
    QCOMPARE(entries->entry(2)->shownLabel(), u"Xatcho‘p"_qs);
    entries->tap(3);
    QCOMPARE(home.currentIndex(), 3);
    QVERIFY(entries->entry(3)->highlighted());
    auto *page = qobject_cast<RoviyScreen *>(home.currentPage());
    QVERIFY(page);
    QTRY_VERIFY(page->isVisible());
    QTRY_COMPARE(page->shown().size(), 5);
    UiFixture::screenshot(&home, QStringLiteral("roviy_home_light_latin"));
}

void TestRoviyScreen::screenshots_data() {
    UiFixture::addLookRows();
}

void TestRoviyScreen::screenshots() {
    const QString look = _ui->applyLook();
    {
        RoviyScreen *screen = open(true);
        waitLoaded(screen);
        UiFixture::screenshot(&_host->window, QStringLiteral("roviy_list_") + look);
        typeText(screen->searchField(), u"bint"_qs);
        QCOMPARE(screen->shown().size(), 2);
        UiFixture::screenshot(&_host->window, QStringLiteral("roviy_search_") + look);
        // With «bint» still typed the list would hold only narrators 2 and 3; cleared, position 0
        // is narrator 1 again.
        screen->searchField()->clear();
        QSignalSpy shown(screen, &RoviyScreen::hadithsShown);
        screen->choose(0);
        QTRY_COMPARE(shown.size(), 1);
        QTRY_VERIFY(wholeDescription(screen));
        UiFixture::screenshot(&_host->window, QStringLiteral("roviy_hadiths_") + look);
    }
    // A second page needs a new window and new blocs. init() also goes back to Latin and light, so
    // the look has to be applied again before the last picture.
    cleanup();
    init();
    _ui->applyLook();
    RoviyScreen *screen = open(false);
    waitLoaded(screen);
    QSignalSpy shown(screen, &RoviyScreen::hadithsShown);
    screen->choose(0);
    QTRY_COMPARE(shown.size(), 1);
    QTRY_VERIFY(wholeDescription(screen));
    UiFixture::screenshot(&_host->window, QStringLiteral("roviy_no_volume_") + look);
}

DUSAR_TEST_MAIN(TestRoviyScreen, QApplication)
#include "test_roviy_screen.moc"
