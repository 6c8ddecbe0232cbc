// dusarkalvora-cli catalogue, download, delete and update-check against the publisher stand-in,
// each run as its own process with this test's isolated home (run inside scripts/session).
#include "library_test_support.h"
#include "support/child_process.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/shared_pref.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace library_test;

namespace {
struct Run {
    // Stays -1 when the process did not finish or crashed, a value that none of the tests expects.
    int code = -1;
    QString out;
    QString err;
};

QString volumeFile(std::int64_t id) {
    return documents() + QStringLiteral("/%1.db").arg(id);
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLibraryCli : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;

    Run cli(const QStringList &arguments, const QString &site = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString address = site.isEmpty() ? _stub->siteUrl() : site;
        env.insert("DUSAR_SITE_URL", address);
        env.insert("DUSAR_API_BASE_URL", address + "api/");
        process.setProcessEnvironment(env);
        test_process::start(process, qEnvironmentVariable("DUSAR_BIN_DIR") + "/dusarkalvora-cli",
                            arguments);
        Run run;
        // After two minutes the process is killed and waited for, so it is gone before the
        // QProcess is destroyed. The returned Run still has code -1 and no output.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // An exit code means something only after a normal exit, so a crash is reported as -1.
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // A box that cannot be opened counts as having no entries, so a result of 0 covers both a
    // missing box and an empty one.
    qsizetype boxEntries(const QString &file) {
        QFile box(documents() + "/" + file);
        if (!box.open(QIODevice::ReadOnly))
            return 0;
        TypeRegistry types;
        types.registerAdapter(std::make_shared<HiveHadithAdapter>());
        return qsizetype(BoxFileReader::read(box, &types).entries.size());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_volumes.isValid());
        QVERIFY(makeVolume(_volumes.filePath("236.db"), 2, 30, 1));
        // The 200 given here is the number of entries downloadIndexesAndDeleteRemoves expects in
        // the box after downloading this volume.
        QVERIFY(makeVolume(_volumes.filePath("365.db"), 4, 200, 7));
        QVERIFY(makeVolume(_volumes.filePath("1001.db"), 1, 5, 3));
        _stub =
            std::make_unique<StubProcess>(QStringList{"--test-mode", "--volumes", _volumes.path()});
        QVERIFY(_stub->started());
        // The demo account signed in; the token stored where the reader keeps it.
        HttpClient client;
        RequestOptions form;
        form.contentType = DioOptions::kFormContentType;
        dusar::waitFor(client.post(_stub->apiUrl() + "v2/auth",
                                   {{"username", "demo@kalvora.example"}, {"password", "demo1234"}},
                                   form));
        // The token is saved from this process, and the tool reads it in its own process because
        // both use the same home.
        dusar::waitFor(
            SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey), "test-token-1"));
    }

    void cleanupTestCase() {
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    void catalogueFromServerThenFromCache() {
        // Nothing is expected to listen on this loopback port, so a connection is refused quickly
        // and the tool behaves as if offline.
        const QString offline = QStringLiteral("http://127.0.0.1:9/");
        // This needs an empty cache, so no earlier test may fetch the catalogue. Qt runs the tests
        // in the order they are declared, which makes this one the first.
        Run run = cli({"catalogue"}, offline);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("Something went wrong"), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());

        run = cli({"catalogue"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("236\tСаҳиҳул Сарвона\n365\tСаҳиҳи Толмир\n"
                                         "1001\tЖилд 1001\n# from server\n"));
        run = cli({"catalogue"}, offline);
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.endsWith("# from cache\n"));
        QVERIFY(run.out.startsWith("236\t"));
        // Asking for a refresh while offline is not an error: the tool falls back to the cache,
        // still exits with 0, and says so in the last line.
        run = cli({"catalogue", "--refresh"}, offline);
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.endsWith("# from cache\n"));
        run = cli({"catalogue", "--refresh"});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.endsWith("# from server\n"));
        // Exit code 2 stands for wrong usage, while 1 means that the command was understood but
        // failed.
        QCOMPARE(cli({"catalogue", "--bogus"}).code, 2);
    }

    void downloadIndexesAndDeleteRemoves() {
        Run run = cli({"download", "365"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Progress goes to the error stream, which is why a successful run can have text there.
        QVERIFY(run.err.contains("Yuklanyapti: 0%"));
        QCOMPARE(readAll(volumeFile(365)), readAll(_volumes.filePath("365.db")));
        QCOMPARE(boxEntries("tolmirbox.hive"), 200);

        run = cli({"delete", "365"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(!QFile::exists(volumeFile(365)));
        // QFileInfo reports size 0 for a missing file as well, so this holds whether the box was
        // emptied or removed.
        QCOMPARE(QFileInfo(documents() + "/tolmirbox.hive").size(), 0);

        run = cli({"delete", "365"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("Error deleting file"), qPrintable(run.err));
    }

    void otherVolumeIsNeverIndexed() {
        Run run = cli({"download", "1001"});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(volumeFile(1001)));
        // The earlier test emptied the box of volume 365 by deleting that volume. Entries left
        // there would make this check fail.
        for (const char *box : {"sarvonabox.hive", "tolmirbox.hive", "kamrabodbox.hive"})
            QCOMPARE(boxEntries(box), 0);
        QCOMPARE(cli({"delete", "1001"}).code, 0);
        QVERIFY(!QFile::exists(volumeFile(1001)));
    }

    void failedRedownloadKeepsTheGoodVolume() {
        QCOMPARE(cli({"download", "236"}).code, 0);
        const QByteArray good = readAll(volumeFile(236));
        // Without this check, two unreadable files would compare as equal further down and the
        // test would prove nothing.
        QVERIFY(!good.isEmpty());
        StubProcess broken({"--test-mode", "--volumes", _volumes.path(), "--cut-after", "1000"});
        QVERIFY(broken.started());
        // The broken stand-in knows the token only once the account signs in there.
        HttpClient client;
        RequestOptions form;
        form.contentType = DioOptions::kFormContentType;
        dusar::waitFor(client.post(broken.apiUrl() + "v2/auth",
                                   {{"username", "demo@kalvora.example"}, {"password", "demo1234"}},
                                   form));
        const Run run = cli({"download", "236"}, broken.siteUrl());
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("Download failed"), qPrintable(run.err));
        QCOMPARE(readAll(volumeFile(236)), good);
        QCOMPARE(broken.stop(), 0);
        // Removes the volume again so that the later tests start without it.
        QCOMPARE(cli({"delete", "236"}).code, 0);
    }

    void downloadWithoutAnAccountFails() {
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
        const Run run = cli({"download", "365"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("Unauthorized"), qPrintable(run.err));
        QVERIFY(!QFile::exists(volumeFile(365)));
        // The token is put back so that the commands after this point run with a signed-in account
        // again.
        dusar::waitFor(
            SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey), "test-token-1"));
        QCOMPARE(cli({"download", "x"}).code, 2);
        QCOMPARE(cli({"delete"}).code, 2);
    }

    void updateCheck_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::newRow("newer") << QStringList{"--installed", "2.0.0", "--published", "2.0.1"} << 0
                               << "update\n";
        QTest::newRow("same") << QStringList{"--installed", "2.0.0", "--published", "2.0.0"} << 0
                              << "no update\n";
        // Compared as text, "10.0.0" would sort before "2.0.0" and no update would be reported.
        // The parts have to be compared as numbers.
        QTest::newRow("numbers") << QStringList{"--installed", "2.0.0", "--published", "10.0.0"}
                                 << 0 << "update\n";
        // A published version with two parts is an error with exit code 1. It is not filled up to
        // 2.0.0, which would give "no update".
        QTest::newRow("fewer parts")
            << QStringList{"--installed", "2.0.0", "--published", "2.0"} << 1 << "";
        QTest::newRow("malformed")
            << QStringList{"--installed", "2.0.0", "--published", "2.x"} << 1 << "";
        // The two options belong together. With one of them the command is wrong usage, and with
        // neither it asks the site, as in the last row.
        QTest::newRow("one option only") << QStringList{"--installed", "2.0.0"} << 2 << "";
        QTest::newRow("the site's document (2.0.0 against 2.0.0)")
            << QStringList{} << 0 << "no update\n";
    }

    void updateCheck() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        const Run run = cli(QStringList{"update-check"} + arguments);
        QCOMPARE(run.code, code);
        QCOMPARE(run.out, out);
    }

    void updateCheckAgainstANewerSite() {
        StubProcess newer({"--published-version", "2.1.0"});
        QVERIFY(newer.started());
        Run run = cli({"update-check"}, newer.siteUrl());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringLiteral("update\n"));
        QCOMPARE(newer.stop(), 0);
        // An unreachable site must give an error with a message, so that it cannot be mistaken for
        // "no update".
        run = cli({"update-check"}, QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(run.code, 1);
        QVERIFY(!run.err.isEmpty());
    }
};

DUSAR_TEST_MAIN(TestLibraryCli, QCoreApplication)
#include "test_library_cli.moc"
