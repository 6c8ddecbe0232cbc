// The failure messages: DioExceptions by failure kind and ServerFailure from replies and errors.
#include "support/test_env.h"

#include "utils/network/dio_exceptions.h"
#include "utils/network/http_error.h"
#include "utils/network/server_failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Kind = HttpClientError::Kind;

// Table-driven checks of the two message sources, DioExceptions and ServerFailure. Each _data()
// function fills the rows for the test of the same name, which builds an error or a JSON body and
// compares the resulting text exactly. The translator of ServerFailure is static state shared by
// all tests, so expectations of bare "toast." keys hold only while none is set.
class TestNetworkFailures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and data row. Without it the translator set in
    // serverFailureMessagesAreTranslated would still be active in serverFailureFromException,
    // which expects bare keys.
    void cleanup() { ServerFailure::setTranslator({}); }

    void dioExceptionMessages_data() {
        // The kind travels as an int and is cast back to Kind in the test, so both casts have to
        // stay paired.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("connect") << int(Kind::ConnectionTimeout)
                                 << "Connection timeout with API server";
        QTest::newRow("send") << int(Kind::SendTimeout)
                              << "Send timeout in connection with API server";
        QTest::newRow("receive") << int(Kind::ReceiveTimeout)
                                 << "Receive timeout in connection with API server";
        QTest::newRow("certificate") << int(Kind::BadCertificate) << "Something went wrong";
        // With no reply attached there is no code to show, and the text is the word "null", the
        // same as for a reply that lacks errorCode.
        QTest::newRow("response without reply") << int(Kind::BadResponse) << "null";
        QTest::newRow("cancel") << int(Kind::Cancel) << "Request to API server was cancelled";
        QTest::newRow("connection") << int(Kind::ConnectionError) << "Something went wrong";
        QTest::newRow("other") << int(Kind::Unknown) << "No internet connection";
    }
    void dioExceptionMessages() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The comparison is exact, so every row also shows that the "detail" text given to the
        // error does not reach the message.
        QCOMPARE(DioExceptions(HttpClientError(Kind(kind), QStringLiteral("detail"))).message(),
                 message);
    }

    void badResponseCodeText_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer") << QByteArray(R"({"errorCode":7005})") << "7005";
        QTest::newRow("text") << QByteArray(R"({"errorCode":"7012"})") << "7012";
        // A fractional code keeps its fraction: 1.5 gives "1.5", not "1".
        QTest::newRow("fraction") << QByteArray(R"({"errorCode":1.5})") << "1.5";
        // false is a present value and is written out; it is not treated like a missing code.
        QTest::newRow("boolean") << QByteArray(R"({"errorCode":false})") << "false";
        QTest::newRow("null") << QByteArray(R"({"errorCode":null})") << "null";
        QTest::newRow("missing") << QByteArray(R"({})") << "null";
        // The errorCode inside the array element is not searched for; a body that is not an object
        // counts as having no code.
        QTest::newRow("array body") << QByteArray(R"([{"errorCode":1}])") << "null";
    }
    void badResponseCodeText() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        HttpResponse response;
        response.statusCode = 400;
        // The parsed document has to be unwrapped into a QJsonValue, as an object or as an array.
        // A body that does not parse would end up here as an empty array.
        response.data = QJsonDocument::fromJson(body).isObject()
                            ? QJsonValue(QJsonDocument::fromJson(body).object())
                            : QJsonValue(QJsonDocument::fromJson(body).array());
        QCOMPARE(DioExceptions(HttpClientError(Kind::BadResponse, QString(), response)).message(),
                 message);
    }

    void serverFailureFromJson_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("errorCode"); // -1: none
        QTest::newRow("sign-in refused")
            << QByteArray(R"({"display_message":"Incorrect username or password."})")
            << "toast.unauthorized" << -1;
        QTest::newRow("upper case")
            << QByteArray(R"({"display_message":"INCORRECT USERNAME OR PASSWORD."})")
            << "toast.unauthorized" << -1;
        // The full stop belongs to the recognised text. Without it nothing matches and the
        // server's own words pass through unchanged, whereas upper or lower case makes no
        // difference.
        QTest::newRow("without the full stop")
            << QByteArray(R"({"display_message":"Incorrect username or password"})")
            << "Incorrect username or password" << -1;
        QTest::newRow("user exists") << QByteArray(R"({"display_message":"User Already Exists"})")
                                     << "toast.user_exists" << -1;
        QTest::newRow("added full stop")
            << QByteArray(R"({"display_message":"User already exists."})") << "User already exists."
            << -1;
        QTest::newRow("user not found")
            << QByteArray(R"({"display_message":"user not found","errorCode":7001})")
            << "toast.tempUserNotFound" << 7001;
        // A code sent as a string is converted, so "7003" arrives as the number 7003.
        QTest::newRow("wrong code")
            << QByteArray(R"({"display_message":"Invalid confirmation code","errorCode":"7003"})")
            << "toast.wrong_confirmation_code" << 7003;
        // "x7" is not a number, so the code stays unset, while the message is still recognised.
        QTest::newRow("bad request")
            << QByteArray(R"({"display_message":"Bad Request","errorCode":"x7"})")
            << "toast.badRequest" << -1;
        QTest::newRow("nothing") << QByteArray("{}") << "" << -1;
    }
    void serverFailureFromJson() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, errorCode);
        const ServerFailure failure =
            ServerFailure::fromJson(QJsonDocument::fromJson(body).object());
        QCOMPARE(failure.message().value_or(QStringLiteral("<none>")), message);
        QCOMPARE(failure.errorCode().value_or(-1), errorCode);
        // This holds for the "{}" row too: a failure built from JSON is not empty, unlike a
        // default-constructed one.
        QVERIFY(!failure.isEmpty());
    }

    void serverFailureKeepsError() {
        const ServerFailure failure =
            ServerFailure::fromJson(QJsonObject{{"error", QJsonObject{{"field", "username"}}}});
        QCOMPARE(failure.error().toObject().value("field").toString(), QStringLiteral("username"));
    }

    void serverFailureMessagesAreTranslated() {
        // The translator receives the key and its result replaces the message, for failures from
        // JSON and from exceptions alike.
        ServerFailure::setTranslator(
            [](const QString &key) { return QStringLiteral("text of ") + key; });
        QCOMPARE(
            *ServerFailure::fromJson(QJsonObject{{"display_message", "bad request"}}).message(),
            QStringLiteral("text of toast.badRequest"));
        QCOMPARE(
            *ServerFailure::fromException(HttpClientError(Kind::ConnectionError, {})).message(),
            QStringLiteral("text of toast.no_internet"));
    }

    void serverFailureFromException() {
        // Taking an exception_ptr lets HTTP errors, standard exceptions and thrown values of other
        // types run through the same call.
        const auto messageOf = [](std::exception_ptr error) {
            return ServerFailure::fromException(error).message().value_or(QStringLiteral("<none>"));
        };
        QCOMPARE(messageOf(std::make_exception_ptr(HttpClientError(Kind::ConnectionError, {}))),
                 QStringLiteral("toast.no_internet"));
        QCOMPARE(messageOf(std::make_exception_ptr(HttpClientError(Kind::BadCertificate, {}))),
                 QStringLiteral("toast.serverError"));
        QCOMPARE(messageOf(std::make_exception_ptr(HttpClientError(Kind::ReceiveTimeout, {}))),
                 QStringLiteral("toast.no_internet"));
        // A bad response without a reply has no body to take a message from and is reported like a
        // lost connection.
        QCOMPARE(messageOf(std::make_exception_ptr(HttpClientError(Kind::BadResponse, {}))),
                 QStringLiteral("toast.no_internet"));
        // The fixed format message is expected here, not the "x" the error was built with.
        QCOMPARE(messageOf(std::make_exception_ptr(JsonFormatError(QStringLiteral("x")))),
                 QString::fromLatin1(ServerFailure::kFormatMessage));
        QCOMPARE(messageOf(std::make_exception_ptr(std::runtime_error("disk on fire"))),
                 QStringLiteral("disk on fire"));
        // An int has no what() text to show, so the general wording is used.
        QCOMPARE(messageOf(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
    }

    void emptyServerFailure() {
        const ServerFailure failure;
        QVERIFY(failure.isEmpty());
        QVERIFY(!failure.message());
        QVERIFY(!failure.errorCode());
    }
};

DUSAR_TEST_MAIN(TestNetworkFailures, QCoreApplication)
#include "test_network_failures.moc"
