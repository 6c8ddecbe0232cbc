// The account button of the app bar, its menu, the sign-out with its end state, the change of
// login and the deletion of the account, against a scripted loopback server.
#include "auth_fixture.h"
#include "support/open_spy.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "blocs/download/download_bloc.h"
#include "data/repositories/hadith_note_store.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/account_button/login_button.h"
#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/screens/auth/delete_profile/delete_profile_bloc.h"
#include "ui/screens/auth/delete_profile/delete_profile_widget.h"
#include "ui/screens/auth/edit_login/edit_login_bloc.h"
#include "ui/screens/auth/edit_login/edit_profile_page.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/confirm_dialog.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {
// Gives the translated text of a key, for comparison with what a widget shows.
QString key(const char *name) {
    return trKey(QString::fromLatin1(name));
}

QString documents(const QString &name) {
    return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
}

void writeFile(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("SQLite format 3");
}

// Blocks until the value is stored, so a widget built on the next line already finds it.
void save(const char *name, const QJsonValue &value) {
    dusar::waitFor(SharedPref::save(QString::fromLatin1(name), value));
}

// Builds entries numbered from 1: hadiths(3) gives 1, 2 and 3, and hadiths(0) an empty list.
QList<HadithModel> hadiths(int count) {
    QList<HadithModel> list;
    for (int i = 1; i <= count; ++i)
        list.append(HadithModel{i, 1, 1, QString::number(i), "ar", "ar", "uz"});
    return list;
}

// Null whenever something other than the home screen is on top, for instance an open dialog.
HomeScreen *home(const AppHost &host) {
    return qobject_cast<HomeScreen *>(host.navigator->top());
}
} // namespace

