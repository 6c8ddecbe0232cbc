// The program against a server that misbehaves: bodies that never end (run in a probe process
// under a memory limit), replies sent a byte at a time, a volume transfer that falls silent,
// replies that break off and error pages that are not the API's. Everything on loopback.
#include "scripted_server.h"
#include "stub_process.h"
#include "support/child_process.h"
#include "support/stub_sign_in.h"
#include "support/test_env.h"

#include "blocs/download/download_bloc.h"
#include "core/wait_for.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "engine/platform_folders.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/network/message_exception.h"
#include "utils/network/reply_limits.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

using namespace std::chrono_literals;

namespace {
constexpr int kWait = 30000;
// The probe's memory: a body kept whole would pass it within a second on loopback.
constexpr qint64 kProbeMemoryMb = 700;

template <typename T> QString outcomeOf(QCoro::Task<T> task) {
    try {
        dusar::waitFor(std::move(task));
    } catch (const MessageException &error) {
        return error.text();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<ok>");
}

// A request of the named kind as the program makes it; what a reader would be shown of its end.
QString shownOutcome(const QString &kind) {
    MainRepository repository(Singleton::instance());
    if (kind == QLatin1String("catalogue"))
        return outcomeOf(repository.mediaList());
    if (kind == QLatin1String("sign-in")) {
        AuthRepository accounts;
        return outcomeOf(
            accounts.login(QStringLiteral("demo@kalvora.example"), QStringLiteral("demo1234")));
    }
    if (kind == QLatin1String("download addresses"))
        return outcomeOf(repository.mediaData(236, CancelToken(), {}));
    if (kind == QLatin1String("version")) {
        const auto result = dusar::waitFor(repository.get());
        return result.isLeft() ? QStringLiteral("left: ") + result.left().message().value_or("")
                               : QStringLiteral("<right>");
    }
    return QStringLiteral("<unknown kind>");
}

QString documentsEntry(const QString &name) {
    return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
}

QStringList volumeEntries(std::int64_t id) {
    return QDir(dusar::engine::PlatformFolders::documents())
        .entryList({QString::number(id) + QStringLiteral(".db*")},
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Runs the probe under a memory limit: an address-space limit, or under AddressSanitizer (whose
// shadow memory an address-space limit forbids) its own limit of resident memory.
QProcess *startProbe(QProcess &probe, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(__SANITIZE_ADDRESS__)
    QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!options.isEmpty())
        options += QLatin1Char(':');
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        options + QStringLiteral("hard_rss_limit_mb=%1:detect_leaks=0").arg(kProbeMemoryMb));
#elif defined(Q_OS_LINUX)
    const pid_t parent = ::getpid();
    probe.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const rlim_t bytes = rlim_t(kProbeMemoryMb + 1024) * 1024 * 1024;
        const struct rlimit limit { bytes, bytes };
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reply_probe"));
#if defined(__SANITIZE_ADDRESS__) || !defined(Q_OS_LINUX)
    test_process::start(probe, program, arguments);
#else
    probe.start(program, arguments);
#endif
    return &probe;
}
} // namespace

class TestMisbehavingServer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;
    QString _token;

    void startStub(const QStringList &arguments = {}) {
        _stub.reset();
        _stub = std::make_unique<StubProcess>(QStringList{QStringLiteral("--test-mode"),
                                                          QStringLiteral("--volumes"),
                                                          _volumes.path()} +
                                              arguments);
        QVERIFY(_stub->started());
        pointAt(_stub->apiUrl(), _stub->siteUrl());
    }

    static void pointAt(const QString &api, const QString &site) {
        qputenv("DUSAR_API_BASE_URL", api.toUtf8());
        qputenv("DUSAR_SITE_URL", site.toUtf8());
        BaseOptions v2 = DioOptions::defaultOptions(QStringLiteral("v2/"));
        BaseOptions v1 = DioOptions::defaultOptions(QStringLiteral("v1/"));
        v2.connectTimeout = v1.connectTimeout = 10000ms;
        v2.receiveTimeout = v1.receiveTimeout = 10000ms;
        DioOptions::reconfigure(v2);
        DioOptionsV1::reconfigure(v1);
    }

    // Signs the demo account in at the stand-in, past the repositories; in test mode its first
    // token is "test-token-1".
    void signInAtTheStub() {
        _token = signInDemoAt(_stub->apiUrl());
        QCOMPARE(_token, QStringLiteral("test-token-1"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_volumes.isValid());
        QByteArray volume("SQLite format 3\0", 16);
        while (volume.size() < 150000)
            volume += char(volume.size() * 13 % 253);
        QFile file(_volumes.filePath(QStringLiteral("236.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(volume);
        file.close();
        // The token the requests carry, without the secret store.
        DioOptions::setTokenReader([this]() -> QCoro::Task<QString> { co_return _token; });
    }

    void init() {
        _token.clear();
        for (const QString &name : volumeEntries(236))
            QFile::remove(documentsEntry(name));
    }

    void cleanup() {
        ReplyLimits::reset();
        _stub.reset();
    }

    // Each body kept in memory stops at its ceiling and the request fails as a lost connection.
    // Without the ceilings the probe runs out of its memory and dies instead of printing how the
    // request ended.
    void endlessBodyEndsAtItsCeiling_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("outcome");
        const QString lost = QStringLiteral("No internet connection");
        QTest::newRow("catalogue") << "catalogue"
                                   << "/api/v2/kalvora"
                                   << "message: " + lost;
        QTest::newRow("catalogue refused") << "catalogue"
                                           << "/api/v2/kalvora=500"
                                           << "message: " + lost;
        QTest::newRow("sign-in") << "sign-in"
                                 << "/api/v2/auth"
                                 << "message: " + lost;
        // Not 401 or 407: Qt holds the body of those back until it ends, beyond the client's
        // reach (only the receive time-out ends one that never does).
        QTest::newRow("sign-in refused") << "sign-in"
                                         << "/api/v2/auth=403"
                                         << "message: " + lost;
        QTest::newRow("version document") << "version"
                                          << "/version.json"
                                          << "left: toast.no_internet";
        QTest::newRow("download addresses") << "download-addresses"
                                            << "/api/v1/download/236"
                                            << "message: " + lost;
        QTest::newRow("refused file transfer") << "file"
                                               << "/files/aws/236.db=503"
                                               << "client: " + lost;
        QTest::newRow("cover") << "cover"
                               << "/covers/236.png"
                               << "client: " + lost;
    }
    void endlessBodyEndsAtItsCeiling() {
        QFETCH(QString, kind);
        QFETCH(QString, rule);
        QFETCH(QString, outcome);
        startStub({QStringLiteral("--endless-body"), rule});
        QProcess probe;
        startProbe(probe, {kind, _stub->siteUrl()});
        QVERIFY(probe.waitForStarted());
        QVERIFY(probe.waitForFinished(120000));
        // A probe that ran out of memory says so on its first line of errors.
        const QByteArray errors = probe.readAllStandardError();
        const qsizetype report = errors.indexOf("ERROR");
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 (report >= 0 ? errors.mid(report, errors.indexOf('\n', report) - report)
                              : errors.right(1000))
                     .constData());
        const QList<QByteArray> lines = probe.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(QString::fromUtf8(lines.last()), outcome);
    }

    // A reply sent a byte at a time never meets the receive time-out; the limit of the whole
    // request ends it.
    void dripFedRequestEndsAtItsLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limited"); // ReplyKind
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("outcome");
        const QString timeout = QStringLiteral("Receive timeout in connection with API server");
        QTest::newRow("sign-in") << "sign-in" << int(ReplyKind::Account) << "/api/v2/auth=100"
                                 << timeout;
        QTest::newRow("catalogue")
            << "catalogue" << int(ReplyKind::Catalogue) << "/api/v2/kalvora=100" << timeout;
        QTest::newRow("download addresses")
            << "download addresses" << int(ReplyKind::DownloadAddresses)
            << "/api/v1/download/236=100" << timeout;
        QTest::newRow("version document")
            << "version" << int(ReplyKind::VersionDocument) << "/version.json=100"
            << "left: toast.no_internet";
    }
    void dripFedRequestEndsAtItsLimit() {
        QFETCH(QString, kind);
        QFETCH(int, limited);
        QFETCH(QString, rule);
        QFETCH(QString, outcome);
        // Hundreds of bytes at one every 100 ms: tens of seconds, against a limit of 400 ms.
        startStub({QStringLiteral("--drip"), rule});
        signInAtTheStub();
        ReplyLimit limit = ReplyLimits::standard(ReplyKind(limited));
        QVERIFY(limit.whole > 0ms);
        limit.whole = 400ms;
        ReplyLimits::set(ReplyKind(limited), limit);
        QCOMPARE(shownOutcome(kind), outcome);
    }

    // A volume transfer that falls silent fails as a cut one does: no file, and the next
    // download starts afresh.
    void silentVolumeTransferFailsAndCanStartAgain() {
        startStub({QStringLiteral("--drip"), QStringLiteral("/files/aws/236.db=600000")});
        signInAtTheStub();
        ReplyLimit limit = ReplyLimits::standard(ReplyKind::VolumeFile);
        QCOMPARE(limit.silence, 60000ms);
        limit.silence = 300ms;
        ReplyLimits::set(ReplyKind::VolumeFile, limit);

        DownloadBloc bloc(Singleton::instance());
        QStringList seen;
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] {
            if (std::holds_alternative<DownloadFailure>(bloc.state()))
                seen << QStringLiteral("failure");
            else if (std::holds_alternative<DownloadSuccess>(bloc.state()))
                seen << QStringLiteral("success");
            else if (std::holds_alternative<DownloadLoadInProgress>(bloc.state()))
                seen << QStringLiteral("in progress");
        });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            bloc.add(DownloadStarted{236});
            QTRY_COMPARE_WITH_TIMEOUT(seen.count(QStringLiteral("failure")), attempt, kWait);
            QVERIFY(!bloc.busy());
            QCOMPARE(volumeEntries(236), QStringList{});
        }
        QCOMPARE(seen.count(QStringLiteral("success")), 0);
        QCOMPARE(seen.count(QStringLiteral("in progress")), 2);
    }

    // With the program's own limit of a minute, a cancellation ends a silent transfer at once.
    void cancelEndsASilentVolumeTransfer() {
        startStub({QStringLiteral("--drip"), QStringLiteral("/files/aws/236.db=600000")});
        signInAtTheStub();
        CancelToken token;
        bool received = false;
        MainRepository repository(Singleton::instance());
        const QString outcome =
            outcomeOf(repository.mediaData(236, token, [&](qint64 bytes, qint64) {
                // The first byte, then silence.
                received = bytes > 0;
                token.cancel();
            }));
        QVERIFY(received);
        QCOMPARE(outcome, QStringLiteral("Request to API server was cancelled"));
        QCOMPARE(volumeEntries(236), QStringList{});
    }

    // A reply that breaks off fails as a lost connection whatever part of it parses; an error
    // page that is not the API's shows its status's own text, never "null".
    void brokenOffAndForeignRepliesShowUsableMessages_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Where the reply breaks off: an object left open.
        const QByteArray part = "{\"success\":true,\"display_message\":\"OK\",\"payl";
        const QMap<QString, QByteArray> cuts{
            {"with its length", head + "Content-Length: 400\r\nConnection: close\r\n\r\n" + part},
            {"in a chunk", head + "Transfer-Encoding: chunked\r\n\r\n190\r\n" + part},
            {"without a length", head + "Connection: close\r\n\r\n" + part},
        };
        const QByteArray page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        const QByteArray errorPage = "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\n"
                                     "Content-Length: " +
                                     QByteArray::number(page.size()) +
                                     "\r\nConnection: close\r\n\r\n" + page;
        const QByteArray bare = "HTTP/1.1 503 \r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        const QByteArray brokenJson = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: "
                                      "application/json\r\nContent-Length: 5\r\n"
                                      "Connection: close\r\n\r\n{oops";
        const QByteArray jsonWithout = "HTTP/1.1 401 Unauthorized\r\nContent-Type: "
                                       "application/json\r\nContent-Length: 13\r\n"
                                       "Connection: close\r\n\r\n{\"error\":\"x\"}";
        for (const QString &kind :
             {QStringLiteral("catalogue"), QStringLiteral("sign-in"),
              QStringLiteral("download addresses"), QStringLiteral("version")}) {
            const bool version = kind == QLatin1String("version");
            const QString lost = version ? QStringLiteral("left: toast.no_internet")
                                         : QStringLiteral("No internet connection");
            for (auto cut = cuts.begin(); cut != cuts.end(); ++cut)
                QTest::addRow("%s cut %s", qPrintable(kind), qPrintable(cut.key()))
                    << kind << cut.value() << lost;
            if (version)
                continue; // a refused version document is shown nowhere
            QTest::addRow("%s error page", qPrintable(kind)) << kind << errorPage << "Bad Gateway";
            QTest::addRow("%s empty, no phrase", qPrintable(kind))
                << kind << bare << "Service Unavailable";
            QTest::addRow("%s broken JSON", qPrintable(kind))
                << kind << brokenJson << "Internal Server Error";
        }
        // The API's own refusal without its field: the catalogue shows the status; an account
        // request keeps the server's code text, "null" for none, for the account screens' table.
        QTest::addRow("catalogue refused without a message")
            << "catalogue" << jsonWithout << "Unauthorized";
        QTest::addRow("sign-in refused without a code") << "sign-in" << jsonWithout << "null";
    }
    void brokenOffAndForeignRepliesShowUsableMessages() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        ScriptedServer server;
        server.setScript({{{0, reply}}, true});
        pointAt(server.url(QStringLiteral("api/")), server.url());
        QCOMPARE(shownOutcome(kind), outcome);
    }
};

DUSAR_TEST_MAIN(TestMisbehavingServer, QCoreApplication)
#include "test_misbehaving_server.moc"
