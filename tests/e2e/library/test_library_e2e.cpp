// The reader's interface in a real window on the X display, with its real start-up, the secret
// store and the publisher stand-in: the library shows the catalogue, a volume downloads to
// "O‘qish", opens, and is deleted again. Taps are real pointer events sent through xdotool.
#include "../../unit/library/library_test_support.h"
#include "support/child_process.h"
#include "support/real_window.h"
#include "support/stub_sign_in.h"
#include "support/test_env.h"
#include "support/x_input.h"

#include "app_root.h"
#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/download/download_bloc.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/window_service.h"
#include "startup.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/widgets/confirm_dialog.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/shared_pref.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace library_test;

using namespace x_input;

namespace {
// Upper bound in milliseconds for each polled wait; a QTRY macro returns as soon as its condition
// holds, so a passing run does not spend this time.
constexpr int kWait = 60000;
} // namespace

// Qt Test runs initTestCase first, then the one test, then cleanupTestCase, all on the same
// object, so the stub started at the beginning serves the whole run.
class TestLibraryE2e : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    // Declared after _volumes and so destroyed before it: the process goes before the directory it
    // was given is removed.
    std::unique_ptr<StubProcess> _stub;

private Q_SLOTS:
    void initTestCase() {
        // A skip here also keeps the test function from running, since Qt Test stops when
        // initTestCase skips.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/test provides one)");
        QVERIFY(_volumes.isValid());
        QVERIFY(makeVolume(_volumes.filePath("236.db"), 2, 30, 1));
        // The 400 is the number that tolmirBox must hold once volume 365 has been downloaded.
        QVERIFY(makeVolume(_volumes.filePath("365.db"), 6, 400, 7));
        QVERIFY(makeVolume(_volumes.filePath("366.db"), 2, 30, 3));
        _stub =
            std::make_unique<StubProcess>(QStringList{"--test-mode", "--volumes", _volumes.path()});
        QVERIFY(_stub->started());
        pointAt(_stub->siteUrl());
        // The value compared here must stay the same as the one saved below, as the window starts
        // with the saved token.
        QCOMPARE(signInDemoAt(_stub->apiUrl()), QStringLiteral("test-token-1"));
        // The token in the secret store, as a sign-in leaves it.
        dusar::waitFor(
            SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey), "test-token-1"));
    }

    void cleanupTestCase() {
        // _stub is still null when initTestCase ended before creating it.
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    void downloadReadAndDeleteInTheRealWindow() {
        RealWindow real;
        real.open(kWait);
        // A failed check macro returns only from the function it stands in, so the result of open
        // has to be asked for here.
        if (QTest::currentTestFailed())
            return;
        QWidget &window = real.window;

        auto *library = window.findChild<BooksScreen *>();
        QVERIFY(library);
        QTRY_COMPARE_WITH_TIMEOUT(library->body(), BooksScreen::Body::grid, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(library->tiles().size(), 3, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!BookItem::sharedToken().isEmpty(), kWait);
        // Index 1 is valid because three tiles were just counted. The pointer is used to the end
        // of the test, so the library must keep this tile while other screens are on top.
        BookItem *tile = library->tiles()[1];
        QCOMPARE(tile->payload().id, 365);
        QCOMPARE(tile->mainButton()->look(), BookMainButton::Look::download);
        // Clicks go to a place on the screen, so the button must have stopped moving before its
        // centre is taken.
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);

        const QString file = documents() + "/365.db";
        // Without this, a file left by an earlier run would satisfy the check after the download.
        QVERIFY(!QFile::exists(file));
        QVERIFY(clickCentre(tile->mainButton()));
        QTRY_COMPARE_WITH_TIMEOUT(tile->mainButton()->look(), BookMainButton::Look::read, kWait);
        // Checked without waiting: the file must already be in place when the button turns to
        // read.
        QVERIFY(QFile::exists(file));
        // Polled, unlike the file, so the box may still be filling when the button changes.
        QTRY_COMPARE_WITH_TIMEOUT(BoxStore::instance().box(HiveService::tolmirBox)->length(), 400,
                                  kWait);
        QVERIFY(tile->deleteButton()->isVisible());
        if (const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            window.grab().save(dir + "/e2e_library_read.png");
        }

        // Opens the volume.
        QVERIFY(clickCentre(tile->mainButton()));
        Navigator *navigator = navigationService().navigationKey;
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BooksAndChapters *>(navigator->top()), kWait);
        // The wait only tests the cast, which gives null for another type of screen; the pointer
        // is fetched again once it holds.
        auto *opened = qobject_cast<BooksAndChapters *>(navigator->top());
        QCOMPARE(opened->payload().id, 365);
        QTRY_VERIFY_WITH_TIMEOUT(opened->state().selectedKitaab().has_value(), kWait);
        navigator->pop();
        QTRY_VERIFY_WITH_TIMEOUT(navigator->topName() == QString("/home"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(tile->deleteButton()->isVisible(), kWait);

        // Deletes it, after the question.
        QVERIFY(clickCentre(tile->deleteButton()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConfirmDialog *>(navigator->top()), kWait);
        auto *question = qobject_cast<ConfirmDialog *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(question->yesButton()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(tile->mainButton()->look(), BookMainButton::Look::download,
                                  kWait);
        // No wait here: the box must already be empty when the button shows download again.
        QCOMPARE(BoxStore::instance().box(HiveService::tolmirBox)->length(), 0);
        QVERIFY(!tile->deleteButton()->isVisible());
        real.close();
    }
};

// Widgets need a QApplication; a QCoreApplication is not enough for this test.
DUSAR_TEST_MAIN(TestLibraryE2e, QApplication)
#include "test_library_e2e.moc"
