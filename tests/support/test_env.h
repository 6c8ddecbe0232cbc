#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

// Points HOME and the XDG folders at a fresh temporary folder, so that a test never touches the
// user's real settings, documents or secrets. Must run before the application object exists.
class TestEnvironment {
public:
    TestEnvironment() {
        const QString root = _dir.path();
        set("HOME", root + "/home");
        set("XDG_CONFIG_HOME", root + "/config");
        set("XDG_DATA_HOME", root + "/data");
        set("XDG_CACHE_HOME", root + "/cache");
        set("XDG_STATE_HOME", root + "/state");
        set("XDG_RUNTIME_DIR", root + "/runtime");
        QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        // A test that reaches the publisher without naming a server of its own meets a closed
        // loopback port, never the network.
        for (const char *address : {"DUSAR_API_BASE_URL", "DUSAR_SITE_URL"})
            if (qEnvironmentVariableIsEmpty(address))
                qputenv(address, "http://127.0.0.1:9/");
        qputenv("DUSAR_SECRET_SERVICE", "dusarkalvora-test-" +
                                            QByteArray::number(qint64(getpid())) + "-" +
                                            QDir(root).dirName().toUtf8());
    }
    QString root() const { return _dir.path(); }
    QString home() const { return _dir.path() + "/home"; }

private:
    static void set(const char *name, const QString &path) {
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    QTemporaryDir _dir;
};

// QTEST_MAIN with an isolated environment; AppClass is QCoreApplication, QGuiApplication or
// QApplication.
#define DUSAR_TEST_MAIN(TestObject, AppClass)                                                      \
    int main(int argc, char **argv) {                                                              \
        TestEnvironment environment;                                                               \
        AppClass app(argc, argv);                                                                  \
        QCoreApplication::setOrganizationName("VorunNashr");                                       \
        QCoreApplication::setApplicationName("dusarkalvora");                                      \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        /* The event loop quits as the program's does: work still in flight (a request, a */       \
        /* secret-store read) is ended and finishes, so its coroutine frames are freed before */   \
        /* leak detection. */                                                                      \
        QTimer::singleShot(0, &app, &QCoreApplication::quit);                                      \
        app.exec();                                                                                \
        QTest::qWait(100);                                                                         \
        return result;                                                                             \
    }
