// The sign-in, registration and code dialogs: their form rules, what they send, the messages they
// show and where they lead, against a scripted loopback server.
#include "auth_fixture.h"
#include "support/test_env.h"

#include "ui/screens/auth/account_messages.h"
#include "ui/screens/auth/code_confirm/code_confirm_page.h"
#include "ui/screens/auth/code_confirm/code_entry.h"
#include "ui/screens/auth/delete_profile/delete_profile_widget.h"
#include "ui/screens/auth/edit_login/edit_profile_page.h"
#include "ui/screens/auth/forgot_password/forgot_password_page.h"
#include "ui/screens/auth/login/login_bloc.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/new_password/new_password_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/app_fonts.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"
#include "utils/settings/shared_pref.h"

#include "utils/constants/theme/themes.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Looks the text up through trKey, so expected values follow the loaded tables instead of
// repeating their wording. The names passed in are plain ASCII, which fromLatin1 converts without
// loss.
QString key(const char *name) {
    return trKey(QString::fromLatin1(name));
}

// A successful sign-in answer. Its token, "tok-1", is the value
// loginSendsUntrimmedAndOpensAFreshHome later reads back from the stored settings.
const QByteArray kSignIn = R"({"success":true,"display_message":"ok","error":null,
  "payload":{"token":"tok-1","username":"ali@mail.uz","first_name":"Ali","last_name":"Vali"}})";

// Fills a registration form with valid values.
void fillRegistration(RegisterPage *page) {
    type(page->loginField(), "ali@mail.uz");
    type(page->firstNameField(), "Ali");
    type(page->lastNameField(), "Valiyev");
    // An empty phone is a valid value: the "phone empty" row below expects the form to be sent
    // with it. Both passwords must stay equal and longer than five characters, or tests that
    // change another field would fail on the password rules instead.
    type(page->phoneField(), "");
    type(page->passwordField(), "secret1");
    type(page->repeatField(), "secret1");
}

// Searches all descendants of the scope, not just direct children, and compares the whole text
// exactly. The first match wins, and nullptr comes back when there is none, so a caller has to
// check the result before clicking it.
QPushButton *buttonWithText(QWidget *scope, const QString &text) {
    for (QPushButton *button : scope->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}
} // namespace

// The tests share one bloc scope and one scripted server, while each dialog test builds its own
// AppHost with a window and navigator. A test scripts the answer first, then clicks, then examines
// the dialog, the navigator depth, the snack text or the last request. Tests that expect silence
// count the requests before the click and compare with that number, since earlier tests have used
// the same server.
class TestSignInDialogs : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the blocs outlast the pages that individual tests open.
    std::unique_ptr<BlocScope> _blocs;
    ScriptedServer *_server = nullptr;

