// AuthRepository against a scripted loopback server, with the token in the real secret store
// (run inside scripts/session).
#include "../network/scripted_server.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "data/models/json_fields.h"
#include "data/models/login_data.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/network_setup.h"
#include "utils/network/dio_exceptions.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_error.h"
#include "utils/network/message_exception.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"
#include "utils/settings/shared_pref.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
const ScriptedServer::Headers kJson{{"Content-Type", "application/json"}};

// The values here are the ones later tests look for. "tok-abc" is deliberately distinctive, since
// loginStoresTheFiveSettings searches the whole preferences file for it.
const QByteArray kSignInReply = R"({"success":true,"display_message":"Success","error":null,
  "payload":{"token":"tok-abc","username":"+998901234567","first_name":"Ali","last_name":"Valiyev"}})";

QString requestLine(const QByteArray &request) {
    return QString::fromUtf8(request.left(request.indexOf("\r\n")));
}

// Finds the first header with this name, ignoring case as HTTP requires, and returns its trimmed
// value. A missing header gives an empty array, the same as a header with an empty value.
QByteArray header(const QByteArray &request, const QByteArray &name) {
    for (const QByteArray &line : ScriptedServer::headerLines(request))
        if (line.toLower().startsWith(name.toLower() + ":"))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The form fields of a request body, in order.
QList<QPair<QString, QString>> formFields(const QByteArray &request) {
    // "+" must become a space before the percent decoding, not after it. For example "%2B998+90"
    // becomes "%2B998 90" and then "+998 90"; in the other order the real plus sign would be lost
    // too.
    QUrlQuery query(QString::fromUtf8(ScriptedServer::body(request)).replace('+', ' '));
    return query.queryItems(QUrl::FullyDecoded);
}

// An empty optional means either that the key is absent or that JSON null is stored. Where the
// difference matters, a test reads the raw text from PreferencesStore.
std::optional<QJsonValue> setting(const char *key) {
    return dusar::waitFor(SharedPref::read(QString::fromLatin1(key)));
}

// What a successful sign-in writes. The same list is used to clear the settings before each test
// and to prove that a failed or empty sign-in left none of them.
const QStringList kAccountKeys{"loginData", "token", "username", "first_name", "last_name"};
} // namespace

// The tests call the repository directly and wait for each operation, then look at three things:
// the value or exception, the request the server recorded, and the settings left behind. The
// server and client options are set up once, while the stored account is cleared before every
// test, so a check that nothing is stored does not depend on test order.
class TestAuthRepository : public QObject {
    Q_OBJECT

private:
    ScriptedServer *_server = nullptr;
    // Created with the test object, before initTestCase sets the server address and the timeouts,
    // so the operations must work with options that are set after construction.
    AuthRepository _repository;

    // Runs the call and returns the text of the MessageException it throws. Other exception types
    // pass through and fail the test, so a match also proves the type. The marker text for a call
    // that returns normally cannot be confused with a real message such as "null" or "7005".
    QString messageOf(const std::function<void()> &call) {
        try {
            call();
        } catch (const MessageException &error) {
            return error.text();
        }
        return QStringLiteral("<no failure>");
    }

private Q_SLOTS:
    void initTestCase() {
        NetworkSetup::install();
        _server = new ScriptedServer(this);
        qputenv("DUSAR_API_BASE_URL", _server->url().toUtf8());
        BaseOptions options = DioOptions::defaultOptions(QStringLiteral("v2/"));
        options.connectTimeout = 3000ms;
        options.receiveTimeout = 3000ms;
        DioOptions::reconfigure(options);
    }

    // Qt Test runs this before each test function and before each row of a data-driven one, so a
    // sign-in stored by one row cannot satisfy or spoil the next.
    void init() {
        for (const QString &key : kAccountKeys)
            dusar::waitFor(SharedPref::remove(key));
    }

    // init() only clears before a test, so what the last one stored has to be removed here.
    void cleanupTestCase() {
        for (const QString &key : kAccountKeys)
            dusar::waitFor(SharedPref::remove(key));
    }

