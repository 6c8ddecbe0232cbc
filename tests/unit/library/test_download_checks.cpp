// A downloaded file takes the volume's name only when it is a whole volume; the sign-in token
// never leaves the API's origin on a redirect; only http(s) addresses are fetched.
#include "../network/scripted_server.h"
#include "library_test_support.h"
#include "support/test_env.h"
#include "support/volume_file.h"

#include "core/wait_for.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "utils/network/http_client.h"
#include "utils/network/http_error.h"

#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace library_test;

namespace {
// Answers each request by its path with a fixed reply and records the requests per path.
class RoutingServer : public QObject {
public:
    // Listening without a port number lets the system pick a free one, so a test can run two
    // servers side by side. url() reads the chosen port back.
    RoutingServer() {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                // Each connection has its own buffer, held by the readyRead lambda. It therefore
                // lives as long as the connection does, and requests from two clients never mix.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // A request can arrive in several pieces, so nothing is answered before the
                    // blank line that ends the headers. A body would not be waited for, which
                    // suits the GET requests made here.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray request = buffer->left(end + 4);
                    buffer->clear();
                    // In "GET /a HTTP/1.1" the second word is the path, "/a". value() gives an
                    // empty path for a malformed line instead of asserting.
                    const QByteArray path = request.split(' ').value(1);
                    requests[path].append(request);
                    // A path without a route is answered with 404, so a wrong address fails at
                    // once instead of leaving the client waiting.
                    socket->write(routes.value(path, ScriptedServer::reply(404, "{}")));
                    socket->flush();
                    // Pending bytes are still written before the socket closes. The close also
                    // matters to the client: it is the only end mark of a reply sent without
                    // Content-Length.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    // Keys are paths exactly as they stand in the request line, with the leading slash. They are
    // looked up when a request arrives, so a route may be set after the server has started, as
    // redirects to its own url() need.
    QHash<QByteArray, QByteArray> routes;
    // The full request heads per path in order of arrival, so tests can check both how often a
    // path was asked for and which headers came with it.
    QHash<QByteArray, QList<QByteArray>> requests;

private:
    QTcpServer _server;
};

QByteArray redirectTo(const QString &location) {
    return ScriptedServer::reply(302, QByteArray(), {{"Location", location.toUtf8()}});
}

// The colon is part of the comparison, so "Accept" does not match a line such as "Accept-Encoding:
// gzip". Case is ignored, as HTTP header names require.
bool hasHeader(const QByteArray &request, const QByteArray &name) {
    for (const QByteArray &line : ScriptedServer::headerLines(request))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return true;
    return false;
}

// One secret header and one ordinary one, so a test can tell dropping the token from dropping
// every header.
RequestOptions withToken() {
    RequestOptions options;
    options.headers = {{"Accept", "application/json"}, {"Authorization", "Bearer secret-token"}};
    return options;
}

QByteArray sqliteBody(int size) {
    // The literal has 15 characters. Length 16 takes in its closing zero byte too, which belongs
    // to the SQLite file signature. The rest is filler, so this is not a readable database.
    QByteArray body("SQLite format 3", 16);
    body.resize(size, 'x');
    return body;
}

// A missing file and an empty one both give an empty array, so a caller that must tell them apart
// has to check separately.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a whole (small) volume database.
QByteArray volumeBody() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("volume.db"));
    {
        // The inner scope closes the database before the file is read, so the bytes returned are
        // those of a finished file. The temporary directory goes away with the function.
        SQLite::Database db = test_volume::create(path);
        db.exec("INSERT INTO kalvora_hadith VALUES (1, 0, 1, '1', 'ar', 'ar', 'uz')");
    }
    return readAll(path);
}
} // namespace

class TestDownloadChecks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    // All the tests share this path, so one that expects no file must first remove what an earlier
    // one left.
    QString target() const { return _dir.filePath(QStringLiteral("365.db")); }

