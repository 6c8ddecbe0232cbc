// A new reader's way through the account dialogs against the real publisher stand-in (test mode:
// the confirmation code is fixed): register, type the code, sign in, download a volume into the
// index, sign out; what is on disk and in the settings is checked after each step.
#include "../../unit/network/stub_process.h"
#include "../widgets/widget_fixture.h"
#include "app_routes.h"
#include "sample_volume.h"
#include "support/test_env.h"

#include "blocs/download/download_bloc.h"
#include "core/wait_for.h"
#include "data/di/locator.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/network_setup.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/account_button/login_button.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_text_field.h"
#include "utils/navigation/routes.h"
#include "utils/network/dio_options.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
QString documents(const QString &name) {
    return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
}
// Goes through the field's controller, so no key events are sent.
void type(AppTextField *field, const QString &text) {
    field->controller()->setText(text);
}
} // namespace

// One long test on purpose of its state: account, token, volume and settings made by one step are
// what the next step needs, so the steps cannot be reordered or run alone.
class TestAccountWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newReaderFromNoAccountToSignOut() {
        registerAssetFonts();
        BlocScope blocs;
        QTemporaryDir volumes;
        // A small real volume: the download keeps only files that are volume databases.
        QString error;
        // On failure the generator's own message is printed, as the rest of the walk is pointless
        // without a volume.
        QVERIFY2(generateVolume(volumes.filePath("236.db"), VolumeOptions{5, 4, 40}, &error),
                 qPrintable(error));
        // The accounts file lies in the temporary directory beside the volume, so it outlasts this
        // process and can be handed to a second one below.
        StubProcess stub({"--volumes", volumes.path(), "--test-mode", "--accounts-file",
                          volumes.filePath("accounts.json")});
        QVERIFY(stub.started());
        qputenv("DUSAR_API_BASE_URL", stub.apiUrl().toUtf8());
        DioOptions::reconfigure();
        DioOptionsV1::reconfigure();
        NetworkSetup::install();
        di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
        dusar::waitFor(HiveService::init());

        ScreenUtil::instance().setSize(QSizeF(1440, 900));
        QWidget window;
        window.resize(1440, 900);
        auto *navigator = new Navigator(appRoutes(), &window);
        navigator->setGeometry(window.rect());
        // Set before the home screen is pushed, so that the screen and the dialogs it opens find
        // this navigator.
        navigationService().navigationKey = navigator;
        navigator->pushNamed("/home");
        window.show();
        // Asks the navigator afresh at each call, because signing in and out puts another home
        // screen in place; null while a dialog is on top.
        const auto home = [&] { return qobject_cast<HomeScreen *>(navigator->top()); };

        // Signed out: the sign-in button opens the sign-in dialog; "signup" leads on.
        QTRY_VERIFY(qobject_cast<LoginButton *>(home()->appBar()->accountButton()));
        QTest::mouseClick(home()->appBar()->accountButton(), Qt::LeftButton);
        auto *login = qobject_cast<LoginPage *>(navigator->top());
        QVERIFY(login);
        QTest::mouseClick(login->signupLink(), Qt::LeftButton);
        auto *registration = qobject_cast<RegisterPage *>(navigator->top());
        QVERIFY(registration);
        type(registration->loginField(), " +998 90 111 22 33 ");
        type(registration->firstNameField(), "Nodira");
        type(registration->lastNameField(), "Karimova");
        type(registration->passwordField(), "kalvora1");
        type(registration->repeatField(), "kalvora1");
        QTest::mouseClick(registration->button(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<CodeConfirmPage *>(navigator->top()));
        // Shows that the request really reached the other process, and with which login.
        QVERIFY(stub.output().contains("code for sign-up of +998901112233: 12345"));
        // Nothing is stored before the sign-in.
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());