    // Every operation: its method and path, its body fields in order, and what it returns for
    // a 200 reply.
    void requestsCarryTheirFieldsInOrder_data() {
        // The fields are written in decoded form, as formFields() returns them, and their order is
        // part of the expectation. deleteProfile is not in the table because it sends no body; it
        // has its own test.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        // Different passwords make a swap of password and confirm_password visible, and the phone
        // holds both a plus sign and a space to exercise the form encoding.
        QTest::newRow("signup")
            << "signup"
            << "POST /v2/register HTTP/1.1"
            << QStringList{"username=ali@mail.uz", "password=secret1", "confirm_password=secret2",
                           "first_name=Ali",       "last_name=Vali",   "phone=+998 90",
                           "type=dusarkalvora",    "version=1.1.1",    "os=windows"};
        QTest::newRow("codeConfirmSignUp")
            << "codeConfirmSignUp"
            << "POST /v2/register/confirm HTTP/1.1"
            << QStringList{"username=ali@mail.uz", "code=12345", "os=windows"};
        QTest::newRow("forgotPassword") << "forgotPassword"
                                        << "POST /v2/user/forgot-password HTTP/1.1"
                                        << QStringList{"username=ali@mail.uz", "type=dusarkalvora"};
        QTest::newRow("codeConfirm") << "codeConfirm"
                                     << "POST /v2/user/confirm HTTP/1.1"
                                     << QStringList{"username=ali@mail.uz", "code=12345"};
        QTest::newRow("changePassword") << "changePassword"
                                        << "POST /v2/user/reset-password HTTP/1.1"
                                        << QStringList{"username=ali@mail.uz", "password=secret1"};
        QTest::newRow("editLogin")
            << "editLogin"
            << "POST /v2/user/change-username HTTP/1.1"
            << QStringList{"new_username=new@mail.uz", "old_username=ali@mail.uz",
                           "password=secret1", "username_type=email", "type=dusarkalvora"};
        QTest::newRow("editLoginConfirm")
            << "editLoginConfirm"
            << "POST /v2/user/confirm-change-username HTTP/1.1"
            << QStringList{"code=12345", "old_username=ali@mail.uz", "username_type=email"};
        QTest::newRow("deleteProfileConfirm")
            << "deleteProfileConfirm"
            << "POST /v2/user/confirm-delete HTTP/1.1" << QStringList{"code=12345"};
        QTest::newRow("login") << "login"
                               << "POST /v2/auth HTTP/1.1"
                               << QStringList{"username=ali@mail.uz", "password=secret1",
                                              "type=dusarkalvora", "version=1.1.1", "os=windows"};
    }

