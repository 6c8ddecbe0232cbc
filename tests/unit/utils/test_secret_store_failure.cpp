#include "support/test_env.h"

#include "core/wait_for.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"
#include "utils/settings/shared_pref.h"

#include <QTest>

// The system has no usable secret store (here: the session bus it would be reached through does
// not exist). Reading the token must count as no token, and removing it must not stop whoever
// removes several settings in a row.
class TestSecretStoreFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSecretStoreReallyFails();
    void unreadableTokenReadsAsNone();
    void failedTokenRemovalIsReportedNotThrown();
};

void TestSecretStoreFailure::theSecretStoreReallyFails() {
    QVERIFY_THROWS_EXCEPTION(SecretStore::Error, dusar::waitFor(SecretStore::read("token")));
}

void TestSecretStoreFailure::unreadableTokenReadsAsNone() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sign-in token could not be read"));
    QCOMPARE(dusar::waitFor(SharedPref::readText("token")), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sign-in token could not be read"));
    QCOMPARE(dusar::waitFor(SharedPref::read("token")), std::nullopt);
}

void TestSecretStoreFailure::failedTokenRemovalIsReportedNotThrown() {
    PreferencesStore::instance().setString("username", "\"reader\"");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sign-in token could not be removed"));
    QCOMPARE(dusar::waitFor(SharedPref::remove("token")), false);
    // The next steps of a sign-out still run.
    QCOMPARE(dusar::waitFor(SharedPref::remove("username")), true);
    QVERIFY(!PreferencesStore::instance().contains("username"));
}

int main(int argc, char **argv) {
    TestEnvironment environment;
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName("unix:path=" + environment.root() + "/no-such-bus"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VorunNashr");
    QCoreApplication::setApplicationName("dusarkalvora");
    TestSecretStoreFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_secret_store_failure.moc"
