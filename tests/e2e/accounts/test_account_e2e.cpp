// A new reader in the real program's window on the X display, with its real start-up, the secret
// store and the publisher stand-in (test mode: the confirmation code is 12345): registers through
// the registration dialog, types the code, signs in, downloads a small volume, opens a baab,
// bookmarks a hadith with the card's own button and signs out through the account menu. Clicks
// and keys are real X events sent through xdotool. What is on disk is checked after each step.
#include "../../unit/network/stub_process.h"
#include "sample_volume.h"
#include "support/child_process.h"
#include "support/real_window.h"
#include "support/test_env.h"
#include "support/x_input.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "core/wait_for.h"
#include "data/repositories/bookmark_store.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "engine/window_service.h"
#include "startup.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/account_button/login_button.h"
#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/network/dio_options.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace x_input;

namespace {
constexpr int kWait = 60000;
constexpr const char *kLogin = "nodira@kalvora.example";
constexpr const char *kPassword = "kalvora1";

// Clicks into target and types text on the X keyboard.
bool typeInto(QWidget *target, const QString &text) {
    if (!clickCentre(target))
        return false;
    // Typed keys go where the focus is: into target (or one of its boxes) once the click has
    // reached it.
    const auto focused = [target] {
        return target->hasFocus() || target->isAncestorOf(QApplication::focusWidget());
    };
    if (!QTest::qWaitFor(focused, 20000))
        return false;
    return xdotool({"type", "--delay", "15", text});
}

QString documents(const QString &name) {
    return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
}

// Every plain file the program may have written: the test's whole private home and XDG folders
// (the secret store keeps its own files elsewhere).
QStringList filesHolding(const QByteArray &needle) {
    QStringList holding;
    QDir root(QString::fromLocal8Bit(qgetenv("HOME")));
    root.cdUp();
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            holding << file.fileName();
    }
    return holding;
}