private Q_SLOTS:
    // Qt Test runs this once before the first test function, and runs none of them if it fails.
    // The check on the tables matters because key() supplies the expected texts: with nothing
    // loaded, a dialog showing a bare key name could match an expectation that is the same bare
    // name.
    void initTestCase() {
        registerAssetFonts();
        _blocs = std::make_unique<BlocScope>();
        _server = startAccountServer(this);
        // The tables are loaded: a key's text is not the key.
        QVERIFY(key("toast.wrong_user") != "toast.wrong_user");
    }
    // Runs after each test function and after each data row. The stored names are removed and each
    // removal is waited for, so the token left by a successful sign-in cannot leak into the next
    // row.
    void cleanup() {
        flushDeletes();
        for (const char *name : {"token", "username", "first_name", "last_name", "loginData"})
            dusar::waitFor(SharedPref::remove(QString::fromLatin1(name)));
    }

    void loginBlanksAreRefusedAndNothingIsSent() {
        AppHost host;
        auto *page = new LoginPage;
        openAccountDialog(page, true);
        type(page->loginField(), "   ");
        type(page->passwordField(), "  ");
        // Taken after typing and before the click, so the comparison below covers just what the
        // click causes.
        const qsizetype before = _server->requests().size();
        QTest::mouseClick(page->button(), Qt::LeftButton);
        // The errors are read straight after the click without waiting: the form rules run while
        // the click is handled. Blanks alone count as an empty field.
        QCOMPARE(page->loginField()->errorText(), std::optional<QString>(key("phone_email_star")));
        QCOMPARE(page->passwordField()->errorText(), std::optional<QString>(key("password_star")));
        // Gives the event loop time to deliver a request if one had been sent. Without the wait
        // the count would be equal even when the form had let the blanks through.
        QTest::qWait(100);
        QCOMPARE(_server->requests().size(), before);
        QVERIFY(std::holds_alternative<LoginInitial>(page->bloc()->state()));
    }

    // Sign-in passes the login and password on with their outer blanks, unlike the registration,
    // which trims both. A change that shares the trimming between the two forms breaks this test.
    void loginSendsUntrimmedAndOpensAFreshHome() {
        AppHost host;
        auto *page = new LoginPage;
        openAccountDialog(page, true);
        QVERIFY(page->barrierDismissible());
        // The answer has to be scripted before the click, because the click is what starts the
        // request.
        _server->answer(200, kSignIn, kJsonHeaders);
        type(page->loginField(), " ali@mail.uz ");
        type(page->passwordField(), " pw ");
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<HomeScreen>() != nullptr);
        // A dialog over the first page counts as depth 2 in these tests, so 1 means that the home
        // screen replaced both the dialog and the page beneath it.
        QCOMPARE(host.navigator->depth(), 1);
        const auto fields = sentFields(_server->requests().last());
        QCOMPARE(fields.value("username"), " ali@mail.uz ");
        QCOMPARE(fields.value("password"), " pw ");
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok-1");
    }

    // Failures of the sign-in go through the account error-code table; both borders turn red.
    void loginFailureTexts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7001") << QByteArray(R"({"errorCode":7001})")
                              << key("toast.tempUserNotFound");
        QTest::newRow("7003") << QByteArray(R"({"errorCode":7003})")
                              << key("toast.wrong_confirmation_code");
        QTest::newRow("7005") << QByteArray(R"({"errorCode":7005})") << key("toast.unauthorized");
        QTest::newRow("7006") << QByteArray(R"({"errorCode":7006})") << key("toast.wrong_user");
        // Here the code arrives as a JSON string rather than a number, and it must find the same
        // table entry.
        QTest::newRow("7007") << QByteArray(R"({"errorCode":"7007"})") << key("toast.user_exists");
        QTest::newRow("7012") << QByteArray(R"({"errorCode":7012})")
                              << t(QStringLiteral("3 тадан кўп белги киритилиши керак."));
        // A code the table does not know is shown as its own digits.
        QTest::newRow("other code") << QByteArray(R"({"errorCode":9999})") << "9999";
        QTest::newRow("no code") << QByteArray(R"({"error":"x"})") << "null";
    }
    // One character in each field is enough to pass the sign-in form, so the request goes out and
    // the scripted 400 decides the outcome.
    void loginFailureTexts() {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        AppHost host;
        auto *page = new LoginPage;
        openAccountDialog(page, true);
        _server->answer(400, body, kJsonHeaders);
        type(page->loginField(), "u");
        type(page->passwordField(), "p");
        QTest::mouseClick(page->button(), Qt::LeftButton);
        // Only the state is waited for. The snack text and the red borders are then compared at
        // once, so they must already be in place when the error state can be seen.
        QTRY_VERIFY(std::holds_alternative<LoginErrorState>(page->bloc()->state()));
        QCOMPARE(snackText(), shown);
        QCOMPARE(page->loginField()->borderColor(), std::optional<QColor>(QColor(Qt::red)));
        QCOMPARE(page->passwordField()->borderColor(), std::optional<QColor>(QColor(Qt::red)));
        // The dialog stays, with its fields as they were, and the button is usable again.
        QCOMPARE(host.top<LoginPage>(), page);
        QCOMPARE(page->loginField()->text(), "u");
        QVERIFY(!page->button()->isLoading());
    }

    // Calls the message functions directly, without a dialog. Text that is not a known code passes
    // through as it is. The two functions differ on the same codes: 7006 means an invalid user
    // name to the registration but a wrong user elsewhere, and 7005 has no registration text, so
    // its digits stay.
    void transportMessagesReachTheReaderUnchanged() {
        QCOMPARE(AccountMessages::errorText("No internet connection"), "No internet connection");
        QCOMPARE(AccountMessages::registerErrorText("7005"), "7005");
        QCOMPARE(AccountMessages::registerErrorText("7006"), key("toast.invalidUsername"));
        QCOMPARE(AccountMessages::errorText("7006"), key("toast.wrong_user"));
    }

    // Follows the links from sign-in to registration, back to sign-in and on to recovery. The
    // depth is still 2 at the end, because each dialog takes the place of the one before instead
    // of piling up on it.
    void loginLinksLeadOn() {
        AppHost host;
        auto *page = new LoginPage;
        openAccountDialog(page, true);
        QTest::mouseClick(page->signupLink(), Qt::LeftButton);
        QVERIFY(host.top<RegisterPage>());
        QCOMPARE(host.navigator->depth(), 2);
        // The dialog opened by the link must not close on a click outside it, whereas the sign-in
        // dialog in these tests is opened as dismissible.
        QVERIFY(!host.top<RegisterPage>()->barrierDismissible());
        QTest::mouseClick(host.top<RegisterPage>()->loginLink(), Qt::LeftButton);
        QVERIFY(host.top<LoginPage>());
        QTest::mouseClick(host.top<LoginPage>()->resetLink(), Qt::LeftButton);
        QVERIFY(host.top<ForgotPasswordPage>());
        QCOMPARE(host.navigator->depth(), 2);
    }

    // The eye of the repetition field is the one clicked, yet both fields must change. A flag kept
    // separately in each field would leave the first one obscured.
    void eyeFlagIsSharedByBothPasswordFields() {
        AppHost host;
        auto *page = new RegisterPage;
        openAccountDialog(page, false);
        QVERIFY(page->passwordField()->obscureText());
        QVERIFY(page->repeatField()->obscureText());
        // The suffix icon has to be a button for the click to mean anything; the cast gives null
        // otherwise, and the check stops the test before the click.
        auto *eye = qobject_cast<QAbstractButton *>(page->repeatField()->suffixIcon());
        QVERIFY(eye);
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!page->passwordField()->obscureText());
        QVERIFY(!page->repeatField()->obscureText());
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(page->passwordField()->obscureText());
    }

    // The registration form: one field changed from a valid form, and the error it gets.
    void registrationFieldRules_data() {
        // The names in this column are matched by the chain of comparisons in
        // registrationFieldRules. A name that it does not list falls to the last branch, which
        // fills both password fields, so a new field needs a branch there as well.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("login blanks") << "login"
                                      << "   " << key("phone_email_star");
        QTest::newRow("login invalid") << "login"
                                       << "ali@mail" << key("toast.invalidUsername");
        QTest::newRow("login phone with blanks") << "login"
                                                 << " +998 90 123 45 67 "
                                                 << "";
        // The name rows mark the limits from both sides: 2 and 26 characters are refused, 3 and 25
        // are accepted, so the allowed range is 3 to 25 inclusive.
        QTest::newRow("first name 2") << "first"
                                      << "Al" << key("toast.firstname_error");
        QTest::newRow("first name 3") << "first"
                                      << "Ali"
                                      << "";
        QTest::newRow("first name 25") << "first" << QString(25, 'a') << "";
        QTest::newRow("first name 26")
            << "first" << QString(26, 'a') << key("toast.firstname_error");
        QTest::newRow("first name 3 with blanks") << "first"
                                                  << "  Ali  "
                                                  << "";
        // Three blanks would satisfy a plain length rule of three characters. The expected message
        // is the one for a missing name, so blanks are treated as empty before the length is
        // looked at.
        QTest::newRow("first name blanks") << "first"
                                           << "   " << key("name");
        QTest::newRow("last name empty") << "last"
                                         << "" << key("lastname");
        QTest::newRow("last name 2") << "last"
                                     << "Va" << key("toast.lastname_error");
        QTest::newRow("last name 26") << "last" << QString(26, 'v') << key("toast.lastname_error");
        QTest::newRow("phone empty") << "phone"
                                     << ""
                                     << "";
        // The phone may be empty but not blank: "" is accepted while "   " is refused. The message
        // is compared as literal text, not through key().
        QTest::newRow("phone blanks") << "phone"
                                      << "   "
                                      << "wrong number";
        QTest::newRow("phone letters") << "phone"
                                       << "+998 abc"
                                       << "wrong number";
        QTest::newRow("phone valid") << "phone"
                                     << "+998 (71) 200 45 45"
                                     << "";
        // Both fields get the same five characters, so they agree with each other and the length
        // rule is what answers, not the mismatch rule.
        QTest::newRow("password 5") << "both passwords"
                                    << "abcde" << key("the_length_parol");
        // Only the first field changes; the repetition keeps "secret1" from the valid form. The
        // mismatch is expected on the changed field.
        QTest::newRow("password differs") << "password"
                                          << "secret2" << key("wrong_confirm_parol");
        QTest::newRow("password blanks") << "password"
                                         << "   " << key("password_star");
        QTest::newRow("repetition empty") << "repeat"
                                          << "" << key("again_password");
    }
    // Starts from a valid form and overwrites only the fields named by the row, so an error can
    // come from nothing but that change.
    void registrationFieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        AppHost host;
        auto *page = new RegisterPage;
        openAccountDialog(page, false);
        fillRegistration(page);
        // Holds the fields that are both typed into and examined afterwards, which is how the
        // "both passwords" row expects the same error on two fields.
        QList<AppTextField *> checked;
        if (field == "login")
            checked = {page->loginField()};
        else if (field == "first")
            checked = {page->firstNameField()};
        else if (field == "last")
            checked = {page->lastNameField()};
        else if (field == "phone")
            checked = {page->phoneField()};
        else if (field == "password")
            checked = {page->passwordField()};
        else if (field == "repeat")
            checked = {page->repeatField()};
        else
            checked = {page->passwordField(), page->repeatField()};
        for (AppTextField *target : checked)
            type(target, text);
        _server->answer(201, R"({"success":true})", kJsonHeaders);
        const qsizetype before = _server->requests().size();
        QTest::mouseClick(page->button(), Qt::LeftButton);
        // The field errors are there as soon as the click returns, but the request reaches the
        // server later. An accepted row therefore waits for the count to grow by one, and a
        // refused row waits a moment to show that it does not.
        if (error.isEmpty()) {
            for (AppTextField *target : checked)
                QVERIFY(!target->errorText());
            QTRY_COMPARE(_server->requests().size(), before + 1);
        } else {
            for (AppTextField *target : checked)
                QCOMPARE(target->errorText(), std::optional<QString>(error));
            QTest::qWait(50);
            QCOMPARE(_server->requests().size(), before);
        }
    }

    // What the registration sends, and the code dialog it opens for the login as sent.
    void registrationSendsTrimmedValues() {
        AppHost host;
        auto *page = new RegisterPage;
        openAccountDialog(page, false);
        fillRegistration(page);
        // Blanks inside a phone login go as well as those around it: " +998 90 123 45 67 " is sent
        // as "+998901234567".
        type(page->loginField(), " +998 90 123 45 67 ");
        type(page->firstNameField(), " Ali ");
        // The two passwords have their blanks at opposite ends. They match only because they are
        // trimmed before the comparison, and both are sent as "secret1".
        type(page->passwordField(), " secret1");
        type(page->repeatField(), "secret1 ");
        type(page->phoneField(), " 90 123 45 67");
        _server->answer(201, R"({"success":true})", kJsonHeaders);
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<CodeConfirmPage>());
        const auto fields = sentFields(_server->requests().last());
        QCOMPARE(fields.value("username"), "+998901234567");
        QCOMPARE(fields.value("first_name"), "Ali");
        QCOMPARE(fields.value("password"), "secret1");
        QCOMPARE(fields.value("confirm_password"), "secret1");
        // The separate phone field is the exception: it is sent exactly as typed, leading blank
        // included.
        QCOMPARE(fields.value("phone"), " 90 123 45 67");
        auto *code = host.top<CodeConfirmPage>();
        QCOMPARE(code->login(), "+998901234567");
        // Registration opens the code dialog with kind 0 and recovery opens it with kind 1. The
        // kind decides the address the code is sent to: "/v2/register/confirm" here,
        // "/v2/user/confirm" in the recovery test.
        QCOMPARE(code->kind(), 0);
        QCOMPARE(host.navigator->depth(), 3); // the registration stays beneath
        // The confirmation carries the login as sent, too.
        code->codeEntry()->setCode("12345");
        _server->answer(200, R"({"success":true})", kJsonHeaders);
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<LoginPage>());
        QCOMPARE(requestPath(_server->requests().last()), "/v2/register/confirm");
        QCOMPARE(sentFields(_server->requests().last()).value("username"), "+998901234567");
        // Both dialogs closed; the sign-in dialog is alone over the page.
        QCOMPARE(host.navigator->depth(), 2);
        QCOMPARE(snackText(), t(QStringLiteral("Рўйхатдан муваффақиятли ўтилди.")));
    }

    void registrationFailureTexts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7007") << QByteArray(R"({"errorCode":7007})") << key("toast.user_exists");
        QTest::newRow("7006") << QByteArray(R"({"errorCode":7006})")
                              << key("toast.invalidUsername");
        // The registration has no text of its own for 7005 and 7012, so the digits are shown,
        // although the sign-in turns both codes into messages.
        QTest::newRow("7005 unchanged") << QByteArray(R"({"errorCode":7005})") << "7005";
        QTest::newRow("7012 unchanged") << QByteArray(R"({"errorCode":7012})") << "7012";
    }
    void registrationFailureTexts() {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        AppHost host;
        auto *page = new RegisterPage;
        openAccountDialog(page, false);
        fillRegistration(page);
        _server->answer(400, body, kJsonHeaders);
        QTest::mouseClick(page->button(), Qt::LeftButton);
        // The snack appears only after the reply has come back, hence the retrying comparison. The
        // same page object must still be on top, so the reader can correct the form and try again.
        QTRY_COMPARE(snackText(), shown);
        QCOMPARE(host.top<RegisterPage>(), page);
    }

    void sentLineJoinsTheLoginAndTheNotice_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("plain") << QStringLiteral("ali@mail.uz");
        // Whatever the reader typed is shown as typed: no place marker or markup in it is read.
        QTest::newRow("place markers") << QStringLiteral("a%4%5b@mail.uz");
        QTest::newRow("markup") << QStringLiteral("<b>ali</b>&amp;@mail.uz");
    }
    void sentLineJoinsTheLoginAndTheNotice() {
        QFETCH(QString, login);
        // "ali@mail.uz-га тасдиқлаш коди юборилди": the notice's suffix sits on the login.
        AppHost host;
        auto *page = new CodeConfirmPage(login, 0);
        openAccountDialog(page, false);
        QVERIFY(page->sentLine());
        // The label holds rich text, so it is turned back into what the reader sees before
        // comparing. A login containing "<b>ali</b>" must come out with its tags visible; if it
        // were inserted unescaped, the conversion would swallow them and the comparison would
        // fail.
        const QString shown =
            QTextDocumentFragment::fromHtml(page->sentLine()->text()).toPlainText();
        QCOMPARE(shown, login + key("code_sent"));
        // The notice brings its own hyphen, which is why it is joined to the login without a
        // space.
        QVERIFY(key("code_sent").startsWith(u'-'));
    }

    // Calls tick() by hand instead of waiting two minutes. The interval and the running state of
    // the real timer are checked separately, so the test covers both the pace and the counting.
    void countdownRunsOnAFakeClock() {
        AppHost host;
        auto *page = new CodeConfirmPage("ali@mail.uz", 1);
        openAccountDialog(page, false);
        QCOMPARE(page->timer()->interval(), 1000);
        QVERIFY(page->timer()->isActive());
        QCOMPARE(page->countdownLabel()->text(), "02:00");
        QCOMPARE(page->button()->title(), key("confirm"));
        page->tick();
        QCOMPARE(page->countdownLabel()->text(), "01:59");
        // Runs 58 times. With the tick above, 59 seconds have gone and 61 remain, shown as
        // "01:01". The next tick crosses to "01:00", where a mistake in splitting minutes from
        // seconds would show.
        for (int i = 1; i < 59; ++i)
            page->tick();
        QCOMPARE(page->countdownLabel()->text(), "01:01");
        page->tick();
        QCOMPARE(page->countdownLabel()->text(), "01:00");
        // Runs 59 times, from 60 seconds left down to 1. The tick after the check is number 120:
        // it reaches zero, stops the timer and turns the button into "retry".
        for (int i = 60; i < 119; ++i)
            page->tick();
        QCOMPARE(page->countdownLabel()->text(), "00:01");
        QVERIFY(page->timer()->isActive());
        page->tick();
        QCOMPARE(page->countdownLabel()->text(), "00:00");
        QVERIFY(!page->timer()->isActive());
        QCOMPARE(page->button()->title(), key("retry"));
        page->tick(); // a late firing changes nothing
        QCOMPARE(page->countdownLabel()->text(), "00:00");
        // "retry" only closes the dialog.
        const qsizetype before = _server->requests().size();
        // A complete code is entered on purpose: even with one, the expired dialog must close
        // without sending anything.
        page->codeEntry()->setCode("12345");
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QCOMPARE(host.navigator->depth(), 1);
        QTest::qWait(50);
        QCOMPARE(_server->requests().size(), before);
    }

    void pasteAsksFirst_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Киритиш") << true;
        QTest::newRow("Бекор қилиш") << false;
    }
    void pasteAsksFirst() {
        QFETCH(bool, accept);
        AppHost host;
        auto *page = new CodeConfirmPage("ali@mail.uz", 1);
        openAccountDialog(page, false);
        // A digit entered beforehand makes refusal visible: declining the paste must leave "9",
        // not an empty code.
        page->codeEntry()->setCode("9");
        // The clipboard text contains six digits among blanks and a hyphen. Everything else is
        // dropped and the first five digits are kept, so the question offers "12345" and the 6 is
        // lost.
        QApplication::clipboard()->setText(" 12-34 5 6");
        page->codeEntry()->setFocus();
        QTest::keySequence(page->codeEntry(), QKeySequence::Paste);
        // The question is a route of its own above the code dialog. It has to be on top as soon as
        // the key press returns, since nothing here waits for it.
        QWidget *question = host.navigator->top();
        QVERIFY(question != page);
        const QList<QLabel *> labels = question->findChildren<QLabel *>();
        QStringList texts;
        for (QLabel *label : labels)
            texts << label->text();
        QVERIFY2(texts.contains("Кодни жойлаштириш"), qPrintable(texts.join('|')));
        // The question must name the cleaned code, so the reader confirms what will really be
        // entered rather than the raw clipboard text.
        QVERIFY2(texts.contains("Ушбу кодни жойлаштирмоқчимисиз 12345"),
                 qPrintable(texts.join('|')));
        QPushButton *answer = buttonWithText(question, accept ? "Киритиш" : "Бекор қилиш");
        QVERIFY(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        QCOMPARE(host.navigator->top(), page);
        QCOMPARE(page->code(), accept ? QString("12345") : QString("9"));
    }

    void typingKeepsFiveDigitsAndFades() {
        AppHost host;
        auto *page = new CodeConfirmPage("ali@mail.uz", 1);
        openAccountDialog(page, false);
        CodeEntry *entry = page->codeEntry();
        entry->setFocus();
        // The letter is skipped, 1 to 5 fill the boxes, and 6, 7 and 8 find no room and are
        // ignored rather than replacing earlier digits.
        QTest::keyClicks(entry, "1a2345678");
        QCOMPARE(entry->code(), "12345");
        QCOMPARE(entry->boxBorder(4), kAccentOrange);
        QTest::keyClick(entry, Qt::Key_Backspace);
        QCOMPARE(entry->code(), "1234");
        QTest::keyClick(entry, Qt::Key_7);
        // Read right after the key press, while the new digit is still fading in. The retrying
        // comparison that follows lets the animation finish at full opacity.
        QVERIFY(entry->digitOpacity(4) < 1.0);
        QTRY_COMPARE(entry->digitOpacity(4), 1.0);
        // With the focus gone, the accent colour comes from the content alone: the filled first
        // box keeps it and the empty second box does not.
        entry->clearFocus();
        entry->setCode("1");
        QCOMPARE(entry->boxBorder(0), kAccentOrange);
        QVERIFY(entry->boxBorder(1) != kAccentOrange);
    }

    void wrongCodeShakes() {
        AppHost host;
        auto *page = new CodeConfirmPage("ali@mail.uz", 0);
        openAccountDialog(page, false);
        page->codeEntry()->setCode("123"); // fewer than five digits are sent too
        _server->answer(400, R"({"errorCode":7003})", kJsonHeaders);
        QTest::mouseClick(page->button(), Qt::LeftButton);
        QTRY_COMPARE(snackText(), key("toast.wrong_confirmation_code"));
        // The shake must still be running when the message is seen. It then has to end by itself
        // with an offset of exactly zero, or the boxes would stay displaced.
        QVERIFY(page->codeEntry()->isShaking());
        QCOMPARE(sentFields(_server->requests().last()).value("code"), "123");
        QCOMPARE(host.top<CodeConfirmPage>(), page);
        QTRY_VERIFY(!page->codeEntry()->isShaking());
        QCOMPARE(page->codeEntry()->shakeOffset(), 0.0);
    }

    void recoveryLeadsToTheNewPassword() {
        AppHost host;
        auto *request = new ForgotPasswordPage;
        openAccountDialog(request, false);
        type(request->loginField(), "  ali@mail.uz ");
        // No other answer is scripted in this test, so the confirmation and the password reset
        // further down also depend on the server replying with success.
        _server->answer(200, R"({"success":true})", kJsonHeaders);
        QTest::mouseClick(request->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<CodeConfirmPage>());
        QCOMPARE(sentFields(_server->requests().last()).value("username"), "ali@mail.uz");
        auto *code = host.top<CodeConfirmPage>();
        QCOMPARE(code->kind(), 1);
        // The code dialog takes the place of the recovery dialog, so the depth stays 2.
        // Registration differs: its form stays beneath the code dialog and the depth becomes 3.
        QCOMPARE(host.navigator->depth(), 2);
        code->codeEntry()->setCode("12345");
        QTest::mouseClick(code->button(), Qt::LeftButton);
        QTRY_VERIFY(host.top<NewPasswordPage>());
        QCOMPARE(requestPath(_server->requests().last()), "/v2/user/confirm");
        auto *password = host.top<NewPasswordPage>();
        // The trimmed login travels from the recovery form through the code dialog to this page.
        QCOMPARE(password->login(), "ali@mail.uz");
        QCOMPARE(host.navigator->depth(), 2);
        // Five characters: the first field takes them, the repetition does not.
        type(password->passwordField(), "abcde");
        type(password->repeatField(), "abcde");
        const qsizetype before = _server->requests().size();
        QTest::mouseClick(password->button(), Qt::LeftButton);
        QVERIFY(!password->passwordField()->errorText());
        QCOMPARE(password->repeatField()->errorText(),
                 std::optional<QString>(key("the_length_parol")));
        QCOMPARE(_server->requests().size(), before);
        // A leading blank: compared trimmed, sent as typed.
        type(password->passwordField(), " secret1");
        type(password->repeatField(), "secret1");
        QTest::mouseClick(password->button(), Qt::LeftButton);
        QTRY_COMPARE(host.navigator->depth(), 1);
        QCOMPARE(requestPath(_server->requests().last()), "/v2/user/reset-password");
        QCOMPARE(sentFields(_server->requests().last()).value("password"), " secret1");
        QCOMPARE(snackText(), t(QStringLiteral("Парол ўзгартирилди.")));
    }

    void recoveryFailureUsesTheTable() {
        AppHost host;
        auto *request = new ForgotPasswordPage;
        openAccountDialog(request, false);
        type(request->loginField(), "nobody");
        _server->answer(400, R"({"errorCode":7006})", kJsonHeaders);
        QTest::mouseClick(request->button(), Qt::LeftButton);
        // The same code 7006 that the registration reports as an invalid user name is a wrong user
        // here, because recovery uses the table shared with the sign-in.
        QTRY_COMPARE(snackText(), key("toast.wrong_user"));
        QCOMPARE(host.top<ForgotPasswordPage>(), request);
    }

    // An open dialog follows the window: a resize gives every size taken from design units the
    // value of the new size, and the panel is placed again in the middle.
    void dialogsFollowAWindowResize_data() {
        QTest::addColumn<QString>("dialog");
        for (const char *name : {"login", "register", "code", "forgot", "new_password",
                                 "edit_profile", "edit_confirm", "delete_confirm"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dialogsFollowAWindowResize() {
        QFETCH(QString, dialog);
        AppHost host;
        AccountDialog *page = nullptr;
        if (dialog == "login")
            page = new LoginPage;
        else if (dialog == "register")
            page = new RegisterPage;
        else if (dialog == "code")
            page = new CodeConfirmPage("+998901234567", 0);
        else if (dialog == "forgot")
            page = new ForgotPasswordPage;
        else if (dialog == "new_password")
            page = new NewPasswordPage("+998901234567");
        else if (dialog == "edit_profile")
            page = new EditProfilePage;
        else if (dialog == "edit_confirm")
            page = new EditProfileConfirmDialog("a@b.uz", "+998901234567", "email");
        else
            page = new DeleteProfileConfirmDialog;
        openAccountDialog(page, false);
        QCOMPARE(host.top<AccountDialog>(), page);
        // The window must really be on screen before sizes are read, since the widths recorded
        // below become the reference for the later window sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));

        const auto shot = [&](const QString &size) {
            // Pictures are saved only when the environment variable names a directory; ordinary
            // runs skip this step.
            if (const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR"); !dir.isEmpty()) {
                QDir().mkpath(dir);
                host.window.grab().save(dir + "/dialog_resize_" + dialog + "_" + size + ".png");
            }
        };
        // At the design size a unit is a pixel: the widths now are the design widths.
        QHash<QWidget *, int> units;
        for (QWidget *part : page->content()->findChildren<QWidget *>())
            if (qobject_cast<AppTextField *>(part) || qobject_cast<AppButton *>(part))
                units.insert(part, part->width());
        QVERIFY(!units.isEmpty());
        // The QCOMPARE and QVERIFY macros return from the function they stand in, which here is
        // the lambda. A failed check is recorded, but the test carries on with the next step.
        const auto check = [&](const QSize &window) {
            QCOMPARE(page->geometry(), QRect(QPoint(), window));
            const QMargins margins = page->column()->contentsMargins();
            QCOMPARE(margins.left(), du::wi(40));
            QCOMPARE(margins.top(), du::hi(40));
            QCOMPARE(margins.bottom(), du::hi(32));
            int widest = 0;
            for (auto it = units.cbegin(); it != units.cend(); ++it) {
                // The width recorded at the design size is taken as design units and converted
                // again at the current size. A part that kept its old pixel width after the resize
                // fails here.
                QCOMPARE(it.key()->width(), du::wi(it.value()));
                widest = std::max(widest, it.key()->width());
            }
            // Only dialogs with a countdown pass this cast; for the others it gives null and the
            // font check is skipped.
            if (auto *code = qobject_cast<CodeDialog *>(page))
                QCOMPARE(code->countdownLabel()->font(),
                         fonts::interfaceFont(du::sp(32), fonts::semiBold));
            const QRect panel = page->panel()->geometry();
            QVERIFY(page->rect().contains(panel));
            // One pixel of tolerance, because an odd amount of spare room cannot be divided evenly
            // on both sides.
            QVERIFY(std::abs(panel.center().x() - page->rect().center().x()) <= 1);
            QVERIFY(std::abs(panel.center().y() - page->rect().center().y()) <= 1);
            // The column fits in the panel, and the panel in the room the window leaves.
            QVERIFY2(panel.width() >= std::min(widest + 2 * du::wi(40), page->rect().width() - 80),
                     qPrintable(QString::number(panel.width())));
            QVERIFY(panel.width() <= page->rect().width() - 80);
        };
        check(QSize(1440, 900));
        shot("1440x900");
        const int before = page->panel()->width();

        // What the program's window does on a resize: the design size first, then the routes.
        for (const QSize size : {QSize(1000, 640), QSize(1920, 1080)}) {
            // The new size is set before the window is resized, so that layouts triggered by the
            // resize already convert with the new units.
            ScreenUtil::instance().setSize(QSizeF(size));
            host.window.resize(size);
            // The test sets the navigator's geometry itself, then lets pending events run, so the
            // dialog is laid out before it is measured.
            host.navigator->setGeometry(host.window.rect());
            QCoreApplication::processEvents();
            check(size);
            shot(QString("%1x%2").arg(size.width()).arg(size.height()));
        }
        QVERIFY(page->panel()->width() > before);
        // The size belongs to one shared instance, so the design size is put back for the tests
        // that follow.
        ScreenUtil::instance().setSize(QSizeF(1440, 900));
    }

    void newPasswordCloseIconCloses() {
        AppHost host;
        auto *page = new NewPasswordPage("u");
        openAccountDialog(page, false);
        // The page has two close buttons. The general one is hidden here, and the one in the title
        // is what the reader clicks.
        QVERIFY(page->closeButton()->isHidden());
        QTest::mouseClick(page->titleCloseButton(), Qt::LeftButton);
        QCOMPARE(host.navigator->depth(), 1);
    }
};

// QApplication rather than a core application, because the tests create widgets. The class uses
// Q_OBJECT inside a source file, so the generated moc code has to be included after it.
DUSAR_TEST_MAIN(TestSignInDialogs, QApplication)
#include "test_sign_in_dialogs.moc"
