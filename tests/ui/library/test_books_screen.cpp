// The library page, its tiles and dialogs against the publisher stand-in, with the real
// services of start-up (run inside scripts/session: the token lives in the secret store).
#include "../../unit/library/library_test_support.h"
#include "../../unit/network/scripted_server.h"
#include "../widgets/widget_fixture.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "blocs/books/books_bloc.h"
#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/wait_for.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "db/db_helper_desktop.h"
#include "db/floor/app_database.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "startup.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/books/book_cover.h"
#include "ui/screens/books/book_description_dialog.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books/request_sign_in.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/updating_widget.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "updater/updater_bloc.h"
#include "updater/updater_datasource.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/shared_pref.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace library_test;

namespace {
// Milliseconds. An upper limit for the polling checks, which go on as soon as their condition
// holds.
constexpr int kWait = 30000;
constexpr int kHold = 256 * 1024; // where a held volume body stops

// Where a downloaded volume is stored: id 365 gives "365.db" under documents(). The tests use the
// file's existence as proof that a download or a deletion took place.
QString volumeFile(std::int64_t id) {
    return documents() + QStringLiteral("/%1.db").arg(id);
}

// Number of entries in a box, used to see whether a volume's index was filled or emptied.
qsizetype boxLength(const QString &box) {
    return BoxStore::instance().box(box)->length();
}

// The version document as a fixed value.
class FixedVersion : public UpdaterDatasource {
public:
    explicit FixedVersion(QString published) : _published(std::move(published)) {}
    // Completes without any network access. Only the Windows entry's version is filled in; the
    // other fields keep their defaults.
    QCoro::Task<Either<ServerFailure, UpdaterEntity>> getVersion() override {
        UpdaterEntity entity;
        entity.win.dusarkalvora = _published;
        co_return Right<ServerFailure, UpdaterEntity>(entity);
    }

private:
    QString _published;
};
} // namespace

// One stub server, one set of services and one fixture serve the whole class, while each test gets
// a fresh navigator host. The blocs, stored files and boxes therefore outlive a test, and tests
// that need a volume to be absent remove its file first. Tests that hold the stub or point the
// client elsewhere must undo it, since the next test relies on a flowing stub at the usual
// address.
class TestBooksScreen : public QObject {
    Q_OBJECT

private:
    // Declared before the stub, so it is destroyed after it: the directory the stub was given
    // stays in place for as long as the process object exists.
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;
    std::unique_ptr<UiFixture> _ui;
    // Rebuilt by init() for each test. Screens are created as children of its page, so resetting
    // it removes them too.
    std::unique_ptr<NavigatorHost> _host;

    // Looked up on each call, because the registry exists only once initTestCase() has built the
    // fixture. These are shared instances, so their state is whatever the previous test left.
    BooksBloc *books() { return _ui->registry().get<BooksBloc>(); }
    DownloadBloc *downloads() { return _ui->registry().get<DownloadBloc>(); }