QByteArray settingsFile() {
    PreferencesStore::instance().flush();
    QFile file(PreferencesStore::instance().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text under key as the settings file holds it, read by a fresh reader of the file.
std::optional<QString> storedSetting(const QString &key) {
    PreferencesStore::instance().flush();
    return PreferencesStore(PreferencesStore::instance().filePath()).getString(key);
}

qint64 boxFileSize(const QString &box) {
    return QFileInfo(BoxStore::instance().boxPath(box)).size();
}

void shoot(QWidget &window, const QString &name) {
    if (const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        window.grab().save(dir + "/e2e_account_" + name + ".png");
    }
}
} // namespace

class TestAccountE2e : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/test provides one)");
        QVERIFY(_volumes.isValid());
        QString error;
        // A small volume: a few kitaabs, each with its baabs and hadiths.
        QVERIFY2(generateVolume(_volumes.filePath("236.db"), VolumeOptions{5, 3, 30}, &error),
                 qPrintable(error));
        _stub = std::make_unique<StubProcess>(QStringList{"--test-mode", "--volumes",
                                                          _volumes.path(), "--accounts-file",
                                                          _volumes.filePath("accounts.json")});
        QVERIFY(_stub->started());
        qputenv("DUSAR_API_BASE_URL", _stub->apiUrl().toUtf8());
        qputenv("DUSAR_SITE_URL", _stub->siteUrl().toUtf8());
    }

    void cleanupTestCase() {
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    void newReaderFromNoAccountToSignOut() {
        RealWindow real;
        real.open(kWait);
        if (QTest::currentTestFailed())
            return;
        QWidget &window = real.window;
        window.activateWindow();
        Navigator *navigator = navigationService().navigationKey;
        const auto home = [&] { return qobject_cast<HomeScreen *>(navigator->top()); };
        QTRY_VERIFY_WITH_TIMEOUT(home()->findChild<BooksScreen *>(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(home()->findChild<BooksScreen *>()->tiles().size(), 1, kWait);

        // Nothing of an account on disk yet.
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QVERIFY(!storedSetting("username").has_value());
        QVERIFY(!QFile::exists(documents("236.db")));

        // The sign-in button opens the sign-in dialog, its link the registration dialog.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginButton *>(home()->appBar()->accountButton()),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(home()->appBar()->accountButton()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage *>(navigator->top()), kWait);
        auto *login = qobject_cast<LoginPage *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(login->signupLink()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<RegisterPage *>(navigator->top()), kWait);
        auto *registration = qobject_cast<RegisterPage *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);

        // Registration: typed on the keyboard, sent with the button.
        QVERIFY(typeInto(registration->loginField()->controller(), kLogin));
        QVERIFY(typeInto(registration->firstNameField()->controller(), "Nodira"));
        QVERIFY(typeInto(registration->lastNameField()->controller(), "Karimova"));
        QVERIFY(typeInto(registration->passwordField()->controller(), kPassword));
        QVERIFY(typeInto(registration->repeatField()->controller(), kPassword));
        shoot(window, "register");
        QTRY_COMPARE(registration->loginField()->text(), QString(kLogin));
        QTRY_COMPARE(registration->firstNameField()->text(), "Nodira");
        QTRY_COMPARE(registration->lastNameField()->text(), "Karimova");
        QTRY_COMPARE(registration->passwordField()->text(), QString(kPassword));
        QTRY_COMPARE(registration->repeatField()->text(), QString(kPassword));
        QVERIFY(clickCentre(registration->button()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CodeConfirmPage *>(navigator->top()), kWait);
        QVERIFY(_stub->output().contains(QByteArray("code for sign-up of ") + kLogin + ": 12345"));
        // Registration alone stores nothing of the account.
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QVERIFY(!storedSetting("username").has_value());
        QVERIFY(!storedSetting("first_name").has_value());
        QVERIFY(filesHolding(kPassword).isEmpty());

        // The code, typed into the five boxes.
        auto *code = qobject_cast<CodeConfirmPage *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(typeInto(code->codeEntry(), "12345"));
        QTRY_COMPARE(code->codeEntry()->code(), "12345");
        shoot(window, "code");
        QVERIFY(clickCentre(code->button()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage *>(navigator->top()), kWait);
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(!storedSetting("username").has_value());
        // The confirmed account is kept in the stand-in's file, its password only hashed.
        {
            QFile accounts(_volumes.filePath("accounts.json"));
            QVERIFY(accounts.open(QIODevice::ReadOnly));
            const QByteArray kept = accounts.readAll();
            QVERIFY(kept.contains(kLogin));
            QVERIFY(!kept.contains(kPassword));
        }

        // Sign-in.
        login = qobject_cast<LoginPage *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(typeInto(login->loginField()->controller(), kLogin));
        QVERIFY(typeInto(login->passwordField()->controller(), kPassword));
        QTRY_COMPARE(login->passwordField()->text(), QString(kPassword));
        QVERIFY(clickCentre(login->button()));
        QTRY_VERIFY_WITH_TIMEOUT(home() && navigator->depth() == 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoggedInButton *>(home()->appBar()->accountButton()),
                                 kWait);
        auto *signedIn = qobject_cast<LoggedInButton *>(home()->appBar()->accountButton());
        QTRY_COMPARE_WITH_TIMEOUT(signedIn->nameLabel()->text(), "Nodira Karimova", kWait);
        QCOMPARE(signedIn->loginLabel()->text(), QString(kLogin));
        const QString token = dusar::waitFor(SharedPref::readText("token"));
        QVERIFY(!token.isEmpty());
        // The settings file: the names and the login; "loginData" with its token emptied.
        QCOMPARE(storedSetting("username").value_or(QString()), QString("\"%1\"").arg(kLogin));
        QCOMPARE(storedSetting("first_name").value_or(QString()), "\"Nodira\"");
        QCOMPARE(storedSetting("last_name").value_or(QString()), "\"Karimova\"");
        const QString loginData = storedSetting("loginData").value_or(QString());
        QVERIFY2(loginData.contains("token") && !loginData.contains(token), qPrintable(loginData));
        QVERIFY(!settingsFile().contains(token.toUtf8()));
        // The token lives in the secret store only: no plain file holds it or the password.
        QCOMPARE(filesHolding(token.toUtf8()), QStringList());
        QCOMPARE(filesHolding(kPassword), QStringList());
        shoot(window, "signed_in");

        // Download of the volume from its tile; its hadiths go into the index.
        QTRY_VERIFY_WITH_TIMEOUT(!BookItem::sharedToken().isEmpty(), kWait);
        // The sign-in showed a fresh home screen, and its catalogue refresh may build the tiles
        // again: the tile is looked up anew at each use.
        const auto tile = [&]() -> BookItem * {
            auto *shown = home() ? home()->findChild<BooksScreen *>() : nullptr;
            if (shown)
                for (BookItem *item : shown->tiles())
                    if (item->payload().id == 236)
                        return item;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            tile() && tile()->mainButton()->look() == BookMainButton::Look::download, kWait);
        QTest::qWait(1000);
        QTRY_VERIFY_WITH_TIMEOUT(
            tile() && tile()->mainButton()->look() == BookMainButton::Look::download, kWait);
        QCOMPARE(BoxStore::instance().box(HiveService::sarvonaBox)->length(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(tile()->mainButton()));
        QTRY_VERIFY_WITH_TIMEOUT(
            tile() && tile()->mainButton()->look() == BookMainButton::Look::read, kWait);
        QFile volume(documents("236.db"));
        QVERIFY(volume.open(QIODevice::ReadOnly));
        QCOMPARE(volume.read(16), QByteArray("SQLite format 3\0", 16));
        volume.close();
        QFile served(_volumes.filePath("236.db"));
        QCOMPARE(volume.size(), served.size());
        QTRY_COMPARE_WITH_TIMEOUT(BoxStore::instance().box(HiveService::sarvonaBox)->length(), 30,
                                  kWait);
        // The entries show at once; their frames reach the file when the box's write ends.
        QTRY_VERIFY_WITH_TIMEOUT(!BoxStore::instance().box(HiveService::sarvonaBox)->isWriting(),
                                 kWait);
        const qint64 filledBox = boxFileSize(HiveService::sarvonaBox);
        QVERIFY(filledBox > 0);
        // Nothing is left half-written beside the volume.
        QCOMPARE(QDir(dusar::engine::PlatformFolders::documents())
                     .entryList({"236.db.*", "*.part", "*.tmp"}, QDir::Files),
                 QStringList());

        // Opens the volume, then the first baab of the first kitaab.
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(tile());
        QVERIFY(clickCentre(tile()->mainButton()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BooksAndChapters *>(navigator->top()), kWait);
        auto *opened = qobject_cast<BooksAndChapters *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(opened->state().selectedKitaab().has_value(), kWait);
        BabView *babs = opened->babView();
        int entry = -1;
        QTRY_VERIFY_WITH_TIMEOUT(!babs->entries().isEmpty(), kWait);
        for (int i = 0; i < babs->entries().size() && entry < 0; ++i)
            if (babs->entries()[i].baab)
                entry = i;
        QVERIFY(entry >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickAt(babs->viewport(), babs->entryRect(entry).center()));
        QTRY_VERIFY_WITH_TIMEOUT(navigator->top()->findChild<HadithView *>(), kWait);
        auto *reader = navigator->top()->findChild<HadithView *>();
        QVERIFY(!reader->hadiths().isEmpty());
        const HadithModel first = reader->hadiths().first();
        QVERIFY(!reader->isBookmarked(first));
        QVERIFY(BookmarkStore::readAll().isEmpty());

        // Bookmarks the first hadith with its card's own button.
        HadithListArea *cards = reader->listArea();
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(cards->bookmarkButtonRect(0).isValid(), kWait);
        QVERIFY(clickAt(cards->viewport(), cards->bookmarkButtonRect(0).center()));
        QTRY_VERIFY_WITH_TIMEOUT(reader->isBookmarked(first), kWait);
        shoot(window, "bookmarked");
        const QString bookmarks = QFileInfo(PreferencesStore::instance().filePath())
                                      .dir()
                                      .filePath(PreferencesStore::kBookmarksFileName);
        QVERIFY(QFile::exists(bookmarks));
        const QList<BookmarkModel> stored = BookmarkStore::readAll();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].hadithId, first.id);
        QCOMPARE(stored[0].mainBookId, std::optional<std::int64_t>(236));
        // The bookmark lives in its own file, not in the settings file.
        QVERIFY(!settingsFile().contains("bookmarkedHadiths"));

        // Back home, then sign-out through the account menu and its question.
        while (navigator->depth() > 1) {
            navigator->pop();
            QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        }
        QTRY_VERIFY_WITH_TIMEOUT(home(), kWait);
        signedIn = qobject_cast<LoggedInButton *>(home()->appBar()->accountButton());
        QVERIFY(signedIn);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(signedIn));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn->isMenuOpen(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        shoot(window, "menu");
        QVERIFY(clickCentre(signedIn->menu()->signOutEntry()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConfirmDialog *>(navigator->top()), kWait);
        auto *question = qobject_cast<ConfirmDialog *>(navigator->top());
        QTRY_VERIFY_WITH_TIMEOUT(animationsEnded(&window), kWait);
        QVERIFY(clickCentre(question->yesButton()));

        // Signed out: a fresh home screen with the sign-in button; the volume, the token, the
        // login, the bookmarks and the index are gone; the names stay.
        QTRY_VERIFY_WITH_TIMEOUT(home() && navigator->depth() == 1 &&
                                     qobject_cast<LoginButton *>(home()->appBar()->accountButton()),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(documents("236.db")), kWait);
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QVERIFY(!storedSetting("username").has_value());
        // "loginData" stays, still without the token.
        QVERIFY(storedSetting("loginData").has_value());
        QCOMPARE(storedSetting("first_name").value_or(QString()), "\"Nodira\"");
        QTRY_VERIFY_WITH_TIMEOUT(BookmarkStore::readAll().isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(BoxStore::instance().box(HiveService::sarvonaBox)->length(), 0,
                                  kWait);
        QVERIFY(boxFileSize(HiveService::sarvonaBox) < filledBox);
        QCOMPARE(filesHolding(token.toUtf8()), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(
            tile() && tile()->mainButton()->look() == BookMainButton::Look::download, kWait);
        shoot(window, "signed_out");
        real.close();
    }
};

DUSAR_TEST_MAIN(TestAccountE2e, QApplication)
#include "test_account_e2e.moc"
