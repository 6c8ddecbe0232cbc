// The library tile's "Davom ettirish" link: shown only while a place is stored and the volume's
// file exists; it opens the volume where the reader stopped; deleting the volume forgets the
// place. Reads the token through the secret store (run inside scripts/session).
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/download/download_bloc.h"
#include "core/wait_for.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/hadith/hadith_card_focus.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "utils/navigation/navigator.h"
#include "utils/settings/reading_places.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace reading_fixture;

namespace {

// Not one of the three collections: the tile never puts it into the search index.
constexpr std::int64_t kVolume = 901;

BookPayload payload() {
    BookPayload book;
    book.id = kVolume;
    book.title = QStringLiteral("Тажриба жилди");
    book.description = QStringLiteral("Синов учун жилд. Иккинчи жумла.");
    return book;
}

// Baab 301 shows hadiths 3001 and 3003.
const char *kExtraRows = R"(
INSERT INTO kalvora_hadith VALUES
  (3003, 301, 30, '9', 'الصَّلَاةُ نُورٌ', 'الصلاة نور', '<p>Намоз нурдир.</p>');
)";

// The number in this name must equal kVolume. It is written out by hand, so a change of the
// constant needs the same change here.
QString volumePath() {
    return documents() + QStringLiteral("/901.db");
}

} // namespace

// The token and the UI fixture last for the whole run, while the host, the volume file and the
// stored place are set up anew around each test function and data row. A test may therefore delete
// the file or leave a place for kVolume behind.
class TestContinueLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void shownOnlyWithAPlaceAndTheFile_data();
    void shownOnlyWithAPlaceAndTheFile();
    void linkFollowsTheScript();
    void showingTheTileAgainReadsThePlaceAgain();
    void tapOpensThePlace();
    void stalePlaceOpensTheVolumeAsUsual();
    void deletingTheVolumeForgetsThePlace();
    void screenshots();

private:
    BookItem *makeTile(DownloadBloc *downloads = nullptr);

    std::unique_ptr<UiFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
};

void TestContinueLink::initTestCase() {
    _ui = std::make_unique<UiFixture>();
    // makeTile waits for exactly this string, so the two literals have to stay the same, or every
    // test that makes a tile fails there.
    dusar::waitFor(SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey),
                                    QStringLiteral("test-token-1")));
}

void TestContinueLink::cleanupTestCase() {
    dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
}

void TestContinueLink::init() {
    // linkFollowsTheScript and screenshots change the look, and the Latin link text is expected
    // elsewhere, so each test starts from a known script and theme.
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    // Written for every test because some of them delete the file.
    writeVolume(volumePath(), QString::fromUtf8(kExtraRows));
    ReadingPlaces::instance().forget(kVolume);
    _host = std::make_unique<NavigatorHost>();
    _host->show();
}

void TestContinueLink::cleanup() {
    // The host goes before flushDeletes, so that whatever its teardown leaves for later deletion
    // is gone before the next test begins.
    _host.reset();
    flushDeletes();
    ReadingPlaces::instance().forget(kVolume);
}

BookItem *TestContinueLink::makeTile(DownloadBloc *downloads) {
    auto *tile = new BookItem(payload(), downloads, nullptr, _host->page);
    tile->setGeometry(20, 20, 500, 250);
    tile->show();
    // The token is read as the tile is made.
    [&] { QTRY_COMPARE(BookItem::sharedToken(), QStringLiteral("test-token-1")); }();
    // QTRY_COMPARE leaves by a plain return, which a function returning a pointer cannot have,
    // hence the lambda. That return ends the lambda alone: if the token never comes, the test is
    // marked as failed but the tile is still returned.
    return tile;
}

void TestContinueLink::shownOnlyWithAPlaceAndTheFile_data() {
    QTest::addColumn<bool>("place");
    QTest::addColumn<bool>("file");
    QTest::newRow("place and file") << true << true;
    QTest::newRow("no place") << false << true;
    QTest::newRow("place, file gone") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestContinueLink::shownOnlyWithAPlaceAndTheFile() {
    QFETCH(bool, place);
    QFETCH(bool, file);
    // init has stored no place and written the file, so a row only has to add the one or take away
    // the other. Both happen before the tile is made, which must find them as they are.
    if (place)
        QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 102, 1003}));
    if (!file)
        QVERIFY(QFile::remove(volumePath()));
    BookItem *tile = makeTile();
    // Of the four rows only "place and file" expects the link; "place, file gone" gives true &&
    // false, so hidden.
    QCOMPARE(tile->continueLink()->isVisible(), place && file);
    if (place && file)
        QVERIFY(tile->continueLink()->text().contains(QStringLiteral(">Davom ettirish<")));
}

void TestContinueLink::linkFollowsTheScript() {
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 102, 1003}));
    BookItem *tile = makeTile();
    // The script changes under a tile that is already shown, so the link has to rewrite its text
    // without being made again.
    _ui->setScript(Transliteration::cyrillic);
    QVERIFY(tile->continueLink()->text().contains(QStringLiteral(">Давом эттириш<")));
    _ui->setScript(Transliteration::latin);
    QVERIFY(tile->continueLink()->text().contains(QStringLiteral(">Davom ettirish<")));
}