    // Changes only the stored token and sends nothing to the server. The value matches the first
    // token the stub handed out in initTestCase(), so requests made with it are accepted. The wait
    // makes sure the store is up to date before a screen is opened.
    void signIn(bool withToken) {
        if (withToken)
            dusar::waitFor(SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey),
                                            QStringLiteral("test-token-1")));
        else
            dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
    }

    // A library page on the host's page, with its tiles once the catalogue has arrived and the
    // token has been read.
    BooksScreen *openLibrary() {
        auto *screen = new BooksScreen(_host->page);
        screen->setGeometry(_host->page->rect());
        screen->show();
        // Asks the shared bloc for a refresh, so a catalogue left over from an earlier test is
        // loaded anew.
        books()->add(RefreshMedia{});
        // The QTRY macros leave the enclosing function with a plain return, which does not compile
        // in a function that returns a pointer. The lambda takes that return; after a timeout the
        // failure is recorded and the screen is still handed back.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait); }();
        // A short pause for the token read, which the grid does not wait for. Tests that depend on
        // the token poll sharedToken() as well.
        QTest::qWait(100);
        return screen;
    }

    // Gives null when no tile carries the id. The tests ask for 236, 365 and 1001, the three ids
    // in the stub's catalogue.
    BookItem *tile(BooksScreen *screen, std::int64_t id) {
        for (BookItem *item : screen->tiles())
            if (item->payload().id == id)
                return item;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_volumes.isValid());
        // The base names are the catalogue ids. The volumes are made before the stub starts,
        // because it is given this directory on its command line.
        QVERIFY(makeVolume(_volumes.filePath("236.db"), 2, 30, 1));
        QVERIFY(makeVolume(_volumes.filePath("365.db"), 20, 1200, 7));
        QVERIFY(makeVolume(_volumes.filePath("1001.db"), 1, 5, 3));
        // Volume bodies can be held a quarter of a megabyte in, so that a transfer is seen (and
        // cancelled) half-way however fast the machine; they flow unless a test holds them.
        _stub = std::make_unique<StubProcess>(QStringList{
            "--test-mode", "--volumes", _volumes.path(), "--hold-after", QString::number(kHold)});
        QVERIFY(_stub->started());
        _stub->release();
        // The address is set before the services are prepared, so that start-up already talks to
        // the stub. The fixture comes last, once the services exist.
        pointAt(_stub->siteUrl());
        dusar::waitFor(Startup::prepareServices(nullptr));
        // The demo account signed in at the stand-in: its first token is "test-token-1".
        HttpClient client;
        RequestOptions form;
        form.contentType = DioOptions::kFormContentType;
        dusar::waitFor(client.post(_stub->apiUrl() + "v2/auth",
                                   {{"username", "demo@kalvora.example"}, {"password", "demo1234"}},
                                   form));
        _ui = std::make_unique<UiFixture>();
    }

    // Runs before each test and each data row, so a test that changes the script, the theme or the
    // token need not restore them.
    void init() {
        _ui->setScript(Transliteration::latin);
        _ui->setTheme(ThemeMode::light);
        _host = std::make_unique<NavigatorHost>();
        _host->show();
        signIn(true);
    }

    void cleanup() {
        // The order matters: the screens go first, then their deferred deletions are carried out,
        // and only then does the wait begin for the shared download bloc to become idle. A
        // transfer still running would otherwise reach into the next test.
        _host.reset();
        flushDeletes();
        QTRY_VERIFY_WITH_TIMEOUT(!downloads()->busy(), kWait);
    }

    void cleanupTestCase() {
        _host.reset();
        // The stub is null if initTestCase() failed before creating it. Otherwise it must end with
        // exit code 0.
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    // The teaser is the text before the first full stop, followed by "... ". So "First one. Second
    // one." is cut to "First one" and becomes "First one... ". Without a full stop the whole text
    // is kept, and a stop at the very start leaves nothing but the ending.
    void teaser_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("teaser");
        QTest::newRow("two sentences") << "First one. Second one."
                                       << "First one... ";
        QTest::newRow("no full stop") << "No stop at all"
                                      << "No stop at all... ";
        QTest::newRow("stop at the start") << ".Hidden"
                                           << "... ";
        QTest::newRow("empty") << ""
                               << "... ";
        QTest::newRow("Cyrillic") << "Биринчи жумла. Иккинчи."
                                  << "Биринчи жумла... ";
    }

    void teaser() {
        QFETCH(QString, description);
        QFETCH(QString, teaser);
        QCOMPARE(bookTeaser(description), teaser);
    }

    void tilesShowTheCatalogue() {
        BooksScreen *screen = openLibrary();
        QCOMPARE(screen->tiles().size(), 3);
        // The tiles keep a fixed order, which the geometry checks below rely on.
        QCOMPARE(screen->tiles()[0]->payload().id, 236);
        QCOMPARE(screen->tiles()[1]->payload().id, 365);
        QCOMPARE(screen->tiles()[2]->payload().id, 1001);
        QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Kitoblar"));
        BookItem *first = screen->tiles()[0];
        // Titles and descriptions pass through the interface script.
        QCOMPARE(first->titleLabel()->text(), QStringLiteral("Sahihul Sarvona"));
        QVERIFY(first->teaserLabel()->text().contains(QStringLiteral("Batafsil")));
        // A Cyrillic fragment: finding it would mean that the description had reached the label
        // unconverted while the script is Latin.
        QVERIFY(!first->teaserLabel()->text().contains(QStringLiteral("жилди")));
        QCOMPARE(first->mainButton()->look(), BookMainButton::Look::download);
        QCOMPARE(first->mainButton()->text(), QStringLiteral("Yuklab olish"));
        QVERIFY(first->deleteButton()->isHidden());
        // Two columns, twice as wide as high.
        const QRect a = screen->tiles()[0]->geometry();
        const QRect b = screen->tiles()[1]->geometry();
        const QRect c = screen->tiles()[2]->geometry();
        QCOMPARE(a.top(), b.top());
        QVERIFY(b.left() > a.right());
        // The third tile begins the second row, directly under the first.
        QCOMPARE(c.left(), a.left());
        QVERIFY(c.top() > a.bottom());
        // Two pixels of slack for rounding: a width of 301 with a height of 150 is off by one and
        // still passes.
        QVERIFY(qAbs(a.width() - 2 * a.height()) <= 2);
        // Covers arrive separately from the catalogue, so each one is awaited on its own.
        for (BookItem *item : screen->tiles())
            QTRY_COMPARE_WITH_TIMEOUT(item->cover()->status(), BookCover::Status::shown, kWait);
    }

    void signedOutTapAsksToSignInAndStartsNothing() {
        signIn(false);
        BooksScreen *screen = openLibrary();
        BookItem *item = tile(screen, 365);
        // The token is shared by all tiles and may still be the one from an earlier test until the
        // new read has finished.
        QTRY_VERIFY(BookItem::sharedToken().isEmpty());
        // Taken before the tap, so that the next check proves exactly one page was pushed.
        const int depth = _host->navigator->depth();
        item->tapMain();
        QCOMPARE(_host->navigator->depth(), depth + 1);
        auto *dialog = qobject_cast<LoginPage *>(_host->navigator->top());
        QVERIFY(dialog);
        // Three signs that nothing started: the bloc is idle, it reports no progress and there is
        // no file on disk.
        QVERIFY(!downloads()->busy());
        QVERIFY(!std::holds_alternative<DownloadLoadInProgress>(downloads()->state()));
        QVERIFY(!QFile::exists(volumeFile(365)));
        UiFixture::screenshot(&_host->window, "library_sign_in_first");
        dialog->closeDialog();

        // Through whatever is installed in the sign-in page's place.
        int asked = 0;
        setSignInPresenter([&asked](QWidget *) { ++asked; });
        item->tapMain();
        QCOMPARE(asked, 1);
        // Clears the presenter, since the lambda refers to the local counter and must not be
        // called after this test has returned.
        setSignInPresenter({});
        QVERIFY(!downloads()->busy());
    }

    // Follows volume 365 through its whole life: download, reading and deletion. The stub holds
    // the body part-way, so the progress state can be observed and a second tap tried while the
    // transfer is certain to be unfinished.
    void downloadShowsProgressThenReadsOpensAndDeletes() {
        // An earlier test may have left the file, and the tile would then offer reading instead of
        // a download.
        QFile::remove(volumeFile(365));
        BooksScreen *screen = openLibrary();
        QTRY_COMPARE(BookItem::sharedToken(), QStringLiteral("test-token-1"));
        BookItem *item = tile(screen, 365);
        BookItem *other = tile(screen, 236);
        _stub->hold();
        // Releases the stub even when a failed check leaves the test early; otherwise later
        // downloads would hang at the hold point.
        const auto flowing = qScopeGuard([this] { _stub->release(); });
        QStringList looks;
        bool secondTapped = false;
        bool barMatched = true;
        // Looks at the button at the moment of each progress state. This relies on the tile having
        // handled the same signal before this lambda runs.
        connect(downloads(), &BlocBase::stateChanged, item, [&] {
            const auto *progress = std::get_if<DownloadLoadInProgress>(&downloads()->state());
            if (!progress)
                return;
            BookMainButton *button = item->mainButton();
            looks << button->text();
            // Once false it stays false, so a single mismatch at any step is remembered until the
            // end. Adding 1 to both sides is needed because qFuzzyCompare() does not work against
            // zero: at 0% it compares 1 with 1, at 42% 1.42 with 1.42.
            barMatched =
                barMatched && button->look() == BookMainButton::Look::progress &&
                qFuzzyCompare(1 + button->barShare(), 1 + progress->progress / 100.0) &&
                button->text() == QStringLiteral("Yuklanyapti: %1%").arg(progress->progress);
            QCOMPARE(other->mainButton()->look(), BookMainButton::Look::download);
            // Waits for the first progress above zero, when data is really flowing, and acts once.
            // The flag is set before the tap, so a state change caused by that tap could not start
            // a second round.
            if (!secondTapped && progress->progress > 0) {
                secondTapped = true;
                // A second volume while the first downloads: nothing happens.
                other->tapMain();
                QVERIFY(std::holds_alternative<DownloadLoadInProgress>(downloads()->state()));
                // Seen half-way: the rest of the body may come.
                _stub->release();
            }
        });
        item->tapMain();
        // Checked without waiting: the tap itself must move the bloc into progress.
        QVERIFY(std::holds_alternative<DownloadLoadInProgress>(downloads()->state()));
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<DownloadSuccess>(downloads()->state()),
                                 kWait);
        // At least the starting 0% and one later step must have been seen.
        QVERIFY(looks.size() >= 2);
        QCOMPARE(looks.first(), QStringLiteral("Yuklanyapti: 0%"));
        QVERIFY(barMatched);
        QVERIFY(secondTapped);
        // The tap on the other tile was ignored and not queued for later.
        QVERIFY(!QFile::exists(volumeFile(236)));

        // Read, with the delete button, and the collection's box filled.
        QTRY_COMPARE_WITH_TIMEOUT(boxLength(HiveService::tolmirBox),
                                  DbHelperDesktop::readVolumeHadiths(volumeFile(365)).size(),
                                  kWait);
        // Without this, an empty volume and an empty box would count as a match.
        QVERIFY(boxLength(HiveService::tolmirBox) > 0);
        QCOMPARE(item->mainButton()->look(), BookMainButton::Look::read);
        QCOMPARE(item->mainButton()->text(), QStringLiteral("O‘qish"));
        QVERIFY(!item->deleteButton()->isHidden());
        UiFixture::screenshot(&_host->window, "library_tiles_read");

        // Opens the books-and-chapters screen.
        item->tapMain();
        auto *opened = qobject_cast<BooksAndChapters *>(_host->navigator->top());
        QVERIFY(opened);
        QCOMPARE(opened->payload().id, 365);
        // The screen opens first and selects its book afterwards, once the volume has been read.
        QTRY_VERIFY_WITH_TIMEOUT(opened->state().selectedKitaab().has_value(), kWait);
        // The reading screen is removed completely before the volume's file is deleted below.
        _host->navigator->pop();
        flushDeletes();

        // Deleting asks first; declining changes nothing.
        item->tapDelete();
        auto *question = qobject_cast<ConfirmDialog *>(_host->navigator->top());
        QVERIFY(question);
        QCOMPARE(question->message(), QStringLiteral("Китоб файлини ўчирмоқчисиз?"));
        QCOMPARE(question->iconAsset(), QStringLiteral("assets/svg/trash_thin.svg"));
        UiFixture::screenshot(&_host->window, "library_delete_question");
        question->decline();
        // Leaves time for a deletion that should not happen to show itself.
        QTest::qWait(100);
        QVERIFY(QFile::exists(volumeFile(365)));
        item->tapDelete();
        // Each tap opens a new dialog, so the pointer to the declined one must be replaced.
        question = qobject_cast<ConfirmDialog *>(_host->navigator->top());
        QVERIFY(question);
        question->confirm();
        // The file, the box and the button change at different moments, so each is awaited
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(volumeFile(365)), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(boxLength(HiveService::tolmirBox), 0, kWait);
        QTRY_COMPARE(item->mainButton()->look(), BookMainButton::Look::download);
        QVERIFY(item->deleteButton()->isHidden());
    }

    // Cancels from inside the first state change that shows real progress. A cancelled transfer
    // ends in the same failure state as a broken one, and the tile offers the download again.
    void cancelReturnsTheTileToDownload() {
        QFile::remove(volumeFile(365));
        BooksScreen *screen = openLibrary();
        QTRY_VERIFY(!BookItem::sharedToken().isEmpty());
        BookItem *item = tile(screen, 365);
        // Held so that the transfer cannot finish before the cancel reaches it.
        _stub->hold();
        const auto flowing = qScopeGuard([this] { _stub->release(); });
        bool cancelled = false;
        connect(downloads(), &BlocBase::stateChanged, item, [&] {
            const auto *progress = std::get_if<DownloadLoadInProgress>(&downloads()->state());
            if (progress && progress->progress > 0 && !cancelled) {
                cancelled = true;
                item->tapCancel();
            }
        });
        item->tapMain();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<DownloadFailure>(downloads()->state()),
                                 kWait);
        QCOMPARE(item->mainButton()->look(), BookMainButton::Look::download);
        // No partial body may be left under the final name, since the tile would take it for a
        // downloaded volume.
        QVERIFY(!QFile::exists(volumeFile(365)));
    }

    // Volume 1001 belongs to none of the three collections that have a box, yet it must download,
    // open and be deleted like the others.
    void otherVolumeDownloadsOpensAndDeletesWithoutAnIndex() {
        QFile::remove(volumeFile(1001));
        BooksScreen *screen = openLibrary();
        QTRY_VERIFY(!BookItem::sharedToken().isEmpty());
        BookItem *item = tile(screen, 1001);
        // The starting sum is recorded rather than taken to be zero, because the boxes outlive
        // single tests.
        const qsizetype before = boxLength(HiveService::sarvonaBox) +
                                 boxLength(HiveService::tolmirBox) +
                                 boxLength(HiveService::kamrabodBox);
        item->tapMain();
        // The read look is the sign that the download has finished; the file is checked only after
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(item->mainButton()->look(), BookMainButton::Look::read, kWait);
        QVERIFY(QFile::exists(volumeFile(1001)));
        item->tapMain();
        auto *opened = qobject_cast<BooksAndChapters *>(_host->navigator->top());
        QVERIFY(opened);
        QTRY_VERIFY_WITH_TIMEOUT(opened->state().selectedKitaab().has_value(), kWait);
        _host->navigator->pop();
        flushDeletes();
        item->tapDelete();
        qobject_cast<ConfirmDialog *>(_host->navigator->top())->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(volumeFile(1001)), kWait);
        QCOMPARE(boxLength(HiveService::sarvonaBox) + boxLength(HiveService::tolmirBox) +
                     boxLength(HiveService::kamrabodBox),
                 before);
    }

    void descriptionDialogShowsTheWholeText() {
        BooksScreen *screen = openLibrary();
        BookItem *item = tile(screen, 236);
        item->openDescription();
        auto *dialog = qobject_cast<BookDescriptionDialog *>(_host->navigator->top());
        QVERIFY(dialog);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Sahihul Sarvona"));
        // The teaser goes on after its cut with dots and a space, so a text that ends in a full
        // stop is the uncut description.
        QVERIFY(dialog->descriptionLabel()->text().endsWith(QLatin1Char('.')));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isClosed());
    }

    // With no network and a cache of its own, the bloc has nothing to show. Before the first event
    // the body is empty; it turns to loading at once and to the error text when the request fails.
    void errorTextWhenNothingCanBeShown() {
        goOffline();
        auto cache = dusar::waitFor(AppDatabase::openAt(documents() + "/empty-cache.db"));
        // A separate bloc, so that the failure does not disturb the shared one or its catalogue.
        BooksBloc bloc(cache, std::make_shared<MainRepository>(Singleton::instance()));
        auto *screen = new BooksScreen(&bloc, downloads(), nullptr, _host->page);
        screen->setGeometry(_host->page->rect());
        screen->show();
        QCOMPARE(screen->body(), BooksScreen::Body::nothing);
        bloc.add(GetMedia{});
        QCOMPARE(screen->body(), BooksScreen::Body::loading);
        QVERIFY(screen->loadingGrid()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::error, kWait);
        QCOMPARE(screen->errorLabel()->text(), QStringLiteral("Something went wrong"));
        // The screen uses the local bloc but belongs to the host's page, which lives longer, so it
        // must go before the bloc does.
        delete screen;
        // Back to the stub, which the following tests expect to reach.
        pointAt(_stub->siteUrl());
    }

    // A proxy's error page instead of the API's reply: the page shows the status's own text.
    void errorPageShowsItsStatus_data() { UiFixture::addLookRows(); }
    void errorPageShowsItsStatus() {
        // Applies the look of the current data row and returns its name, which goes into the
        // screenshot's file name.
        const QString look = _ui->applyLook();
        ScriptedServer proxy;
        const QByteArray page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        // The length is computed from the page, so the reply is complete and only its status makes
        // it an error.
        proxy.setScript(
            {{{0, "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\n"
                  "Content-Length: " +
                      QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page}},
             true});
        pointAt(proxy.url());
        auto cache = dusar::waitFor(AppDatabase::openAt(documents() + "/proxy-cache.db"));
        BooksBloc bloc(cache, std::make_shared<MainRepository>(Singleton::instance()));
        auto *screen = new BooksScreen(&bloc, downloads(), nullptr, _host->page);
        screen->setGeometry(_host->page->rect());
        screen->show();
        bloc.add(GetMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::error, kWait);
        // The label shows the reason phrase from the status line, not the page's heading, which
        // would read "502 Bad Gateway".
        QCOMPARE(screen->errorLabel()->text(), QStringLiteral("Bad Gateway"));
        UiFixture::screenshot(screen, "library_error_page_" + look);
        delete screen;
        pointAt(_stub->siteUrl());
    }

    void wheelPastTheTopRefreshes() {
        BooksScreen *screen = openLibrary();
        QStringList states;
        // Connected after the library has opened, so the states of its first load are not
        // recorded.
        connect(books(), &BlocBase::stateChanged, screen,
                [&] { states << describe(books()->state()); });
        QWidget *viewport = screen->scrollArea()->viewport();
        const QPointF at(viewport->width() / 2.0, 10);
        // Scrolling down does nothing; up past the top pulls, and far enough refreshes.
        QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &down);
        QVERIFY(states.isEmpty());
        // Half a wheel notch upwards: enough to bring up the indicator but not to start a refresh.
        QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 60), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &up);
        QVERIFY(screen->pullIndicator()->isVisible());
        QVERIFY(states.isEmpty());
        // Keeps pulling in half notches and stops at the first state change. With the earlier
        // event, the refresh has to begin within seven pulls, 420 units in all.
        for (int i = 0; i < 6 && states.isEmpty(); ++i) {
            QWheelEvent more(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 60), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &more);
        }
        QVERIFY(!states.isEmpty());
        QCOMPARE(states.first(), QStringLiteral("BooksLoadingState"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);

        // The refresh button does the same.
        states.clear();
        QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
        // Checked right after the click, as the loading state must follow at once. value(0) gives
        // an empty string for an empty list, so a missing state fails the comparison instead of
        // stopping the program.
        QCOMPARE(states.value(0), QStringLiteral("BooksLoadingState"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);
    }

    // The rows are compared with the running version 2.0.0+build7. Its build suffix does not
    // count, so "2.0.0" is the same version, and "2.0" with one part fewer is not newer either.
    void updateButtonOnlyForANewerVersion_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer") << "2.0.1" << true;
        QTest::newRow("same") << "2.0.0" << false;
        QTest::newRow("older") << "1.9.9" << false;
        QTest::newRow("fewer parts") << "2.0" << false;
    }

    void updateButtonOnlyForANewerVersion() {
        QFETCH(QString, published);
        QFETCH(bool, shown);
        // Must be set before the widget is made, because its check compares against this value.
        QCoreApplication::setApplicationVersion("2.0.0+build7");
        UpdatingWidget widget(std::make_shared<FixedVersion>(published), _host->page);
        QTRY_VERIFY(widget.bloc()->state().status != UpdaterStatus::initial);
        // Matters for the rows without a button: the widget is hidden to begin with, so the check
        // would pass at once. The pause gives an unwanted button time to appear.
        QTest::qWait(50);
        // The check passes through inProgress first: a button to show may come later still.
        QTRY_COMPARE(widget.isVisibleTo(_host->page), shown);
        if (shown)
            QCOMPARE(widget.button()->title(), QStringLiteral("Dasturni yangilash"));
    }

    void appBarReadsTheRegisterWhenItIsMadeOnly() {
        auto *downloaded = _ui->registry().get<DownloadedBooksBloc>();
        int loads = 0;
        // Each reading of the register passes through the loading state, so counting those states
        // counts the readings.
        connect(downloaded, &BlocBase::stateChanged, _host->page, [&] {
            if (std::holds_alternative<DownloadedBooksLoading>(downloaded->state()))
                ++loads;
        });
        auto *bar = new CustomAppBar(_host->page);
        QTRY_VERIFY(loads >= 1);
        // The number itself is free; what matters is that it does not grow afterwards.
        const int afterCreation = loads;
        // A theme change or a repaint relays the bar out without reading every box again (the
        // register reloads itself when a volume is added or removed).
        _ui->setTheme(ThemeMode::dark);
        bar->repaint();
        // Long enough for a late reading to be counted.
        QTest::qWait(200);
        QCOMPARE(loads, afterCreation);
        delete bar;
    }

    void updateButtonOpensTheDownloadPage() {
        // The page follows the configured site address, which already ends in a slash, so only
        // "download" is appended.
        QCOMPARE(UpdatingWidget::downloadPage().toString(), _stub->siteUrl() + "download");
    }

    // The enums travel as plain integers and are cast back in screenshots().
    void screenshots_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("script");
        QTest::newRow("light latin") << int(ThemeMode::light) << int(Transliteration::latin);
        QTest::newRow("dark latin") << int(ThemeMode::dark) << int(Transliteration::latin);
        QTest::newRow("light cyrillic") << int(ThemeMode::light) << int(Transliteration::cyrillic);
        QTest::newRow("dark cyrillic") << int(ThemeMode::dark) << int(Transliteration::cyrillic);
    }

    void screenshots() {
        QFETCH(int, theme);
        QFETCH(int, script);
        if (qEnvironmentVariableIsEmpty("DUSAR_SCREENSHOT_DIR"))
            QSKIP("DUSAR_SCREENSHOT_DIR is not set");
        _ui->setTheme(ThemeMode(theme));
        _ui->setScript(Transliteration(script));
        // The row's tag becomes part of the file names: "light latin" turns into "light_latin".
        const QString suffix = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        BooksScreen *screen = openLibrary();
        for (BookItem *item : screen->tiles())
            QTRY_VERIFY_WITH_TIMEOUT(item->cover()->status() != BookCover::Status::loading, kWait);
        // The three looks of the main button side by side.
        tile(screen, 365)->mainButton()->setLook(BookMainButton::Look::progress, 42);
        UiFixture::screenshot(screen, "library_tiles_" + suffix);

        books()->add(RefreshMedia{});
        QTest::qWait(400);
        // The stub may have answered within the pause, in which case there is no loading grid left
        // to capture.
        if (screen->body() == BooksScreen::Body::loading)
            UiFixture::screenshot(screen, "library_loading_" + suffix);
        QTRY_COMPARE_WITH_TIMEOUT(screen->body(), BooksScreen::Body::grid, kWait);

        tile(screen, 236)->openDescription();
        QTest::qWait(50);
        UiFixture::screenshot(&_host->window, "library_description_" + suffix);
        qobject_cast<DialogRoute *>(_host->navigator->top())->closeDialog();

        goOffline();
        auto cache = dusar::waitFor(AppDatabase::openAt(documents() + "/shot-cache.db"));
        BooksBloc bloc(cache, std::make_shared<MainRepository>(Singleton::instance()));
        auto *failed = new BooksScreen(&bloc, downloads(), nullptr, _host->page);
        failed->setGeometry(_host->page->rect());
        failed->show();
        bloc.add(GetMedia{});
        // Taken directly after the event, with no wait, while the failing request still leaves the
        // page in its loading look.
        UiFixture::screenshot(failed, "library_loading_grid_" + suffix);
        QTRY_COMPARE_WITH_TIMEOUT(failed->body(), BooksScreen::Body::error, kWait);
        UiFixture::screenshot(failed, "library_error_" + suffix);
        // Deleted before the local bloc it uses goes out of scope.
        delete failed;
        pointAt(_stub->siteUrl());

        QWidget column;
        column.resize(335, 200);
        column.setAutoFillBackground(true);
        QPalette palette = column.palette();
        palette.setColor(QPalette::Window, myTheme().theme().scaffoldBackground);
        column.setPalette(palette);
        // A version high enough to count as newer, so the button appears. The widget belongs to
        // the column on the stack and is destroyed with it.
        auto *notice = new UpdatingWidget(std::make_shared<FixedVersion>("9.0.0"), &column);
        notice->setGeometry(24, 40, 287, 80);
        column.show();
        QTRY_VERIFY(notice->isVisible());
        UiFixture::screenshot(&column, "library_update_button_" + suffix);
    }
};

DUSAR_TEST_MAIN(TestBooksScreen, QApplication)
#include "test_books_screen.moc"
