// MainRepository against the publisher stand-in, with the sign-in token in the real secret store
// (run inside scripts/session).
#include "scripted_server.h"
#include "stub_process.h"
#include "support/test_env.h"

#include "core/logging.h"
#include "core/wait_for.h"
#include "data/models/json_fields.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/volume_file_service.h"
#include "engine/platform_folders.h"
#include "utils/network/dio_options.h"
#include "utils/network/message_exception.h"
#include "utils/network/network_settings.h"
#include "utils/settings/shared_pref.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Writes and removes files directly; records what it was asked to do.
class PlainVolumeFiles : public VolumeFileService {
public:
    // The address is recorded before the transfer starts, so a test can check it even when the
    // transfer fails. client is held by reference and must outlive the task; the other arguments
    // are held by value.
    QCoro::Task<> download(HttpClient &client, QString url, QString path, CancelToken cancelToken,
                           ProgressCallback onReceiveProgress) override {
        urls.append(url);
        co_await client.downloadToFile(url, path, cancelToken, onReceiveProgress);
    }
    QCoro::Task<> deleteFile(QString path) override {
        deleted.append(path);
        // QFile::remove() returns false for a missing file, so deleting the same volume twice
        // throws the second time.
        if (!QFile::remove(path))
            throw std::runtime_error("cannot remove " + path.toStdString());
        // Nothing is awaited here, so this statement is what makes the function a coroutine; the
        // exception above is then kept in the task and comes out where the task is awaited.
        co_return;
    }
    QStringList urls;
    QStringList deleted;
};

// Runs the task to its end and gives the text of the MessageException it ended with. Another type
// of exception passes through and fails the test. A normal end gives a marker text, so comparing
// it with an expected message fails with a readable difference.
QString messageOf(QCoro::Task<> task) {
    try {
        dusar::waitFor(std::move(task));
    } catch (const MessageException &error) {
        return error.text();
    }
    return QStringLiteral("<no message>");
}

// The same for mediaList(), whose task carries a value; the value is dropped, as only the failure
// text matters here.
QString messageOf(QCoro::Task<std::optional<QList<BookPayload>>> task) {
    try {
        dusar::waitFor(std::move(task));
    } catch (const MessageException &error) {
        return error.text();
    }
    return QStringLiteral("<no message>");
}
} // namespace

// Tests that need a server start one, point the clients at it and drive a new MainRepository
// through waitFor(). They share process-wide state: the environment variables, the two clients,
// the secret store and the documents folder. init() resets the token, the file service and the
// saved volume but not the addresses, so a test that sends requests has to call startStub() or
// pointAt() first.
class TestMainRepository : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    QByteArray _volume236;
    // Stays alive after a test until a later one replaces it or cleanupTestCase() drops it.
    std::unique_ptr<StubProcess> _stub;
    std::shared_ptr<PlainVolumeFiles> _files;

    // Points both API versions and the site at a fresh stand-in started with arguments.
    void startStub(QStringList arguments = {}, std::chrono::milliseconds receiveTimeout = 5000ms) {
        // Ends the old process first; the assignment alone would start the new one while the old
        // one still runs.
        _stub.reset();
        _stub =
            std::make_unique<StubProcess>(QStringList{QStringLiteral("--volumes"), _volumes.path(),
                                                      QStringLiteral("--test-mode")} +
                                          arguments);
        QVERIFY(_stub->started());
        pointAt(_stub->apiUrl(), _stub->siteUrl(), receiveTimeout);
    }

    static void pointAt(const QString &api, const QString &site,
                        std::chrono::milliseconds receiveTimeout = 5000ms) {
        // The variables must be set before defaultOptions() is called, because the base addresses
        // in the options come from them. reconfigure() then hands the finished options to the two
        // clients.
        qputenv("DUSAR_API_BASE_URL", api.toUtf8());
        qputenv("DUSAR_SITE_URL", site.toUtf8());
        BaseOptions v2 = DioOptions::defaultOptions(QStringLiteral("v2/"));
        BaseOptions v1 = DioOptions::defaultOptions(QStringLiteral("v1/"));
        // Shorter than the defaults of 30 and 20 seconds, so a request that hangs ends its test
        // sooner.
        v2.connectTimeout = v1.connectTimeout = 5000ms;
        v2.receiveTimeout = v1.receiveTimeout = receiveTimeout;
        DioOptions::reconfigure(v2);
        DioOptionsV1::reconfigure(v1);
    }

    // Signs in through the v2 client and stores the token where option() reads it, so that later
    // requests carry it. The request goes wherever the client was last pointed, so startStub() has
    // to come first.
    void signIn() {
        const HttpResponse reply = dusar::waitFor(DioOptions::client().post(
            QStringLiteral("auth"),
            {{QStringLiteral("username"), QStringLiteral("demo@kalvora.example")},
             {QStringLiteral("password"), QStringLiteral("demo1234")}},
            dusar::waitFor(DioOptions::option())));
        // A missing key or a value of another type turns into an empty object or string, so a
        // reply of the wrong shape shows up as an empty token in the check below.
        const QString token =
            reply.data.toObject().value("payload").toObject().value("token").toString();
        QVERIFY(!token.isEmpty());
        dusar::waitFor(SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey), token));
    }

    QString documentsPath(const QString &name) const {
        return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
    }