private Q_SLOTS:
    void volumeFileIsCheckedBeforeItTakesTheName_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = volumeBody();
        // The shortened rows need a volume this large: at 4 * 4096 = 16384 bytes, half is 8192,
        // and two pages are still clearly less than the whole.
        QVERIFY(good.size() >= 4 * 4096);
        QTest::newRow("a volume") << ScriptedServer::reply(200, good) << true;
        QTest::newRow("a volume without length")
            << ScriptedServer::reply(200, good, {}, false) << true;
        // Nothing tells the client that these ended early; the file itself does.
        QTest::newRow("half a volume without length")
            << ScriptedServer::reply(200, good.left(good.size() / 2), {}, false) << false;
        // With 4096-byte pages this cut falls on a page boundary. The header and both pages are
        // intact, and only the number of pages is too small.
        QTest::newRow("a volume's first pages without length")
            << ScriptedServer::reply(200, good.left(2 * 4096), {}, false) << false;
        // Here Content-Length matches the halved body, so the transfer itself is complete and only
        // the file's content can give it away.
        QTest::newRow("half a volume, announced")
            << ScriptedServer::reply(200, good.left(good.size() / 2)) << false;
        QTest::newRow("an HTML page with 200")
            << ScriptedServer::reply(200, "<!DOCTYPE html><html><body>Login</body></html>",
                                     {{"Content-Type", "text/html"}})
            << false;
        QTest::newRow("an empty body") << ScriptedServer::reply(200, QByteArray()) << false;
        QTest::newRow("an empty body without length")
            << ScriptedServer::reply(200, QByteArray(), {}, false) << false;
        // These 13 bytes are a correct beginning of the 16-byte signature, so a check must also
        // cope with a file that ends inside it.
        QTest::newRow("shorter than the SQLite header")
            << ScriptedServer::reply(200, QByteArray("SQLite format")) << false;
        // The announced length is never reached: the connection ends early.
        QByteArray cut = ScriptedServer::reply(200, good);
        // The replacement relies on reply() writing the header in exactly this form. If the text
        // were not found, the row would send a good volume and fail its expectation.
        cut.replace("Content-Length: " + QByteArray::number(good.size()),
                    "Content-Length: " + QByteArray::number(good.size() + 4000));
        QTest::newRow("fewer bytes than announced") << cut << false;
        QTest::newRow("an error page") << ScriptedServer::reply(404, "not found") << false;
        QTest::newRow("a redirect page without a target")
            << ScriptedServer::reply(301, "moved") << false;
    }

    void volumeFileIsCheckedBeforeItTakesTheName() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        // An earlier good volume is in place.
        const QByteArray earlier = sqliteBody(100);
        {
            QFile file(target());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        RoutingServer server;
        server.routes["/files/365.db"] = reply;
        HttpClient client;
        // The outcome is recorded rather than asserted on the spot, because the same body serves
        // rows that must succeed and rows that must throw.
        bool failed = false;
        try {
            dusar::waitFor(Singleton::instance()->download(
                client, server.url(QStringLiteral("/files/365.db")), target(), CancelToken(), {}));
        } catch (const std::exception &) {
            failed = true;
        }
        QCOMPARE(!failed, accepted);
        // The expected volume is built anew here, separately from the one in the reply, so
        // test_volume::create has to produce the same bytes each time.
        QCOMPARE(readAll(target()), accepted ? volumeBody() : earlier);
        // No temporary file is left beside it.
        QCOMPARE(QDir(_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("365.db")});
    }

    void tokenStaysOnItsOriginAcrossRedirects() {
        RoutingServer api;
        // Both servers have the same host and differ only in port, which is enough to make them
        // different origins.
        RoutingServer elsewhere;
        // The chain is /a to /b on the same origin, then /c on the other port, then /d back on the
        // first. Each hop shows one case of keeping or dropping the token.
        api.routes["/a"] = redirectTo(api.url(QStringLiteral("/b")));
        api.routes["/b"] = redirectTo(elsewhere.url(QStringLiteral("/c")));
        elsewhere.routes["/c"] = redirectTo(api.url(QStringLiteral("/d")));
        api.routes["/d"] =
            ScriptedServer::reply(200, "{\"ok\":true}", {{"Content-Type", "application/json"}});
        HttpClient client;
        const HttpResponse response =
            dusar::waitFor(client.get(api.url(QStringLiteral("/a")), withToken()));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(api.requests.value("/a").size(), 1);
        QCOMPARE(api.requests.value("/b").size(), 1);
        QCOMPARE(elsewhere.requests.value("/c").size(), 1);
        QCOMPARE(api.requests.value("/d").size(), 1);
        // Sent while the redirect stayed on the first origin; never from the other port on,
        // not even when the chain comes back.
        QVERIFY(hasHeader(api.requests.value("/a").first(), "Authorization"));
        QVERIFY(hasHeader(api.requests.value("/b").first(), "Authorization"));
        QVERIFY(!hasHeader(elsewhere.requests.value("/c").first(), "Authorization"));
        QVERIFY(!hasHeader(api.requests.value("/d").first(), "Authorization"));
        // Searching the whole request for the value also catches a token passed on under another
        // header name or in the address.
        QVERIFY(!elsewhere.requests.value("/c").first().contains("secret-token"));
        // The other headers go along.
        QVERIFY(hasHeader(elsewhere.requests.value("/c").first(), "Accept"));
    }

    void requestWithoutTokenFollowsRedirectsAsBefore() {
        RoutingServer api;
        RoutingServer elsewhere;
        api.routes["/a"] = redirectTo(elsewhere.url(QStringLiteral("/c")));
        elsewhere.routes["/c"] = ScriptedServer::reply(200, "plain");
        HttpClient client;
        const HttpResponse response = dusar::waitFor(client.get(api.url(QStringLiteral("/a"))));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray("plain"));
    }

    void endlessRedirectsFail() {
        RoutingServer a;
        RoutingServer b;
        // The two servers send the client back and forth, so each hop changes origin. With 10
        // redirects allowed there are 11 requests: six to the first server and five to the second.
        a.routes["/x"] = redirectTo(b.url(QStringLiteral("/x")));
        b.routes["/x"] = redirectTo(a.url(QStringLiteral("/x")));
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(HttpClientError,
                                 dusar::waitFor(client.get(a.url("/x"), withToken())));
        // The chain ends after the client's redirect limit (10). Qt sends a request again, up
        // to twice, when its connection closes before any answer, and after the first hop
        // (stopped by the client to drop the token) it does so now and then, so each of the 11
        // requests the limit allows may reach a server up to three times.
        const qsizetype sent = a.requests.value("/x").size() + b.requests.value("/x").size();
        QVERIFY2(sent <= 33, qPrintable(QString::number(sent)));
    }

    void onlyHttpAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        // Qt's network classes can open some of these schemes, such as file and data, by
        // themselves. A refusal therefore has to come from the client's own check of the address.
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("data") << QStringLiteral("data:text/plain,hello");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/365.db");
        QTest::newRow("qrc") << QStringLiteral("qrc:/whatever");
    }

    void onlyHttpAddressesAreFetched() {
        QFETCH(QString, address);
        HttpClient client;
        QVERIFY_THROWS_EXCEPTION(HttpClientError, dusar::waitFor(client.get(address)));
        // Earlier tests and rows use the same target, and a file left by them would make the last
        // check fail. The result is ignored because there may be nothing to remove.
        QFile::remove(target());
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 dusar::waitFor(Singleton::instance()->download(
                                     client, address, target(), CancelToken(), {})));
        QVERIFY(!QFile::exists(target()));
    }

    void redirectToAFileAddressIsRefused() {
        RoutingServer server;
        // The first address is plain http and passes, so this covers the check on the redirect's
        // target rather than on the address the caller gave.
        server.routes["/files/365.db"] = redirectTo(QStringLiteral("file:///etc/hostname"));
        HttpClient client;
        QFile::remove(target());
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            dusar::waitFor(Singleton::instance()->download(
                client, server.url(QStringLiteral("/files/365.db")), target(), CancelToken(), {})));
        QVERIFY(!QFile::exists(target()));
    }

    // The download reply names the file; a file address that is not http(s) writes nothing.
    void downloadReplyWithAFileAddressWritesNothing() {
        RoutingServer api;
        // Both addresses in the reply are file addresses, so the outcome does not depend on which
        // of the two the repository picks.
        api.routes["/api/v1/download/365"] =
            ScriptedServer::reply(200,
                                  "[{\"tas_ix\":false,\"tasix_url\":\"file:///etc/hostname\","
                                  "\"aws_url\":\"file:///etc/hostname\"}]",
                                  {{"Content-Type", "application/json"}});
        pointAt(api.url(QStringLiteral("/")));
        MainRepository repository(Singleton::instance());
        QFile::remove(repository.volumePath(365));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 dusar::waitFor(repository.mediaData(365, CancelToken(), {})));
        QVERIFY(!QFile::exists(repository.volumePath(365)));
        // Exactly one request shows that the reply was really fetched, so the exception is not
        // just the result of an unreachable API.
        QCOMPARE(api.requests.value("/api/v1/download/365").size(), 1);
    }
};

DUSAR_TEST_MAIN(TestDownloadChecks, QCoreApplication)
#include "test_download_checks.moc"