    void requestsCarryTheirFieldsInOrder() {
        QFETCH(QString, operation);
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        // The sign-in needs a complete payload, because a reply that does not fit the model makes
        // login throw. The other operations are content with a success flag.
        _server->answer(
            200, operation == "login" ? kSignInReply : QByteArray(R"({"success":true})"), kJson);
        // Compared after the call to show that one operation makes exactly one request, with no
        // retry or extra call.
        const qsizetype before = _server->requests().size();
        const QString user = QStringLiteral("ali@mail.uz");
        const QString code = QStringLiteral("12345");
        if (operation == "signup") {
            // The argument order differs from the order sent: confirmation, first name, last name,
            // password, phone, user. Here "secret2" is the first argument but the third field, and
            // the user is the last argument but the first field. They are all strings, so the
            // compiler catches no mix-up.
            const auto reply = dusar::waitFor(
                _repository.signup("secret2", "Ali", "Vali", "secret1", "+998 90", user));
            QVERIFY(reply);
            QCOMPARE(reply->value("success"), QJsonValue(true));
        } else if (operation == "codeConfirmSignUp") {
            // This operation, like the other two that return a bare JSON value, hands back the
            // reply's "success" member and not the whole object.
            QCOMPARE(dusar::waitFor(_repository.codeConfirmSignUp(user, code)), QJsonValue(true));
        } else if (operation == "forgotPassword") {
            QCOMPARE(dusar::waitFor(_repository.forgotPassword(user)), QJsonValue(true));
        } else if (operation == "codeConfirm") {
            QCOMPARE(dusar::waitFor(_repository.codeConfirm(user, code)), QJsonValue(true));
        } else if (operation == "changePassword") {
            QCOMPARE(dusar::waitFor(_repository.changePassword(user, "secret1")), QJsonValue(true));
        } else if (operation == "editLogin") {
            // Returns the whole reply. The new name comes first in the arguments and in the body,
            // before the old one.
            const QJsonObject reply =
                dusar::waitFor(_repository.editLogin("new@mail.uz", user, "secret1", "email"));
            QCOMPARE(reply.value("success"), QJsonValue(true));
        } else if (operation == "editLoginConfirm") {
            // The two confirmations checked with a plain QVERIFY return a bool that is true for a
            // 200 reply.
            QVERIFY(dusar::waitFor(_repository.editLoginConfirm(code, user, "email")));
        } else if (operation == "deleteProfileConfirm") {
            QVERIFY(dusar::waitFor(_repository.deleteProfileConfirm(code)));
        } else if (operation == "login") {
            // The caller still gets the token in the returned reply, although the copy stored
            // under "loginData" has it blanked.
            const QJsonObject reply = dusar::waitFor(_repository.login(user, "secret1"));
            QCOMPARE(reply.value("payload").toObject().value("token").toString(), "tok-abc");
        }
        QCOMPARE(_server->requests().size(), before + 1);
        const QByteArray request = _server->requests().last();
        QCOMPARE(requestLine(request), line);
        QStringList sent;
        // Rebuilds "name=value" texts from the decoded pairs. Comparing whole lists catches a
        // missing, extra or reordered field as well as a wrong value.
        for (const auto &[name, value] : formFields(request))
            sent << name + "=" + value;
        QCOMPARE(sent, fields);
        QCOMPARE(header(request, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        // Only the sign-in stores anything.
        QCOMPARE(setting("username").has_value(), operation == "login");
    }

    void loginStoresTheFiveSettings() {
        _server->answer(200, kSignInReply, kJson);
        dusar::waitFor(_repository.login("+998901234567", "pw"));
        QCOMPARE(setting("token"), std::optional<QJsonValue>(QJsonValue("tok-abc")));
        QCOMPARE(setting("username"), std::optional<QJsonValue>(QJsonValue("+998901234567")));
        QCOMPARE(setting("first_name"), std::optional<QJsonValue>(QJsonValue("Ali")));
        QCOMPARE(setting("last_name"), std::optional<QJsonValue>(QJsonValue("Valiyev")));
        // The whole reply is kept as one JSON object beside the four separate settings, so it is a
        // second place where the token could end up.
        const auto loginData = setting("loginData");
        QVERIFY(loginData && loginData->isObject());
        const LoginData stored = LoginData::fromJson(*loginData);
        // Blanked before saving, while the other fields of the stored reply keep their values.
        QCOMPARE(stored.payload.token, QString());
        QCOMPARE(stored.payload.username, "+998901234567");
        QCOMPARE(stored.displayMessage, "Success");
        // The token is in the secret store, never in the preferences file.
        QVERIFY(!PreferencesStore::instance().contains("token"));
        // Asks the secret store directly, since SharedPref::read would return the token without
        // showing where it is kept.
        QVERIFY(dusar::waitFor(SecretStore::read("token")).has_value());
        // Pending writes have to reach the disk first, or the raw read below would look at an
        // older file.
        PreferencesStore::instance().flush();
        const QString everything = [&] {
            QFile raw(PreferencesStore::instance().filePath());
            return raw.open(QIODevice::ReadOnly) ? QString::fromUtf8(raw.readAll()) : QString();
        }();
        // Searching the raw text also covers the token nested inside the stored "loginData", which
        // a check of the "token" key alone would miss.
        QVERIFY(!everything.contains("tok-abc"));
    }

    void loginWithNullLastNameStoresNull() {
        // last_name is the one payload field shown to accept null.
        _server->answer(200, R"({"success":true,"display_message":"ok","error":null,
            "payload":{"token":"t2","username":"u","first_name":"Ali","last_name":null}})",
                        kJson);
        dusar::waitFor(_repository.login("u", "pw"));
        // Stored as JSON null: read() gives none, the raw value is "null".
        QCOMPARE(PreferencesStore::instance().getString("last_name"),
                 std::optional<QString>("null"));
        QCOMPARE(setting("first_name"), std::optional<QJsonValue>(QJsonValue("Ali")));
    }