        auto *code = qobject_cast<CodeConfirmPage *>(navigator->top());
        code->codeEntry()->setCode("12345");
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginPage *>(navigator->top()));
        // Home screen and sign-in dialog only: the registration and code pages must not remain
        // underneath.
        QCOMPARE(navigator->depth(), 2);
        // The account is kept in the stand-in's file, hashed.
        QFile accounts(volumes.filePath("accounts.json"));
        QVERIFY(accounts.open(QIODevice::ReadOnly));
        const QByteArray kept = accounts.readAll();
        // Finding the number proves that the right file was read, which gives weight to the
        // missing password on the next line.
        QVERIFY(kept.contains("+998901112233"));
        QVERIFY(!kept.contains("kalvora1"));

        // Fetched again from the navigator, as the dialog from the start of the walk is not the
        // one now shown.
        login = qobject_cast<LoginPage *>(navigator->top());
        type(login->loginField(), "+998901112233");
        type(login->passwordField(), "kalvora1");
        QTest::mouseClick(login->button(), Qt::LeftButton);
        // Depth 1 means that the dialog has closed and nothing else lies under the home screen.
        QTRY_VERIFY(home() && navigator->depth() == 1);
        QTRY_VERIFY(qobject_cast<LoggedInButton *>(home()->appBar()->accountButton()));
        auto *signedIn = qobject_cast<LoggedInButton *>(home()->appBar()->accountButton());
        QTRY_COMPARE(signedIn->nameLabel()->text(), "Nodira Karimova");
        QCOMPARE(signedIn->loginLabel()->text(), "+998901112233");
        QVERIFY(!dusar::waitFor(SharedPref::readText("token")).isEmpty());
        // Settings may still be in memory only; they are flushed so that the file holds the
        // present state. The search then shows that the token does not appear in it as plain text.
        PreferencesStore::instance().flush();
        QFile settings(PreferencesStore::instance().filePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(
            !settings.readAll().contains(dusar::waitFor(SharedPref::readText("token")).toUtf8()));

        // A download with the new token, then its hadiths in the index.
        auto *downloads = blocs.registry.get<DownloadBloc>();
        downloads->add(DownloadStarted{236});
        // A real transfer from another process may take longer than the five seconds that
        // QTRY_VERIFY allows, so up to 15 are given.
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<DownloadSuccess>(downloads->state()),
                                 15000);
        QVERIFY(QFile::exists(documents("236.db")));
        // The test adds one hadith to the box itself, so that the sign-out has something to empty.
        dusar::waitFor(HiveService().addToBox(HiveService::sarvonaBox,
                                              {HadithModel{1, 1, 1, "1", "ar", "ar", "uz"}}, 236));
        QCOMPARE(HiveService().getHiveHadiths(HiveService::sarvonaBox).size(), 1);
        PreferencesStore::instance().setStringList("bookmarkedHadiths", {"{\"id\":1}"});

        // Sign-out: volume, token, login, bookmarks and index gone; the names stay.
        dusar::waitFor(signedIn->signOut());
        QTRY_VERIFY(home() && qobject_cast<LoginButton *>(home()->appBar()->accountButton()));
        QVERIFY(!QFile::exists(documents("236.db")));
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QCOMPARE(dusar::waitFor(SharedPref::readText("username")), QString());
        QVERIFY(PreferencesStore::instance().getStringList("bookmarkedHadiths").isEmpty());
        QVERIFY(HiveService().getHiveHadiths(HiveService::sarvonaBox).isEmpty());
        QCOMPARE(dusar::waitFor(SharedPref::readText("first_name")), "Nodira");

        // The stand-in keeps the account across a restart.
        stub.stop();
        StubProcess again({"--volumes", volumes.path(), "--test-mode", "--accounts-file",
                           volumes.filePath("accounts.json")});
        QVERIFY(again.started());
        // The second process has an address of its own, so the environment and the options are set
        // once more; without this the sign-in would go to the stopped one.
        qputenv("DUSAR_API_BASE_URL", again.apiUrl().toUtf8());
        DioOptions::reconfigure();
        AuthRepository repository;
        // Signs in through the repository alone, with no dialog; the stored login checked next
        // shows that the account was found.
        dusar::waitFor(repository.login("+998901112233", "kalvora1"));
        QCOMPARE(dusar::waitFor(SharedPref::readText("username")), "+998901112233");
        dusar::waitFor(SharedPref::remove("token"));
        // Cleared while the window still exists; the navigator is destroyed with it when the
        // function returns.
        navigationService().navigationKey = nullptr;
    }
};

DUSAR_TEST_MAIN(TestAccountWalk, QApplication)
#include "test_account_walk.moc"
