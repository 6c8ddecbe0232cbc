// Starts the real program on the X display and looks at its window from the outside.
#include "support/child_process.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

namespace {
QString binary() {
    return qEnvironmentVariable("DUSAR_BIN_DIR") + "/dusarkalvora";
}

// The ids of the windows titled exactly title, through xdotool.
QStringList windowsTitled(const QString &title) {
    QProcess search;
    test_process::start(search, "xdotool", {"search", "--name", "^" + title + "$"});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QString windowGeometry(const QString &id) {
    QProcess info;
    test_process::start(info, "xdotool", {"getwindowgeometry", id});
    info.waitForFinished(5000);
    return QString::fromUtf8(info.readAllStandardOutput());
}
} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowAppearsAndASecondStartEndsWithOne();
};

void TestHostWindow::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (scripts/test provides one)");
}

void TestHostWindow::windowAppearsAndASecondStartEndsWithOne() {
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    first.setProcessEnvironment(env);
    test_process::start(first, binary(), {"--argument", "Ўзбек"});
    QVERIFY(first.waitForStarted());

    QStringList windows;
    QDeadlineTimer deadline(20000);
    while (windows.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(200);
        windows = windowsTitled("Dusar kalvora");
    }
    QCOMPARE(windows.size(), 1);
    // Created at 1280 x 720 logical pixels; with no window manager on the test display the
    // maximise request has nothing to act on, so the created size is what shows.
    const QString geometry = windowGeometry(windows.first());
    QVERIFY2(geometry.contains("Geometry: 1280x720"), qPrintable(geometry));

    QProcess second;
    second.setProcessEnvironment(env);
    test_process::start(second, binary(), {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(windowsTitled("Dusar kalvora").size(), 1);

    // The window stays; the first instance is still running.
    QTest::qWait(1000);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(windowsTitled("Dusar kalvora").size(), 1);

    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
    }

    // With the first one gone, a new start runs again.
    QProcess third;
    third.setProcessEnvironment(env);
    test_process::start(third, binary(), {});
    QVERIFY(third.waitForStarted());
    QTest::qWait(1500);
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    if (!third.waitForFinished(10000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

DUSAR_TEST_MAIN(TestHostWindow, QCoreApplication)
#include "test_host_window.moc"
