// Without a usable secret store (no session bus here) the sign-in token is held in memory only:
// it reads back, never reaches the preferences file, and the reader is told once.
#include "support/test_env.h"

#include "core/wait_for.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"
#include "utils/settings/shared_pref.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class TestSecretStoreFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tokenIsHeldInMemoryOnly() {
        QSignalSpy told(&SecretStore::notices(), &SecretStoreNotices::heldInMemoryOnly);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("secret store unavailable, keeping the secret.*"));
        dusar::waitFor(SharedPref::save("token", QStringLiteral("tok-memory-only")));
        QVERIFY(SecretStore::heldInMemory("token"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok-memory-only");
        QVERIFY(!PreferencesStore::instance().contains("token"));
        PreferencesStore::instance().flush();
        QFile file(PreferencesStore::instance().filePath());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("tok-memory-only"));

        // Told once: a second write and the notice taken twice.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("secret store unavailable, keeping the secret.*"));
        dusar::waitFor(SharedPref::save("token", QStringLiteral("tok-2")));
        QCOMPARE(told.size(), 1);
        QVERIFY(SecretStore::takeInMemoryNotice());
        QVERIFY(!SecretStore::takeInMemoryNotice());
        QCOMPARE(dusar::waitFor(SharedPref::readText("token")), "tok-2");

        // Sign-out removes it without a store to ask.
        dusar::waitFor(SharedPref::remove("token"));
        QVERIFY(!SecretStore::heldInMemory("token"));
    }
};

int main(int argc, char **argv) {
    TestEnvironment environment;
    // No session bus: the Secret Service cannot be reached.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + environment.root().toUtf8() + "/no-bus");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VorunNashr");
    QCoreApplication::setApplicationName("dusarkalvora");
    TestSecretStoreFallback test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_secret_store_fallback.moc"
