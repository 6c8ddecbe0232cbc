// A good volume is in place; a transfer from the publisher stand-in that does not bring a whole
// volume database fails and leaves it there, however the server presents the body. The sign-in
// token is in the real secret store (run inside scripts/session).
#include "../network/stub_process.h"
#include "download_test_support.h"
#include "support/stub_sign_in.h"
#include "support/test_env.h"

#include "blocs/download/download_bloc.h"
#include "core/wait_for.h"
#include "data/repositories/network_setup.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/shared_pref.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace download_test;

namespace {
// Checks that a transfer which does not deliver the whole volume cannot replace a good one. One
// source volume is generated for the run and copied into the documents folder before each case. A
// server started with that case's arguments then answers the download of a new DownloadBloc. The
// recorded states must end in failure without any success, and the file in the documents folder
// must still equal the source, with nothing beside it.
constexpr int kWait = 30000;
constexpr std::int64_t kVolume = 236;

// A file that cannot be opened gives the same empty array as an empty file, so two failed reads
// would compare as equal.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString volumeFile() {
    return QDir(documents()).filePath(QString::number(kVolume) + QStringLiteral(".db"));
}
} // namespace

class TestBadTransfers : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;

    // The server is given the folder and not this path, so the number in the file name has to
    // agree with kVolume.
    QString source() const { return _volumes.filePath(QStringLiteral("236.db")); }

    // The stand-in with arguments, the API address pointing at it and the demo account signed in
    // there (in test mode its first token is always "test-token-1").
    void startStub(std::unique_ptr<StubProcess> &stub, const QStringList &arguments) {
        stub = std::make_unique<StubProcess>(QStringList{QStringLiteral("--test-mode"),
                                                         QStringLiteral("--volumes"),
                                                         _volumes.path()} +
                                             arguments);
        // A failed check in this helper returns from the helper only; the calling test goes on,
        // already marked as failed.
        QVERIFY(stub->started());
        // The address is put in the environment first and both sets of options are rebuilt after
        // it, so that requests go to this server.
        qputenv("DUSAR_API_BASE_URL", stub->apiUrl().toUtf8());
        DioOptions::reconfigure();
        DioOptionsV1::reconfigure();
        QCOMPARE(signInDemoAt(stub->apiUrl()), QStringLiteral("test-token-1"));
    }

private Q_SLOTS:
    void initTestCase() {
        NetworkSetup::install();
        QVERIFY(_volumes.isValid());
        QVERIFY(makeVolume(source(), 2, 30));
        dusar::waitFor(SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey),
                                        QStringLiteral("test-token-1")));
    }

    // Runs before each row. QFile::copy refuses to overwrite, so the copy from the row before has
    // to be gone.
    void init() { removeVolumeEntries(kVolume); }

    void cleanupTestCase() {
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
    }

    void badTransferLeavesTheGoodVolumeInPlace_data() {
        QTest::addColumn<QStringList>("stubArguments");
        const QByteArray whole = readAll(source());
        const qint64 size = whole.size();
        // SQLite keeps the page size in bytes 16 and 17, high byte first: 0x10 and 0x00 give 4096.
        // A size of 65536 does not fit in two bytes and is stored as 1. The quint8 casts keep a
        // byte above 127 from turning negative.
        const qint64 stored = (quint8(whole[16]) << 8) | quint8(whole[17]);
        const qint64 page = stored == 1 ? 65536 : stored;
        // With more than 40 pages, the cut at 20 pages used below keeps less than half of the
        // file.
        QVERIFY(size > 40 * page);
        const auto number = [](qint64 value) { return QString::number(value); };
        QTest::newRow("half of the file announced and sent")
            << QStringList{QStringLiteral("--short-length"), number(size / 2)};
        // The announced length matches what is sent and the cut falls between two pages, so
        // neither the byte count nor the page alignment shows that something is missing.
        QTest::newRow("cut at a page's end, announced honestly")
            << QStringList{QStringLiteral("--short-length"), number(20 * page)};
        QTest::newRow("a database without the volume's tables")
            << QStringList{QStringLiteral("--table-less")};
        QTest::newRow("a bare 100-byte header")
            << QStringList{QStringLiteral("--short-length"), QStringLiteral("100")};
        QTest::newRow("no length, ending half-way") << QStringList{
            QStringLiteral("--no-length"), QStringLiteral("--cut-after"), number(size / 2)};
    }

    void badTransferLeavesTheGoodVolumeInPlace() {
        QFETCH(QStringList, stubArguments);
        QVERIFY(QFile::copy(source(), volumeFile()));
        std::unique_ptr<StubProcess> stub;
        startStub(stub, stubArguments);
        DownloadBloc bloc;
        QStringList seen;
        // States are turned into text as they are emitted, so that those in between can be checked
        // as well as the last.
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { seen << describe(bloc.state()); });
        bloc.add(DownloadStarted{kVolume});
        // Waits for either ending, so that a wrong success fails at the next comparison instead of
        // using up the 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() &&
                                     (seen.last() == QLatin1String("DownloadFailure") ||
                                      seen.last().startsWith("DownloadSuccess")),
                                 kWait);
        QCOMPARE(seen.last(), QStringLiteral("DownloadFailure"));
        for (const QString &state : seen)
            QVERIFY2(!state.startsWith(QLatin1String("DownloadSuccess")), qPrintable(state));
        QVERIFY(!bloc.busy());
        QCOMPARE(readAll(volumeFile()), readAll(source()));
        QCOMPARE(volumeEntries(kVolume), QStringList{QStringLiteral("236.db")});
        QCOMPARE(stub->stop(), 0);
    }
};

DUSAR_TEST_MAIN(TestBadTransfers, QCoreApplication)
#include "test_bad_transfers.moc"