    void loginReplyThatDoesNotFitStoresNothing_data() {
        // Each row spoils one thing in an otherwise valid reply: a missing member, a wrong type, a
        // null where text is required, or no payload. A null last_name is accepted, so its row
        // uses a number instead.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("first_name missing") << QByteArray(
            R"({"success":true,"display_message":"ok","error":null,"payload":{"token":"t","username":"u","last_name":"V"}})");
        QTest::newRow("token a number") << QByteArray(
            R"({"success":true,"display_message":"ok","error":null,"payload":{"token":5,"username":"u","first_name":"A"}})");
        QTest::newRow("display_message null") << QByteArray(
            R"({"success":true,"display_message":null,"error":null,"payload":{"token":"t","username":"u","first_name":"A"}})");
        QTest::newRow("payload missing")
            << QByteArray(R"({"success":true,"display_message":"ok","error":null})");
        QTest::newRow("last_name a number") << QByteArray(
            R"({"success":true,"display_message":"ok","error":null,"payload":{"token":"t","username":"u","first_name":"A","last_name":1}})");
    }

    void loginReplyThatDoesNotFitStoresNothing() {
        QFETCH(QByteArray, body);
        _server->answer(200, body, kJson);
        // The failure is a JsonTypeError and not a MessageException, although the status is 200.
        // That no key is stored, even when the faulty field is last_name, means the whole reply is
        // checked before the first setting is written.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, dusar::waitFor(_repository.login("u", "pw")));
        for (const QString &key : kAccountKeys)
            QVERIFY2(!dusar::waitFor(SharedPref::read(key)), qPrintable(key));
    }

    void loginWith204StoresNothing() {
        _server->answer(204, "", kJson);
        // With no body there is nothing to check or store, so the result is an empty object and
        // not a JsonTypeError.
        QCOMPARE(dusar::waitFor(_repository.login("u", "pw")), QJsonObject());
        for (const QString &key : kAccountKeys)
            QVERIFY2(!dusar::waitFor(SharedPref::read(key)), qPrintable(key));
    }

    // Which 2xx statuses count as 200.
    void otherSuccessStatuses_data() {
        // signup and editLogin take 201 like 200 and return the body. The other statuses listed do
        // not throw either, but their result is empty or false, so a caller that ignores the
        // result sees no difference.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("bodyReturned");
        QTest::newRow("signup 201") << "signup" << 201 << true;
        QTest::newRow("signup 202") << "signup" << 202 << false;
        QTest::newRow("editLogin 201") << "editLogin" << 201 << true;
        QTest::newRow("editLogin 203") << "editLogin" << 203 << false;
        QTest::newRow("codeConfirm 201") << "codeConfirm" << 201 << false;
        QTest::newRow("editLoginConfirm 202") << "editLoginConfirm" << 202 << false;
        QTest::newRow("deleteProfile 202") << "deleteProfile" << 202 << false;
        QTest::newRow("deleteProfileConfirm 201") << "deleteProfileConfirm" << 201 << false;
    }

    void otherSuccessStatuses() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(bool, bodyReturned);
        _server->answer(status, R"({"success":true,"display_message":"x"})", kJson);
        // Stays false in the codeConfirm branch, which checks its own result instead; that agrees
        // with the false in its row.
        bool gotBody = false;
        if (operation == "signup") {
            // The optional holds a value even for 202, where the object inside is empty. An
            // optional without a value is kept for the swallowed errors tested further down.
            const auto reply = dusar::waitFor(_repository.signup("p", "f", "l", "p", "", "u"));
            QVERIFY(reply);
            gotBody = !reply->isEmpty();
        } else if (operation == "editLogin") {
            gotBody = !dusar::waitFor(_repository.editLogin("n", "o", "p", "phone")).isEmpty();
        } else if (operation == "codeConfirm") {
            // An ignored status gives an empty object here, not null or false, although a 200
            // gives the bare "success" value. Code that tests the result has to allow for both
            // kinds.
            const QJsonValue value = dusar::waitFor(_repository.codeConfirm("u", "1"));
            QCOMPARE(value, QJsonValue(QJsonObject()));
        } else if (operation == "editLoginConfirm") {
            gotBody = dusar::waitFor(_repository.editLoginConfirm("1", "o", "phone"));
        } else if (operation == "deleteProfile") {
            gotBody = dusar::waitFor(_repository.deleteProfile());
        } else if (operation == "deleteProfileConfirm") {
            gotBody = dusar::waitFor(_repository.deleteProfileConfirm("1"));
        }
        QCOMPARE(gotBody, bodyReturned);
    }

    void deleteProfileSendsTheTokenWithoutABody() {
        // Only the setting is saved, with no sign-in; the request must pick the token up from
        // there and send it as a bearer header.
        dusar::waitFor(SharedPref::save("token", QStringLiteral("tok-del")));
        _server->answer(200, R"({"success":true})", kJson);
        QVERIFY(dusar::waitFor(_repository.deleteProfile()));
        const QByteArray request = _server->requests().last();
        QCOMPARE(requestLine(request), "DELETE /v2/user/delete HTTP/1.1");
        QCOMPARE(header(request, "Authorization"), QByteArray("Bearer tok-del"));
        QCOMPARE(ScriptedServer::body(request), QByteArray());
    }

    // A refused request fails with the reply's "errorCode" as text, or the transport message.
    void failuresAreBareTexts_data() {
        // The rows cover a numeric code, a code already sent as text, and a reply with no code at
        // all. The last gives the text "null", not an empty message, so code that shows these
        // messages has to expect it.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("codeConfirm 7003")
            << "codeConfirm" << 400 << QByteArray(R"({"errorCode":7003})") << "7003";
        QTest::newRow("login 7005")
            << "login" << 401 << QByteArray(R"({"errorCode":7005})") << "7005";
        QTest::newRow("signup 7007 as text")
            << "signup" << 400 << QByteArray(R"({"errorCode":"7007"})") << "7007";
        QTest::newRow("deleteProfile without code")
            << "deleteProfile" << 500 << QByteArray(R"({"error":"x"})") << "null";
    }

    void failuresAreBareTexts() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        _server->answer(status, body, kJson);
        // All four operations go through the same catch, which shows that signup, too, lets HTTP
        // failures out and swallows only other kinds of error.
        const QString got = messageOf([&] {
            if (operation == "codeConfirm")
                dusar::waitFor(_repository.codeConfirm("u", "1"));
            else if (operation == "login")
                dusar::waitFor(_repository.login("u", "pw"));
            else if (operation == "signup")
                dusar::waitFor(_repository.signup("p", "f", "l", "p", "", "u"));
            else if (operation == "deleteProfile")
                dusar::waitFor(_repository.deleteProfile());
        });
        QCOMPARE(got, message);
        // A refused request must leave no part of an account behind. The check runs for each row,
        // since init() cleared the keys beforehand.
        for (const QString &key : kAccountKeys)
            QVERIFY2(!dusar::waitFor(SharedPref::read(key)), qPrintable(key));
    }

    void receiveTimeoutIsItsMessage() {
        // The shared options are copied first, because the 200 ms limit set below would otherwise
        // stay in force for the tests that follow.
        const BaseOptions saved = DioOptions::options();
        BaseOptions options = saved;
        options.receiveTimeout = 200ms;
        DioOptions::reconfigure(options);
        _server->setScript({{}, false}); // accepts, never answers
        const QString got = messageOf([&] { dusar::waitFor(_repository.login("u", "pw")); });
        // Put back before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would skip anything after it.
        DioOptions::reconfigure(saved);
        QCOMPARE(got, "Receive timeout in connection with API server");
        // No reply arrived, so no account may have been stored.
        QVERIFY(!setting("username"));
    }

    void signupSwallowsErrorsThatAreNotHttpFailures() {
        // A declared JSON body that does not parse is not a failure of the client's status.
        _server->answer(201, "{not json", kJson);
        const auto reply = dusar::waitFor(_repository.signup("p", "f", "l", "p", "", "u"));
        // The missing value is the only sign of the problem: no exception reaches the caller. A
        // 202, by contrast, gives a value that holds an empty object.
        QVERIFY(!reply.has_value());
    }

    void otherOperationsLetSuchErrorsThrough() {
        _server->answer(200, "{not json", kJson);
        // The counterpart of the signup case: the same malformed body makes forgotPassword throw.
        // Only the common base class is required, so the test does not fix which exception the
        // parse failure produces.
        QVERIFY_THROWS_EXCEPTION(std::exception, dusar::waitFor(_repository.forgotPassword("u")));
    }
};

DUSAR_TEST_MAIN(TestAuthRepository, QCoreApplication)
#include "test_auth_repository.moc"