private Q_SLOTS:
    void initTestCase() {
        NetworkSetup::install();
        // The pattern repeats every 253 bytes; i = 20, for example, gives 260 % 253 = 7. No power
        // of two is a multiple of 253, so swapped or repeated blocks of such a size would change
        // the content and be noticed.
        for (int i = 0; i < 150000; ++i)
            _volume236 += char(i * 13 % 253);
        QFile file(_volumes.filePath(QStringLiteral("236.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(_volume236);
    }

    // Qt Test runs this before each test function and each data row. A leftover token would sign
    // in the "signed out" row, and a leftover 236.db would break the checks that a failed download
    // leaves no file.
    void init() {
        _files = std::make_shared<PlainVolumeFiles>();
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
        QFile::remove(documentsPath(QStringLiteral("236.db")));
    }

    void cleanupTestCase() {
        _stub.reset();
        // init() clears the token only before a test, so the one stored by the last test has to be
        // removed here.
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
    }

    void requestOptionsCarryTheStoredToken() {
        const QString key = QString::fromLatin1(SharedPref::kTokenKey);
        // The third header holds the token. With none stored it is still there, as "Bearer " with
        // nothing after it, so its position does not change.
        QCOMPARE(dusar::waitFor(DioOptions::option()).headers.at(2).second, QByteArray("Bearer "));
        dusar::waitFor(SharedPref::save(key, QStringLiteral("tok-1")));
        QCOMPARE(dusar::waitFor(DioOptions::option()).headers.at(2).second,
                 QByteArray("Bearer tok-1"));
        QCOMPARE(dusar::waitFor(DioOptionsV1::option()).headers.at(2).second,
                 QByteArray("Bearer tok-1"));
        // A stored JSON null counts as no token, just like a missing entry.
        dusar::waitFor(SharedPref::save(key, QJsonValue(QJsonValue::Null)));
        QCOMPARE(dusar::waitFor(DioOptions::option()).headers.at(2).second, QByteArray("Bearer "));
    }

    void addressesComeFromTheEnvironment() {
        pointAt(QStringLiteral("http://127.0.0.1:1/api"), QStringLiteral("http://127.0.0.1:2/"));
        QCOMPARE(NetworkSettings::apiBaseUrl(), QUrl(QStringLiteral("http://127.0.0.1:1/api/")));
        QCOMPARE(DioOptions::client().resolve(QStringLiteral("kalvora")),
                 QUrl(QStringLiteral("http://127.0.0.1:1/api/v2/kalvora")));
        QCOMPARE(DioOptionsV1::client().resolve(QStringLiteral("download/5")),
                 QUrl(QStringLiteral("http://127.0.0.1:1/api/v1/download/5")));
        qputenv("DUSAR_SITE_URL", "ftp://somewhere/");
        // The expected warning has to be registered before the call that logs it, and the test
        // fails if it never comes.
        QTest::ignoreMessage(
            QtWarningMsg, "DUSAR_SITE_URL is not an absolute http(s) address; using the default");
        QCOMPARE(NetworkSettings::siteUrl().scheme(), QStringLiteral("https"));
        qunsetenv("DUSAR_API_BASE_URL");
        QCOMPARE(DioOptions::defaultOptions(QStringLiteral("v2/")).connectTimeout, 30000ms);
        QCOMPARE(DioOptions::defaultOptions(QStringLiteral("v2/")).receiveTimeout, 20000ms);
        QVERIFY(
            DioOptions::defaultOptions(QStringLiteral("v2/")).baseUrl.toString().endsWith("/v2/"));
    }

    void catalogueList() {
        startStub();
        const auto books = dusar::waitFor(MainRepository(_files).mediaList());
        QVERIFY(books);
        QCOMPARE(books->size(), 1);
        QCOMPARE(books->first().id, 236);
        QVERIFY(books->first().image.startsWith(_stub->siteUrl()));
    }

    void catalogueEmptyAndNoContent() {
        QTemporaryDir empty;
        // startStub() is not used because it passes _volumes, which holds 236.db. An empty folder
        // must give a list with no entries, while the 204 below must give no value at all.
        _stub =
            std::make_unique<StubProcess>(QStringList{QStringLiteral("--volumes"), empty.path()});
        pointAt(_stub->apiUrl(), _stub->siteUrl());
        const auto none = dusar::waitFor(MainRepository(_files).mediaList());
        QVERIFY(none);
        QVERIFY(none->isEmpty());

        startStub({QStringLiteral("--status"), QStringLiteral("/api/v2/kalvora=204")});
        QVERIFY(!dusar::waitFor(MainRepository(_files).mediaList()));
    }

    void catalogueFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("401 display message")
            << QStringList{"--status", "/api/v2/kalvora=401"} << "Unauthorized";
        QTest::newRow("400 display message, not the code")
            << QStringList{"--status", "/api/v2/kalvora=400:7001"} << "Bad Request";
        // The delay of 1500 ms is set against the receive time-out of 300 ms that the test passes
        // to startStub(), so the time-out comes first.
        QTest::newRow("receive time-out")
            << QStringList{"--delay-ms", "1500"} << "Receive timeout in connection with API server";
    }
    void catalogueFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        startStub(arguments, 300ms);
        QCOMPARE(messageOf(MainRepository(_files).mediaList()), message);
    }

    void catalogueWithoutServer() {
        startStub();
        QCOMPARE(_stub->stop(), 0);
        QCOMPARE(messageOf(MainRepository(_files).mediaList()),
                 QStringLiteral("Something went wrong"));
    }

    void catalogueReplyOfTheWrongShapePassesThrough() {
        ScriptedServer server;
        // The payload is an object where a list is expected. Status and envelope are those of a
        // success, so the failure comes from reading the JSON, and mediaList() lets it out as
        // JsonTypeError instead of a MessageException.
        server.answer(200, R"({"success":true,"display_message":"OK","payload":{}})",
                      {{"Content-Type", "application/json"}});
        pointAt(server.url(QStringLiteral("api/")), server.url());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, dusar::waitFor(MainRepository(_files).mediaList()));
    }

    void downloadWritesTheVolume_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("source");
        QTest::newRow("aws") << QStringList{} << "files/aws/236.db";
        QTest::newRow("tas-ix") << QStringList{"--tas-ix"} << "files/tasix/236.db";
    }
    void downloadWritesTheVolume() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, source);
        startStub(arguments);
        signIn();
        QList<QPair<qint64, qint64>> reports;
        MainRepository repository(_files);
        // Capturing reports by reference works because waitFor() returns only after the task has
        // ended.
        dusar::waitFor(repository.mediaData(236, CancelToken(), [&](qint64 received, qint64 total) {
            reports.append({received, total});
        }));
        QCOMPARE(_files->urls.size(), 1);
        // Only the start is compared, since a query may follow the path.
        QVERIFY2(_files->urls.first().startsWith(_stub->siteUrl() + source),
                 qPrintable(_files->urls.first()));
        const QString path = documentsPath(QStringLiteral("236.db"));
        QCOMPARE(repository.volumePath(236), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), _volume236);
        QVERIFY(!reports.isEmpty());
        // The last report has to be complete: 150000 of 150000 bytes.
        QCOMPARE(reports.last(), qMakePair(qint64(_volume236.size()), qint64(_volume236.size())));
    }

    void downloadFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("message");
        QTest::newRow("signed out") << QStringList{} << false << qint64(236) << "Unauthorized";
        QTest::newRow("unknown volume") << QStringList{} << true << qint64(999) << "Not found";
        // The transfer breaks after it has begun, so for this row the check for a missing file
        // also covers a partly written one.
        QTest::newRow("body cut short") << QStringList{"--cut-after", "5000"} << true << qint64(236)
                                        << "No internet connection";
        // 202 is a success status, yet it must end as a failure here. The message is then the
        // whole reply as compact JSON, with its keys in sorted order.
        QTest::newRow("accepted but not 200")
            << QStringList{"--status", "/api/v1/download/236=202"} << true << qint64(236)
            << R"({"display_message":"Accepted","error":"Accepted","payload":[],"success":true})";
    }
    void downloadFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, signedIn);
        QFETCH(qint64, id);
        QFETCH(QString, message);
        startStub(arguments);
        if (signedIn)
            signIn();
        QCOMPARE(messageOf(MainRepository(_files).mediaData(id, CancelToken(), {})), message);
        QVERIFY(!QFile::exists(documentsPath(QString::number(id) + ".db")));
    }

    void downloadCancelledThroughTheToken() {
        // Without a length the total is reported as -1. lastTotal starts at 0, so comparing it
        // with -1 also proves that the callback ran.
        startStub({QStringLiteral("--no-length")});
        signIn();
        CancelToken token;
        qint64 lastTotal = 0;
        const QString message =
            messageOf(MainRepository(_files).mediaData(236, token, [&](qint64, qint64 total) {
                lastTotal = total;
                // Cancelling from the progress callback makes sure the transfer is already under
                // way. The file service holds its token by value, so this works only because
                // copies share one cancelled state.
                token.cancel();
            }));
        QCOMPARE(message, QStringLiteral("Request to API server was cancelled"));
        QCOMPARE(lastTotal, -1);
        QVERIFY(!QFile::exists(documentsPath(QStringLiteral("236.db"))));
    }

    void downloadReplyWithoutAddresses() {
        ScriptedServer server;
        server.answer(200, "[]", {{"Content-Type", "application/json"}});
        pointAt(server.url(QStringLiteral("api/")), server.url());
        // An empty list has no first address to take; the std::out_of_range leaves mediaData()
        // unchanged, and the file service must not have been called by then.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, dusar::waitFor(MainRepository(_files).mediaData(
                                                        5, CancelToken(), {})));
        QVERIFY(server.requests().first().startsWith("GET /api/v1/download/5 "));
        QVERIFY(_files->urls.isEmpty());
    }

    void deleteGoesThroughTheFileService() {
        const QString path = documentsPath(QStringLiteral("236.db"));
        {
            // Opening for writing creates an empty file, and the inner scope closes it before it
            // is deleted.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Deleting database at path: " + path));
        dusar::waitFor(MainRepository(_files).deleteVolume(236));
        QCOMPARE(_files->deleted, QStringList{path});
        QVERIFY(!QFile::exists(path));

        // One ignoreMessage() covers one log line, so the second call needs its own. The path is
        // logged even though the file is already gone and the removal throws.
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Deleting database at path: " + path));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 dusar::waitFor(MainRepository(_files).deleteVolume(236)));
    }

    void versionDocument() {
        startStub({QStringLiteral("--published-version"), QStringLiteral("2.0.1")});
        const auto result = dusar::waitFor(MainRepository(_files).get());
        QVERIFY(result.isRight());
        QCOMPARE(result.right().toObject().value("win").toObject().value("dusarkalvora").toString(),
                 QStringLiteral("2.0.1"));
    }

    void versionDocumentFailures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << QStringList{"--status", "/version.json=404"} << "toast.no_internet";
        QTest::newRow("202") << QStringList{"--status", "/version.json=202"} << "Accepted";
        QTest::newRow("no server") << QStringList{"stop"} << "toast.no_internet";
    }
    void versionDocumentFailures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const bool stop = arguments == QStringList{"stop"};
        startStub(stop ? QStringList{} : arguments);
        if (stop)
            QCOMPARE(_stub->stop(), 0);
        // get() returns its failures as the left side instead of throwing, so messageOf() is not
        // used here.
        const auto result = dusar::waitFor(MainRepository(_files).get());
        QVERIFY(result.isLeft());
        QCOMPARE(result.left().message().value_or(QString()), message);
    }

    void versionRequestCarriesNoToken() {
        startStub();
        // The case that matters is a token that is stored and still must not be sent to the site.
        signIn();
        ScriptedServer site;
        site.answer(200, R"({"win":{}})", {{"Content-Type", "application/json"}});
        // Only the site moves to the scripted server, which keeps raw requests. No reconfigure()
        // follows, so get() has to read the site address when it is called.
        qputenv("DUSAR_SITE_URL", site.url().toUtf8());
        QVERIFY(dusar::waitFor(MainRepository(_files).get()).isRight());
        const QByteArray request = site.requests().first();
        QVERIFY(request.startsWith("GET /version.json HTTP/1.1\r\n"));
        for (const QByteArray &line : ScriptedServer::headerLines(request)) {
            // Header names are case-insensitive, so the line is lowered before it is compared.
            QVERIFY2(!line.toLower().startsWith("authorization"), line.constData());
            QVERIFY2(!line.toLower().contains("x-www-form-urlencoded"), line.constData());
        }
    }
};

DUSAR_TEST_MAIN(TestMainRepository, QCoreApplication)
#include "test_main_repository.moc"
