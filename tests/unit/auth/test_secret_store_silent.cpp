// A secret service that is there but never answers (on a session bus of this test's own): the
// first token read gives up at the answer limit, the store then counts as missing for the run,
// later reads and writes do not wait for it, the reader is told once, and the token reaches no
// log.
#include "support/child_process.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"
#include "utils/settings/shared_pref.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

namespace {
QStringList &logged() {
    static QStringList lines;
    return lines;
}
QtMessageHandler g_previous = nullptr;
void keep(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    logged().append(message);
    if (g_previous)
        g_previous(type, context, message);
}

const QString kToken = QStringLiteral("tok-never-in-a-log-5f1c");
} // namespace

class TestSecretStoreSilent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void silentStoreCountsAsMissingAfterTheFirstRead();

private:
    QProcess _bus;
    QProcess _service;
};

void TestSecretStoreSilent::initTestCase() {
    // A bus of the test's own, so that the service's name is free for the silent one.
    _bus.setProcessChannelMode(QProcess::SeparateChannels);
    test_process::start(_bus, "dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY2(_bus.waitForStarted(), qPrintable(_bus.errorString()));
    QTRY_VERIFY(_bus.canReadLine() || _bus.state() != QProcess::Running);
    const QByteArray address = _bus.readLine().trimmed();
    QVERIFY2(!address.isEmpty(), _bus.readAllStandardError().constData());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
    _service.setProcessEnvironment(environment);
    test_process::start(_service,
                        QCoreApplication::applicationDirPath() + "/silent_secret_service");
    QVERIFY2(_service.waitForStarted(), qPrintable(_service.errorString()));
    QTRY_VERIFY(_service.canReadLine() || _service.state() != QProcess::Running);
    QCOMPARE(_service.readLine().trimmed(), QByteArray("ready"));
    g_previous = qInstallMessageHandler(keep);
}

void TestSecretStoreSilent::cleanupTestCase() {
    qInstallMessageHandler(g_previous);
    // The service goes (the bus fails the call it held); the bus stays until the test ends, as
    // the connection to it ends the process when it closes.
    _service.terminate();
    _service.waitForFinished();
}

void TestSecretStoreSilent::silentStoreCountsAsMissingAfterTheFirstRead() {
    SecretStore::setAnswerLimit(std::chrono::milliseconds(200));
    QSignalSpy silent(&SecretStore::notices(), &SecretStoreNotices::notAnswering);

    // The first read is sent to the service, which takes it and never answers.
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
    QVERIFY2(_service.canReadLine() || _service.waitForReadyRead(),
             "the silent service was never called");
    QVERIFY(_service.readLine().startsWith("call "));
    QCOMPARE(silent.size(), 1);
    QVERIFY(SecretStore::notAnswering());

    // Later reads do not wait: their answer is there before the event loop turns.
    auto read = SharedPref::readText("token");
    QVERIFY(read.isReady());
    QCOMPARE(dusar::waitFor(std::move(read)), QString());

    // Signing in keeps the token for the run, at once, without asking the service.
    auto save = SharedPref::save("token", kToken);
    QVERIFY(save.isReady());
    QVERIFY(SecretStore::heldInMemory("token"));
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), kToken);
    // The reader is told once.
    QVERIFY(SecretStore::takeInMemoryNotice());
    QVERIFY(!SecretStore::takeInMemoryNotice());
    QCOMPARE(silent.size(), 1);

    // Signing out forgets it, again without waiting.
    auto removal = SharedPref::remove("token");
    QVERIFY(removal.isReady());
    QVERIFY(dusar::waitFor(std::move(removal)));
    QVERIFY(!SecretStore::heldInMemory("token"));

    // The service was asked once only, and said so once in the log; the token is in no log
    // line and not in the settings file.
    QCoreApplication::processEvents();
    QVERIFY(!_service.canReadLine());
    QCOMPARE(logged().filter("no answer within").size(), 1);
    for (const QString &line : logged())
        QVERIFY2(!line.contains(kToken), qPrintable(line));
    QVERIFY(PreferencesStore::instance().flush());
    QFile settings(PreferencesStore::instance().filePath());
    if (settings.open(QIODevice::ReadOnly))
        QVERIFY(!settings.readAll().contains(kToken.toUtf8()));
}

DUSAR_TEST_MAIN(TestSecretStoreSilent, QCoreApplication)
#include "test_secret_store_silent.moc"
