// The HTTP client against a scripted loopback server: request bytes, time-outs, failures,
// cancellation and streamed downloads.
#include "scripted_server.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "utils/network/dio_exceptions.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/network/http_error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Kind = HttpClientError::Kind;

namespace {
// Runs a request and returns the failure it ends with (the test fails when it succeeds).
template <typename T> std::optional<HttpClientError> failureOf(QCoro::Task<T> task) {
    // Only HttpClientError is caught. Another exception, such as JsonFormatError, passes through
    // and ends the test, so it is not mistaken for the expected failure.
    try {
        dusar::waitFor(std::move(task));
    } catch (const HttpClientError &error) {
        return error;
    }
    return std::nullopt;
}

// Gives the text DioExceptions makes of the failure. The substitute for a missing failure keeps
// the comparison from reading an empty optional.
QString messageOf(const std::optional<HttpClientError> &error) {
    return error ? DioExceptions(*error).message() : QStringLiteral("<no failure>");
}

// Sets two-second limits so that a test whose server does not answer fails soon. Tests about
// time-outs put their own value over one of these.
BaseOptions shortOptions(const QString &base = {}) {
    BaseOptions options;
    options.baseUrl = QUrl(base);
    options.connectTimeout = 2000ms;
    options.receiveTimeout = 2000ms;
    return options;
}

// A listening socket whose accept queue is full, so that a further connection attempt is never
// answered: the way to make a connect time-out happen on the loopback address.
class SaturatedListener {
public:
    SaturatedListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(_listener, 0) != 0)
            qFatal("cannot listen");
        // The address was bound with port 0, so the system chose one, and getsockname is needed to
        // learn which.
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
        // Fill the queue until a connection attempt stays unanswered.
        for (int i = 0; i < 8; ++i) {
            // The socket does not block, so connect() returns at once and the wait is left to
            // poll(), which has a limit.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            _fillers.append(fd);
            ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            pollfd poll{fd, POLLOUT, 0};
            // A result of 0 means that 300 ms passed without the connection being made, so the
            // queue is full. An accepted attempt becomes writable at once and the loop tries the
            // next; after eight such attempts saturated() stays false.
            if (::poll(&poll, 1, 300) == 0) {
                _saturated = true;
                break;
            }
        }
    }
    // The filler sockets are kept open until here because they occupy the queue; closing them
    // earlier could let a new connection through.
    ~SaturatedListener() {
        for (int fd : _fillers)
            ::close(fd);
        ::close(_listener);
    }
    bool saturated() const { return _saturated; }
    quint16 port() const { return _port; }

private:
    int _listener = -1;
    quint16 _port = 0;
    bool _saturated = false;
    QList<int> _fillers;
};
} // namespace