void TestContinueLink::showingTheTileAgainReadsThePlaceAgain() {
    BookItem *tile = makeTile();
    QVERIFY(!tile->continueLink()->isVisible());
    // The reader went reading and came back to the library.
    _host->page->hide();
    // The place is stored while the page is hidden. The tile itself is never hidden by hand, so Qt
    // shows it again with its parent, and that has to be enough for it to read the store anew.
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 102, 1003}));
    _host->page->show();
    QVERIFY(tile->continueLink()->isVisible());
}

void TestContinueLink::tapOpensThePlace() {
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {30, 301, 3003}));
    BookItem *tile = makeTile();
    QVERIFY(tile->continueLink()->isVisible());
    // The link as the mouse reaches it.
    QMetaObject::invokeMethod(tile->continueLink(), "linkActivated",
                              Q_ARG(QString, QStringLiteral("continue")));
    QTRY_VERIFY(qobject_cast<HadithViewOverlay *>(_host->navigator->top()));
    auto *overlay = qobject_cast<HadithViewOverlay *>(_host->navigator->top());
    QCOMPARE(overlay->view()->baab().id, 301);
    // Cards count from 0: baab 301 shows 3001 and then 3003, so the stored hadith 3003 is card 1.
    // A volume opened at its start would not pass.
    QTRY_COMPARE(overlay->view()->cardFocus()->focusedCard(), 1);
    // Taking the overlay away must uncover the volume's own screen with kitaab 30 chosen, so going
    // back from reading does not lead straight to the library.
    QVERIFY(_host->navigator->pop());
    auto *screen = qobject_cast<BooksAndChapters *>(_host->navigator->top());
    QVERIFY(screen);
    QCOMPARE(screen->payload().id, kVolume);
    QCOMPARE(screen->state().selectedKitaab()->id, 30);
}

void TestContinueLink::stalePlaceOpensTheVolumeAsUsual() {
    // Baab 999 serves as one the volume does not have.
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 999, 1}));
    BookItem *tile = makeTile();
    tile->tapContinue();
    // Read without waiting, so tapContinue has to put the screen on top before it returns.
    auto *screen = qobject_cast<BooksAndChapters *>(_host->navigator->top());
    QVERIFY(screen);
    QTRY_VERIFY(screen->state().selectedKitaab().has_value());
    // Leaves time for an overlay that might still open late; without the pause the next check
    // could pass too early.
    QTest::qWait(50);
    QCOMPARE(_host->navigator->top(), screen);
    QCOMPARE(screen->state().selectedKitaab()->id, 10);
    QVERIFY(!ReadingPlaces::instance().place(kVolume));
    QVERIFY(_host->navigator->pop());
    // The file is still there, so after this new reading only the forgotten place can keep the
    // link hidden.
    _host->page->hide();
    _host->page->show();
    QVERIFY(!tile->continueLink()->isVisible());
}

void TestContinueLink::deletingTheVolumeForgetsThePlace() {
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 102, 1003}));
    // A second volume's place shows that the deletion forgets by id and does not empty the store.
    QVERIFY(ReadingPlaces::instance().remember(236, {10, 101, 1001}));
    DownloadBloc downloads;
    BookItem *tile = makeTile(&downloads);
    QVERIFY(tile->continueLink()->isVisible());
    downloads.add(DeleteFile{kVolume});
    QTRY_VERIFY(std::holds_alternative<Delete>(downloads.state()));
    QVERIFY(!QFile::exists(volumePath()));
    // Checked with no wait and no new showing: the tile must have followed the bloc by the time
    // its state is Delete.
    QVERIFY(!tile->continueLink()->isVisible());
    QVERIFY(!ReadingPlaces::instance().place(kVolume));
    // A new file under the same name does not bring the place back.
    writeVolume(volumePath(), QString::fromUtf8(kExtraRows));
    _host->page->hide();
    _host->page->show();
    QVERIFY(!tile->continueLink()->isVisible());
    // Other volumes keep theirs.
    QCOMPARE(ReadingPlaces::instance().place(236), (ReadingPlace{10, 101, 1001}));
    // init and cleanup forget kVolume alone, so this place has to be removed here.
    QVERIFY(ReadingPlaces::instance().forget(236));
}

void TestContinueLink::screenshots() {
    QVERIFY(ReadingPlaces::instance().remember(kVolume, {10, 102, 1003}));
    // Two themes by two scripts give four pictures, such as tile_continue_dark_cyrillic.
    for (ThemeMode theme : {ThemeMode::light, ThemeMode::dark}) {
        for (Transliteration script : {Transliteration::latin, Transliteration::cyrillic}) {
            _ui->setTheme(theme);
            _ui->setScript(script);
            BookItem *tile = makeTile();
            QVERIFY(tile->continueLink()->isVisible());
            QCoreApplication::processEvents();
            UiFixture::screenshot(
                tile, QStringLiteral("tile_continue_%1_%2")
                          .arg(theme == ThemeMode::dark ? "dark" : "light",
                               script == Transliteration::latin ? "latin" : "cyrillic"));
            // Every tile takes the same spot on the page, so the old one goes before the next look
            // is set.
            delete tile;
        }
    }
}

DUSAR_TEST_MAIN(TestContinueLink, QApplication)
#include "test_continue_link.moc"