// The blocs and the server are made once and shared by all tests here, while each test builds its
// own AppHost. Settings outlive a test, so cleanup() takes them away again; files and boxes that a
// test leaves behind are removed by that test itself.
class TestAccountButton : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BlocScope> _blocs;
    ScriptedServer *_server = nullptr;

    // The app's navigator showing the home screen.
    void showHome(AppHost &host) {
        // Replaces the plain page of AppHost too, so the home screen is the only entry and the
        // depth is 1.
        host.navigator->pushNamedAndRemoveAll("/home");
        QVERIFY(home(host));
    }

    // Null when the home screen is not on top or when its button is of the other kind. Tests
    // therefore poll it with QTRY_VERIFY to wait until the app bar has settled on the signed-in or
    // the signed-out button.
    template <typename T> T *accountButton(AppHost &host) {
        HomeScreen *screen = home(host);
        return screen ? qobject_cast<T *>(screen->appBar()->accountButton()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        registerAssetFonts();
        _blocs = std::make_unique<BlocScope>();
        _server = startAccountServer(this);
        // The boxes must be ready before a test adds hadiths to them or signs out.
        dusar::waitFor(HiveService::init());
    }
    // Runs after every test and every data row. Without the removal, a row that stores no name
    // would show the name of the row before it.
    void cleanup() {
        flushDeletes();
        for (const char *name :
             {"token", "username", "first_name", "last_name", "loginData", "bookmarkedHadiths"})
            dusar::waitFor(SharedPref::remove(QString::fromLatin1(name)));
    }

    void signedOutShowsTheLoginButton() {
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoginButton>(host));
        QTest::mouseClick(accountButton<LoginButton>(host), Qt::LeftButton);
        auto *login = host.top<LoginPage>();
        QVERIFY(login);
        // A click beside the sign-in dialog may close it.
        QVERIFY(login->barrierDismissible());
    }

    // The line is first name, blank, last name, and a missing part counts as empty while the blank
    // stays: "Ali" with a null last name gives "Ali ", and two absent names give " ".
    void namesAndLoginAreShown_data() {
        QTest::addColumn<QJsonValue>("first");
        QTest::addColumn<QJsonValue>("last");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << QJsonValue("Ali") << QJsonValue("Vali") << "Ali Vali";
        QTest::newRow("last null") << QJsonValue("Ali") << QJsonValue(QJsonValue::Null) << "Ali ";
        QTest::newRow("both absent")
            << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << " ";
    }
    void namesAndLoginAreShown() {
        QFETCH(QJsonValue, first);
        QFETCH(QJsonValue, last);
        QFETCH(QString, line);
        save("token", "tok");
        save("username", "ali@mail.uz");
        // Undefined stands for a key that was never written, which is a different case from a
        // stored null, so nothing is saved for it.
        if (!first.isUndefined())
            save("first_name", first);
        if (!last.isUndefined())
            save("last_name", last);
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        LoggedInButton *button = accountButton<LoggedInButton>(host);
        QTRY_COMPARE(button->nameLabel()->text(), line);
        QCOMPARE(button->loginLabel()->text(), "ali@mail.uz");
    }

    void namesWithMarkupAreShownAsText() {
        // The names come from the server: markup in them is text and opens no file it names.
        const QString picture = QDir(QDir::homePath()).filePath(QStringLiteral("names.png"));
        // A real picture has to lie at the path, otherwise a label that did interpret the markup
        // would have nothing to open and the test would prove little.
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QVERIFY(image.save(picture));
        // The spy starts after the picture is written, so that the test's own access to the file
        // is not counted.
        OpenSpy spy(picture);
        QVERIFY(spy.isValid());
        const QString markup = QStringLiteral("<img src='%1'>").arg(picture);
        save("token", "tok");
        save("username", markup);
        save("first_name", markup);
        save("last_name", QStringLiteral("<b>Vali</b>"));
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        LoggedInButton *button = accountButton<LoggedInButton>(host);
        // The markup must come back letter for letter, joined to the last name by the usual blank.
        QTRY_COMPARE(button->nameLabel()->text(), markup + QStringLiteral(" <b>Vali</b>"));
        QCOMPARE(button->loginLabel()->text(), markup);
        // Painting is forced here, since a label may load a picture only when it lays out or draws
        // its text; the spy is asked afterwards.
        button->grab();
        QVERIFY(!spy.opened());
        QCOMPARE(button->nameLabel()->textFormat(), Qt::PlainText);
    }

    // Opens the menu, chooses sign-out and declines the question. The arrow is polled because it
    // turns gradually, while the menu's open state is checked at once.
    void menuTurnsTheArrowAndDeclineChangesNothing() {
        save("token", "tok");
        save("first_name", "Ali");
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        LoggedInButton *button = accountButton<LoggedInButton>(host);
        button->openMenu();
        QVERIFY(button->isMenuOpen());
        // Counted in full turns: 0.5 is the arrow upside down, 0.0 its rest position.
        QTRY_COMPARE(button->arrowTurns(), 0.5);
        AccountMenu *menu = button->menu();
        // The menu is a window of its own, so its position is on the screen; the button's corner
        // is mapped to the screen as well before the two are subtracted.
        const QPoint offset = menu->pos() - button->mapToGlobal(QPoint(0, 0));
        // Expected sizes pass through du::hi(), as the design values are scaled to the window.
        QCOMPARE(offset.y(), du::hi(LoggedInButton::kMenuOffset));
        QCOMPARE(menu->editEntry()->height(), du::hi(48));
        QCOMPARE(menu->signOutEntry()->labelKey(), "exit_system");
        QTest::mouseClick(menu->signOutEntry(), Qt::LeftButton);
        // Choosing an entry closes the menu first; the question then stands on top of the
        // navigator.
        QVERIFY(!button->isMenuOpen());
        QTRY_COMPARE(button->arrowTurns(), 0.0);
        auto *question = host.top<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->message(), "Tizimdan chiqish");
        // The reader is told what signing out removes, the notes on hadiths among it.
        QVERIFY(question->detail().contains(QStringLiteral("xatcho‘plar")));
        QVERIFY(question->detail().contains(QStringLiteral("izohlar")));
        QVERIFY(question->detailLabel()->isVisibleTo(question));
        // detail() holds the text before t() is applied, the label the text after it.
        QCOMPARE(question->detailLabel()->text(), t(question->detail()));
        UiFixture::screenshot(&host.window, QStringLiteral("sign_out_question"));
        question->decline();
        // Leaves time for a sign-out wrongly started by the refusal to reach the settings; without
        // the pause the token could still be there by luck.
        QTest::qWait(50);
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok");
        QVERIFY(accountButton<LoggedInButton>(host));
    }

    // The whole sign-out: volumes of the three collections gone (one of them never downloaded),
    // no token, login or bookmarks, empty boxes, the names kept, the sign-in button on a fresh
    // home screen; and the boxes take a new volume afterwards.
    void signOutEndState() {
        // Two collection volumes and one foreign file: 236 and 366 must go, 42 must stay. No
        // 365.db is written, so sign-out also meets a volume that is not there.
        writeFile(documents("236.db"));
        writeFile(documents("366.db"));
        writeFile(documents("42.db"));
        save("token", "tok");
        save("username", "ali@mail.uz");
        save("first_name", "Ali");
        PreferencesStore::instance().setStringList("bookmarkedHadiths", {"{\"id\":1}"});
        // Each note is written through a store object of its own on the same path, and the check
        // after sign-out opens yet another, so the notes are read back from the store and not from
        // an object kept by the test.
        QVERIFY(HadithNoteStore(HadithNoteStore::programPath()).setNote(236, 1, "izoh"));
        QVERIFY(HadithNoteStore(HadithNoteStore::programPath()).setNote(366, 2, "yana"));
        dusar::waitFor(HiveService().addToBox(HiveService::sarvonaBox, hadiths(3), 236));
        // Proves that the box was filled, so that finding it empty later means something.
        QCOMPARE(HiveService().getHiveHadiths(HiveService::sarvonaBox).size(), 3);

        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        // Kept only to compare addresses: a different home screen afterwards shows that the old
        // one was replaced, not refreshed. It must not be dereferenced after the sign-out.
        HomeScreen *before = home(host);
        // Called directly, past the menu and the question, and waited for to its end.
        dusar::waitFor(accountButton<LoggedInButton>(host)->signOut());
        QTRY_VERIFY(home(host) && home(host) != before);
        QTRY_VERIFY(accountButton<LoginButton>(host));
        // The fresh home screen stands alone, with no older page left underneath.
        QCOMPARE(host.navigator->depth(), 1);
        QVERIFY(!QFile::exists(documents("236.db")));
        QVERIFY(!QFile::exists(documents("366.db")));
        QVERIFY(QFile::exists(documents("42.db")));
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QCOMPARE(dusar::waitFor(SharedPref::readText("username")), QString());
        QVERIFY(PreferencesStore::instance().getStringList("bookmarkedHadiths").isEmpty());
        HadithNoteStore notes(HadithNoteStore::programPath());
        QVERIFY(notes.notesOf(236).isEmpty());
        QVERIFY(notes.notesOf(366).isEmpty());
        QCOMPARE(dusar::waitFor(SharedPref::readText("first_name")), "Ali");
        for (const QString &box :
             {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox}) {
            // Emptiness alone is not enough: the boxes must also be open again, or the next
            // download could not be added without a restart.
            QVERIFY(BoxStore::instance().isBoxOpen(box));
            QVERIFY(HiveService().getHiveHadiths(box).isEmpty());
        }
        // Signed in again, a download fills the index in the same run.
        dusar::waitFor(HiveService().addToBox(HiveService::kamrabodBox, hadiths(2), 366));
        QCOMPARE(HiveService().getHiveHadiths(HiveService::kamrabodBox).size(), 2);
        // Leaves the boxes empty but open for the tests that follow; the deletion must be followed
        // by the reopening.
        dusar::waitFor(HiveService().deleteAllBoxes());
        dusar::waitFor(HiveService().reopenBoxes());
        // Sign-out left this file in place, so the test clears it away itself.
        QFile::remove(documents("42.db"));
    }

    void signOutCancelsARunningDownload() {
        // A server that never finishes the volume list keeps the download running.
        _server->setScript({{}, false});
        auto *downloads = _blocs->registry.get<DownloadBloc>();
        // startAccountServer() sets up only DioOptions, with the "v2/" path. The download goes
        // through DioOptionsV1, which is pointed at the same server under "v1/" here.
        qputenv("DUSAR_API_BASE_URL", _server->url().toUtf8());
        DioOptionsV1::reconfigure(DioOptions::defaultOptions("v1/"));
        downloads->add(DownloadStarted{365});
        // Checked without polling: the bloc must count as busy as soon as the event is added, or
        // the sign-out below would have nothing to cancel.
        QVERIFY(downloads->busy());
        save("token", "tok");
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        dusar::waitFor(accountButton<LoggedInButton>(host)->signOut());
        // Again without polling: by the time the sign-out is finished, the download has already
        // been given up, so it cannot write a volume for a reader who is gone.
        QVERIFY(!downloads->busy());
        QVERIFY(!QFile::exists(documents("365.db")));
        QTRY_VERIFY(accountButton<LoginButton>(host));
    }

    // The kind is what the server is told about the login now in use. An absent login counts as
    // "phone", and an address in capitals is still "email".
    void changeOfLogin_data() {
        QTest::addColumn<QJsonValue>("current");
        QTest::addColumn<QString>("kind");
        QTest::newRow("none stored") << QJsonValue(QJsonValue::Undefined) << "phone";
        QTest::newRow("e-mail in capitals") << QJsonValue("ALI@MAIL.UZ") << "email";
        QTest::newRow("telephone") << QJsonValue("998901234567") << "phone";
    }
    // Walks through the whole change: question, refused blanks, refusal by the server, acceptance,
    // wrong code, right code. Each answer is queued before the click that sends the request, since
    // the server replies from what it has been given.
    void changeOfLogin() {
        QFETCH(QJsonValue, current);
        QFETCH(QString, kind);
        save("token", "tok");
        save("first_name", "Ali");
        if (!current.isUndefined())
            save("username", current);
        // An undefined value turns into an empty string, so the comparisons below also hold for
        // the row with nothing stored.
        const QString currentText = current.toString();
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        LoggedInButton *button = accountButton<LoggedInButton>(host);
        button->openMenu();
        QTest::mouseClick(button->menu()->editEntry(), Qt::LeftButton);
        QVERIFY(!button->isMenuOpen());
        auto *question = host.top<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->message(), "Логинни ўзгартиришни\nхоҳлайсизми?");
        question->confirm();
        auto *page = host.top<EditProfilePage>();
        QVERIFY(page);
        QVERIFY(page->barrierDismissible());
        // The present login is shown as the label of a disabled field whose text stays empty. It
        // is polled, as it may arrive after the page has opened.
        QTRY_COMPARE(page->currentField()->label(), currentText);
        QVERIFY(!page->currentField()->isEnabled());
        QCOMPARE(page->currentField()->text(), QString());
        // Blanks only: refused, nothing sent.
        type(page->newLoginField(), "  ");
        type(page->passwordField(), "pw");
        // The count is taken just before the click; an equal count afterwards shows that the form
        // stopped the request itself.
        const qsizetype before = _server->requests().size();
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QCOMPARE(page->newLoginField()->errorText(),
                 std::optional<QString>(key("new_phone_email_star")));
        QCOMPARE(_server->requests().size(), before);
        // A refusal is shown as it came (no error-code table here).
        type(page->newLoginField(), "  new@mail.uz ");
        _server->answer(400, R"({"errorCode":7005})", kJsonHeaders);
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), "7005");
        // The same page is still open with its entries, which is why the second click needs no
        // typing.
        QCOMPARE(host.top<EditProfilePage>(), page);
        _server->answer(201, R"({"success":true})", kJsonHeaders);
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<EditProfileConfirmDialog>());
        const auto fields = sentFields(_server->requests().last());
        QCOMPARE(fields.value("new_username"), "new@mail.uz");
        QCOMPARE(fields.value("old_username"), currentText);
        QCOMPARE(fields.value("username_type"), kind);
        auto *code = host.top<EditProfileConfirmDialog>();
        // The two minutes start anew with the dialog; it is read at once, before a second has
        // passed.
        QCOMPARE(code->countdownLabel()->text(), "02:00");
        QVERIFY(code->sentLine()->text().contains("new@mail.uz"));
        // A wrong code: the boxes shake, the table gives the text.
        code->codeEntry()->setCode("11111");
        _server->answer(400, R"({"errorCode":7003})", kJsonHeaders);
        QTest::mouseClick(code->button(), Qt::LeftButton);
        // Unlike the first step, which showed the bare number, this dialog turns the error code
        // into a translated text.
        QTRY_COMPARE(snackText(), key("toast.wrong_confirmation_code"));
        QVERIFY(code->codeEntry()->isShaking());
        code->codeEntry()->setCode("12345");
        _server->answer(200, R"({"success":true})", kJsonHeaders);
        HomeScreen *screen = home(host);
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_VERIFY(home(host) && home(host) != screen);
        const auto confirm = sentFields(_server->requests().last());
        QCOMPARE(confirm.value("code"), "12345");
        // The confirmation repeats the old login and its kind along with the code, and both must
        // match the first request.
        QCOMPARE(confirm.value("old_username"), currentText);
        QCOMPARE(confirm.value("username_type"), kind);
        // Only the login changes in the settings; the token stays, so the reader remains signed
        // in.
        QCOMPARE(dusar::waitFor(SharedPref::readText("username")), "new@mail.uz");
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok");
        QCOMPARE(snackText(), t(QStringLiteral("Логин ўзгартирилди.")));
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        // The button of the new home screen has to show the new login, read again from the
        // settings.
        QTRY_COMPARE(accountButton<LoggedInButton>(host)->loginLabel()->text(), "new@mail.uz");
    }

    // A deletion removes the token and the login only: volumes, names and bookmarks stay.
    void deletionEndState() {
        writeFile(documents("365.db"));
        save("token", "tok");
        save("username", "ali@mail.uz");
        save("first_name", "Ali");
        PreferencesStore::instance().setStringList("bookmarkedHadiths", {"{\"id\":1}"});
        AppHost host;
        showHome(host);
        QTRY_VERIFY(accountButton<LoggedInButton>(host));
        LoggedInButton *button = accountButton<LoggedInButton>(host);
        button->openMenu();
        // The entry is used again after the menu has closed, so it must live on as long as its
        // button.
        DeleteProfileWidget *entry = button->menu()->deleteEntry();
        // The first step refused: the server's text unchanged.
        _server->answer(401, R"({"errorCode":7005})", kJsonHeaders);
        QTest::mouseClick(entry, Qt::LeftButton);
        auto *question = host.top<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->message(), "Профилни ўчиришни\nхоҳлайсизми?");
        question->confirm();
        QTRY_COMPARE(snackText(), "7005");
        QCOMPARE(requestPath(_server->requests().last()), "/v2/user/delete");
        // Accepted: the code dialog.
        _server->answer(200, R"({"success":true})", kJsonHeaders);
        // Starts the deletion a second time straight from the entry, without opening the menu
        // again.
        entry->activate();
        host.top<ConfirmDialog>()->confirm();
        QTRY_VERIFY(host.top<DeleteProfileConfirmDialog>());
        auto *code = host.top<DeleteProfileConfirmDialog>();
        // This dialog names no address the code was sent to, unlike the one for a change of login.
        QVERIFY(!code->sentLine());
        // The same code refused in the code dialog goes through the table.
        code->codeEntry()->setCode("12345");
        _server->answer(401, R"({"errorCode":7005})", kJsonHeaders);
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), key("toast.unauthorized"));
        // A refused code must not sign the reader out.
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok");
        _server->answer(200, R"({"success":true})", kJsonHeaders);
        // The code typed before is still in the boxes, so the second click sends 12345 again.
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_VERIFY(accountButton<LoginButton>(host));
        QCOMPARE(sentFields(_server->requests().last()).value("code"), "12345");
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
        QCOMPARE(dusar::waitFor(SharedPref::readText("username")), QString());
        QCOMPARE(dusar::waitFor(SharedPref::readText("first_name")), "Ali");
        // Here the deletion differs from a sign-out, which would have removed the volume and the
        // bookmarks.
        QVERIFY(QFile::exists(documents("365.db")));
        QCOMPARE(PreferencesStore::instance().getStringList("bookmarkedHadiths").size(), 1);
        QCOMPARE(snackText(), t(QStringLiteral("Профил ўчирилди.")));
        // The deletion keeps the volume, and another test expects 365.db to be absent.
        QFile::remove(documents("365.db"));
    }
};

DUSAR_TEST_MAIN(TestAccountButton, QApplication)
#include "test_account_button.moc"