// Most tests follow one pattern: set a script on a ScriptedServer, run a request to its end with
// waitFor, then compare the reply, the failure or the bytes the server received. The server lives
// in the same thread as the client, so it is served by the same event loop that waitFor turns.
class TestHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The token reader is static and would carry over into the next test. Qt Test calls cleanup
    // after each test function and after each row of its data.
    void cleanup() { DioOptions::setTokenReader({}); }

    void requestOptionsGoOutInOrder_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("authorization");
        // Without a token the header is still sent, with nothing after "Bearer ".
        QTest::newRow("stored token")
            << QStringLiteral("abc.DEF-123") << QByteArray("Bearer abc.DEF-123");
        QTest::newRow("no token") << QString() << QByteArray("Bearer ");
    }
    void requestOptionsGoOutInOrder() {
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        DioOptions::setTokenReader([token]() -> QCoro::Task<QString> { co_return token; });

        ScriptedServer server;
        server.answer(200, "{}", {{"Content-Type", "application/json"}});
        HttpClient client(shortOptions(server.url("api/v2/")));
        const RequestOptions options = dusar::waitFor(DioOptions::option());
        // The options made for one request must carry the same receive time-out as the general
        // ones.
        QCOMPARE(options.receiveTimeout, DioOptions::options().receiveTimeout);
        const HttpResponse response =
            dusar::waitFor(client.get(QStringLiteral("kalvora"), options));
        QCOMPARE(response.statusCode, 200);

        QCOMPARE(server.requests().size(), 1);
        const QByteArray request = server.requests().first();
        // The relative path is appended to the base: "api/v2/" and "kalvora" give /api/v2/kalvora.
        // The slash at the end of the base keeps "v2" from being replaced.
        QVERIFY2(request.startsWith("GET /api/v2/kalvora HTTP/1.1\r\n"), request.constData());
        // Our three fields, in order, with the form content type in place of the JSON one.
        QList<QByteArray> ours;
        // Qt adds header fields of its own, such as Host, so the others are filtered out first.
        // Names are matched in lower case, but the lines are kept as sent, so the comparison below
        // also checks their spelling and order.
        for (const QByteArray &line : ScriptedServer::headerLines(request)) {
            const QByteArray name = line.left(line.indexOf(':')).toLower();
            if (name == "accept" || name == "content-type" || name == "authorization")
                ours.append(line);
        }
        const QList<QByteArray> expected{"Accept: application/json",
                                         "Content-Type: application/x-www-form-urlencoded",
                                         "Authorization: " + authorization};
        QCOMPARE(ours, expected);
    }

    void missingTokenReaderSendsEmptyBearer() {
        DioOptions::setTokenReader({});
        // The warning must be announced before option() is called, and the test fails if it does
        // not come. The missing reader is reported but does not stop the request.
        QTest::ignoreMessage(QtWarningMsg,
                             "no token reader installed: requests go out without a token");
        const RequestOptions options = dusar::waitFor(DioOptions::option());
        QCOMPARE(options.headers.size(), 3);
        // Authorization is the third field, at index 2, after Accept and Content-Type.
        QCOMPARE(options.headers.at(2).second, QByteArray("Bearer "));
    }

    void tokenIsReadForEachRequest() {
        int reads = 0;
        // The reader returns a new number on each call, so a remembered token would show: the
        // first set of options gets "1" and the second "2". DioOptions and DioOptionsV1 share the
        // one reader.
        DioOptions::setTokenReader(
            [&reads]() -> QCoro::Task<QString> { co_return QString::number(++reads); });
        QCOMPARE(dusar::waitFor(DioOptions::option()).headers.at(2).second, QByteArray("Bearer 1"));
        QCOMPARE(dusar::waitFor(DioOptionsV1::option()).headers.at(2).second,
                 QByteArray("Bearer 2"));
    }

    void formBodyKeepsInsertionOrder() {
        ScriptedServer server;
        server.answer(200, "{\"ok\":true}", {{"Content-Type", "application/json; charset=utf-8"}});
        HttpClient client(shortOptions(server.url("api/v2/")));
        RequestOptions options;
        // The headers name JSON and contentType names the form type. The request that goes out
        // must carry the latter.
        options.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
        options.contentType = DioOptions::kFormContentType;
        // The values hold the characters that have a meaning in a form body, and one letter
        // outside ASCII. A space becomes "+", a real "+" becomes %2B, "&" and "=" become %26 and
        // %3D, and the letter is written as its two UTF-8 bytes, %D1%9E.
        const FormBody body{{QStringLiteral("username"), QStringLiteral("a+b c@x.uz")},
                            {QStringLiteral("password"), QStringLiteral("p&q=r/ў")},
                            {QStringLiteral("type"), QStringLiteral("dusarkalvora")}};
        const HttpResponse response =
            dusar::waitFor(client.post(QStringLiteral("auth"), body, options));
        QCOMPARE(response.data.toObject().value("ok").toBool(), true);

        const QByteArray request = server.requests().first();
        QVERIFY(request.startsWith("POST /api/v2/auth HTTP/1.1\r\n"));
        QVERIFY(ScriptedServer::headerLines(request).contains(
            "Content-Type: application/x-www-form-urlencoded"));
        // The fields come out in the order they were given: username, password, type.
        QCOMPARE(
            ScriptedServer::body(request),
            QByteArray("username=a%2Bb+c%40x.uz&password=p%26q%3Dr%2F%D1%9E&type=dusarkalvora"));
    }

    void deleteCarriesHeadersWithoutBody() {
        ScriptedServer server;
        server.answer(200, "{}", {{"Content-Type", "application/json"}});
        HttpClient client(shortOptions(server.url("api/v2/")));
        RequestOptions options;
        options.headers = {{"Authorization", "Bearer t"}};
        // The nullopt stands for no body, so the request ends with the blank line after its
        // headers.
        dusar::waitFor(client.deleteResource(QStringLiteral("user/delete"), std::nullopt, options));
        const QByteArray request = server.requests().first();
        QVERIFY(request.startsWith("DELETE /api/v2/user/delete HTTP/1.1\r\n"));
        QVERIFY(ScriptedServer::headerLines(request).contains("Authorization: Bearer t"));
        QVERIFY(ScriptedServer::body(request).isEmpty());
    }

    void receiveTimeoutWhenTheServerStaysSilent() {
        ScriptedServer server;
        server.setScript({{}, false}); // accepts, reads the request, never answers
        BaseOptions options = shortOptions(server.url());
        // Shorter than the two seconds for connecting. The connection itself succeeds, so the
        // failure must be the one for receiving.
        options.receiveTimeout = 300ms;
        HttpClient client(options);
        const auto error = failureOf(client.get(QStringLiteral("slow")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::ReceiveTimeout);
        QCOMPARE(messageOf(error), QStringLiteral("Receive timeout in connection with API server"));
    }

    void perRequestReceiveTimeoutWins() {
        ScriptedServer server;
        // The reply comes after 600 ms, three times the client's own limit of 200 ms, so the
        // request succeeds only if its own limit of 5000 ms is the one used.
        server.setScript({{{600, ScriptedServer::reply(200, "late")}}, true});
        BaseOptions base = shortOptions(server.url());
        base.receiveTimeout = 200ms;
        HttpClient client(base);
        RequestOptions options;
        options.receiveTimeout = 5000ms;
        const HttpResponse response = dusar::waitFor(client.get(QStringLiteral("x"), options));
        QCOMPARE(response.body, QByteArray("late"));
    }

    void receiveTimeoutCountsSilenceNotTotalTime() {
        // Five pieces 150 ms apart take longer than the 400 ms time-out, but no gap does.
        ScriptedServer server;
        ScriptedServer::Script script;
        // The length of 5 is written by hand to match the five letters, each sent as a step of its
        // own.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n";
        script.steps.append({0, head});
        for (char c : QByteArray("abcde"))
            script.steps.append({150, QByteArray(1, c)});
        server.setScript(script);
        BaseOptions options = shortOptions(server.url());
        options.receiveTimeout = 400ms;
        HttpClient client(options);
        QCOMPARE(dusar::waitFor(client.get(QStringLiteral("drip"))).body, QByteArray("abcde"));
    }

    void connectTimeoutWhenNoConnectionIsMade() {
        SaturatedListener listener;
        // Whether the queue can be filled depends on the system, so the test is skipped where the
        // attempts went through.
        if (!listener.saturated())
            QSKIP("the loopback accept queue could not be filled on this system");
        BaseOptions options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port()));
        // The two limits lie far apart, so a failure after about 300 ms can only come from
        // connecting.
        options.connectTimeout = 300ms;
        options.receiveTimeout = 5000ms;
        HttpClient client(options);
        const auto error = failureOf(client.get(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::ConnectionTimeout);
        QCOMPARE(messageOf(error), QStringLiteral("Connection timeout with API server"));
    }

    void refusedConnectionIsAConnectionError() {
        quint16 port = 0;
        {
            // Listening for a moment finds a port that is free. The socket closes at the end of
            // the block, so the client then meets a port where nobody listens and is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        HttpClient client(shortOptions(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        const auto error = failureOf(client.get(QStringLiteral("kalvora")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::ConnectionError);
        QCOMPARE(messageOf(error), QStringLiteral("Something went wrong"));
    }

    void connectionLostMidReplyIsUnknown() {
        ScriptedServer server;
        // The head promises 100 bytes, the server sends the 11 of "only a part" and closes. The
        // status 200 has arrived already, but the request must still fail.
        server.setScript(
            {{{0, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part"}}, true});
        HttpClient client(shortOptions(server.url()));
        const auto error = failureOf(client.get(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::Unknown);
        QCOMPARE(messageOf(error), QStringLiteral("No internet connection"));
    }

    void badResponses_data() {
        // The message column holds what DioExceptions makes of errorCode, and displayMessage holds
        // the reply's display_message. Where a field cannot be found, the expected text is the
        // word "null".
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("displayMessage");
        const QByteArray json = "application/json";
        QTest::newRow("400 numeric code")
            << 400 << json << QByteArray(R"({"errorCode": 7001})") << "7001"
            << "null";
        QTest::newRow("400 without code")
            << 400 << json << QByteArray(R"({"error": "x"})") << "null"
            << "null";
        // The code may be a number or a text; both give the same kind of message, so "7003"
        // appears without quotes.
        QTest::newRow("400 text code")
            << 400 << json << QByteArray(R"({"errorCode": "7003"})") << "7003"
            << "null";
        QTest::newRow("401 display message")
            << 401 << json
            << QByteArray(R"({"display_message": "Unauthorized", "errorCode": 7005})") << "7005"
            << "Unauthorized";
        QTest::newRow("500 plain text")
            << 500 << QByteArray("text/plain") << QByteArray("Internal error") << "null"
            << "null";
        // Broken JSON in an error reply does not hide the status: the failure is still
        // BadResponse. With status 200 the same kind of body is a JsonFormatError, as
        // brokenJsonIsAFormatFailure checks.
        QTest::newRow("502 broken JSON") << 502 << json << QByteArray("{oops") << "null"
                                         << "null";
        QTest::newRow("404 empty") << 404 << QByteArray() << QByteArray() << "null"
                                   << "null";
        // A 304 lies outside 200 to 299 and counts as a bad response, although it is not an error
        // status in HTTP.
        QTest::newRow("304 not modified") << 304 << QByteArray() << QByteArray() << "null"
                                          << "null";
    }
    void badResponses() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, displayMessage);
        ScriptedServer server;
        ScriptedServer::Headers headers;
        // Rows with an empty type send no Content-Type line at all, which differs from sending an
        // empty one.
        if (!contentType.isEmpty())
            headers.append({"Content-Type", contentType});
        server.answer(status, body, headers);
        HttpClient client(shortOptions(server.url()));
        const auto error = failureOf(client.get(QStringLiteral("x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::BadResponse);
        // The reply must come with the failure, since the status is read from it and the two texts
        // depend on its content.
        QVERIFY(error->response());
        QCOMPARE(error->response()->statusCode, status);
        QCOMPARE(messageOf(error), message);
        QCOMPARE(DioExceptions::replyField(*error, QStringLiteral("display_message")),
                 displayMessage);
    }

    void successfulStatusesAreNoFailure_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("201") << 201;
        QTest::newRow("204") << 204;
        QTest::newRow("299") << 299;
    }
    void successfulStatusesAreNoFailure() {
        QFETCH(int, status);
        ScriptedServer server;
        // A 204 has no body by definition, so the server sends none, and the decoded data is then
        // not an array.
        server.answer(status, status == 204 ? QByteArray() : QByteArray("[]"),
                      {{"Content-Type", "application/json"}});
        HttpClient client(shortOptions(server.url()));
        const HttpResponse response = dusar::waitFor(client.get(QStringLiteral("x")));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.data.isArray(), status != 204);
    }

    void repliesAreDecodedOnlyWhenDeclaredJson_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("json object") << QByteArray("application/json") << QByteArray(R"({"a":1})")
                                     << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("json scalar")
            << QByteArray("application/json") << QByteArray("42") << QJsonValue(42);
        // A type that ends in +json is decoded like application/json.
        QTest::newRow("problem+json") << QByteArray("application/problem+json")
                                      << QByteArray("[true]") << QJsonValue(QJsonArray{true});
        // An empty body declared as JSON gives null and is not a format error.
        QTest::newRow("empty json")
            << QByteArray("application/json") << QByteArray() << QJsonValue(QJsonValue::Null);
        // The body is the same text as in the first row, but the declared type makes it stay a
        // string.
        QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray(R"({"a":1})")
                                    << QJsonValue(QStringLiteral(R"({"a":1})"));
    }
    void repliesAreDecodedOnlyWhenDeclaredJson() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, data);
        ScriptedServer server;
        server.answer(200, body, {{"Content-Type", contentType}});
        HttpClient client(shortOptions(server.url()));
        QCOMPARE(dusar::waitFor(client.get(QStringLiteral("x"))).data, data);
    }

    void brokenJsonIsAFormatFailure() {
        ScriptedServer server;
        // The object is cut off after its first key. The HTTP exchange went well, so the error is
        // about the format and is not an HttpClientError.
        server.answer(200, "{\"a\":", {{"Content-Type", "application/json"}});
        HttpClient client(shortOptions(server.url()));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, dusar::waitFor(client.get(QStringLiteral("x"))));
    }

    void validateStatusWidensSuccess_data() {
        QTest::addColumn<int>("status");
        // Each of these has its own Qt error code, none of which is a transport failure.
        for (int status : {400, 401, 403, 404, 405, 409, 410, 418, 499})
            QTest::addRow("%d", status) << status;
    }
    void validateStatusWidensSuccess() {
        QFETCH(int, status);
        ScriptedServer server;
        server.answer(status, "refused");
        HttpClient client(shortOptions(server.url()));
        RequestOptions options;
        // Replaces the usual rule of 200 to 299 for this one request. All the rows lie below 500,
        // so each must come back as a normal reply with its body.
        options.validateStatus = [](int status) { return status < 500; };
        const HttpResponse response = dusar::waitFor(client.get(QStringLiteral("x"), options));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.body, QByteArray("refused"));
    }

    void cancelWhileWaiting() {
        ScriptedServer server;
        server.setScript({{}, false});
        HttpClient client(shortOptions(server.url()));
        CancelToken token;
        // The timer works on a copy of the token, and the lambda is mutable because cancel()
        // changes that copy. Copies share their state, so the request and the original token both
        // see the cancellation.
        QTimer::singleShot(100, this, [token]() mutable { token.cancel(); });
        const auto error = failureOf(client.get(QStringLiteral("x"), std::nullopt, token));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::Cancel);
        QCOMPARE(messageOf(error), QStringLiteral("Request to API server was cancelled"));
        QVERIFY(token.isCancelled());
    }

    void cancelledTokenFailsAtOnce() {
        ScriptedServer server;
        server.answer(200, "x");
        HttpClient client(shortOptions(server.url()));
        CancelToken token;
        token.cancel();
        const auto error = failureOf(client.get(QStringLiteral("x"), std::nullopt, token));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::Cancel);
        // Nothing reached the server, so the token was checked before a request was sent.
        QVERIFY(server.requests().isEmpty());
        // A fresh token works again.
        QCOMPARE(dusar::waitFor(client.get(QStringLiteral("x"), std::nullopt, CancelToken())).body,
                 QByteArray("x"));
    }

    void relativePathsNeedABase() {
        // This client has no base URL, so "kalvora" names no server. The failure arrives as an
        // HttpClientError like the others.
        HttpClient client;
        const auto error = failureOf(client.get(QStringLiteral("kalvora")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::Unknown);
    }

    void downloadStreamsWithProgress_data() {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with length") << true;
        QTest::newRow("without length") << false;
    }
    void downloadStreamsWithProgress() {
        QFETCH(bool, withLength);
        QByteArray content;
        // The letters repeat every 26 bytes, and neither 1000 nor 20000 is a multiple of 26, so
        // pieces written in the wrong order would not match.
        for (int i = 0; i < 50000; ++i)
            content += char('a' + i % 26);
        ScriptedServer server;
        const QByteArray whole = ScriptedServer::reply(200, content, {}, withLength);
        // The length of the head is what remains of the whole reply without its content. The three
        // writes then carry 1000, 20000 and 29000 bytes of content.
        const qsizetype headLength = whole.size() - content.size();
        ScriptedServer::Script script;
        script.steps.append({0, whole.left(headLength + 1000)});
        script.steps.append({50, whole.mid(headLength + 1000, 20000)});
        script.steps.append({50, whole.mid(headLength + 21000)});
        server.setScript(script);

        HttpClient client;
        QBuffer sink;
        // The test opens the device before it hands it over, and it reads the content from it
        // after the download.
        sink.open(QIODevice::WriteOnly);
        QList<QPair<qint64, qint64>> reports;
        const qint64 written = dusar::waitFor(client.download(
            server.url("files/1.db"), &sink, {}, [&reports](qint64 received, qint64 total) {
                reports.append({received, total});
            }));
        QCOMPARE(written, content.size());
        QCOMPARE(sink.data(), content);
        // The pieces leave 50 ms apart, so more than one report is expected. The exact number
        // depends on how the bytes arrive and is not checked.
        QVERIFY(reports.size() >= 2);
        // Without a Content-Length the size is unknown and is reported as -1. The end of the body
        // is then marked by the closing of the connection.
        const qint64 total = withLength ? content.size() : -1;
        for (qsizetype i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports[i].second, total);
            // The count has to grow from one report to the next, so a repeated report of the same
            // amount fails.
            if (i > 0)
                QVERIFY(reports[i].first > reports[i - 1].first);
        }
        QCOMPARE(reports.last().first, content.size());
    }

    void downloadToFileIsAllOrNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("cut short") << "cut" << int(Kind::Unknown);
        QTest::newRow("refused status") << "status" << int(Kind::BadResponse);
        QTest::newRow("cancelled") << "cancel" << int(Kind::Cancel);
    }
    void downloadToFileIsAllOrNothing() {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        const QByteArray content(40000, 'v');
        ScriptedServer server;
        ScriptedServer::Script script;
        if (fault == QLatin1String("status")) {
            script.steps.append({0, ScriptedServer::reply(403, "forbidden")});
        } else {
            const QByteArray whole = ScriptedServer::reply(200, content);
            // Leaves out the last 30000 bytes, so the head and the first 10000 of 40000 bytes
            // arrive. In the "cut" case the script ends here and the connection closes.
            script.steps.append({0, whole.left(whole.size() - 30000)});
            // The rest is held back for five seconds, which keeps the connection open. The failure
            // then comes from the cancellation and not from a lost connection.
            if (fault == QLatin1String("cancel"))
                script.steps.append({5000, whole.right(30000)});
        }
        server.setScript(script);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("365.db"));
        HttpClient client;
        CancelToken token;
        // The token is cancelled from inside the progress callback, that is, while the download is
        // handling data that has just come in.
        const auto error = failureOf(
            client.downloadToFile(server.url("files/365.db"), path, token, [&](qint64, qint64) {
                if (fault == QLatin1String("cancel"))
                    token.cancel();
            }));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QVERIFY(!QFile::exists(path));
        // Hidden files are listed too, so a partial file left under a temporary name would be
        // found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void downloadToFileReplacesOnlyOnSuccess() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("236.db"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old volume");
        }
        ScriptedServer server;
        server.answer(500, "no");
        HttpClient client;
        // The failure converts to true, so the check passes only if the download failed. The old
        // file must come through this unchanged.
        QVERIFY(failureOf(client.downloadToFile(server.url("f"), path)));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old volume"));
        // The file is closed and opened again by its path below, so the second read sees what
        // stands at that path after the replacement.
        kept.close();

        server.answer(200, "new volume");
        // The result is the number of bytes written, 10 for "new volume".
        QCOMPARE(dusar::waitFor(client.downloadToFile(server.url("f"), path)), 10);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("new volume"));
    }

    void formEncoding() {
        QCOMPARE(HttpClient::encodeForm({}), QByteArray());
        // An empty value keeps its "=". The characters ~ - . _ stay as they are, while * is
        // written as %2A.
        QCOMPARE(HttpClient::encodeForm({{"a", ""}, {"b c", "~-._*"}}),
                 QByteArray("a=&b+c=~-._%2A"));
    }
};

DUSAR_TEST_MAIN(TestHttpClient, QCoreApplication)
#include "test_http_client.moc"
