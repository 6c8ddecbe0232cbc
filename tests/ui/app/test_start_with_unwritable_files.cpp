// Files the reader does not need to start (the bookmark database, the catalogue cache, the
// settings file) that cannot be made or written never stop the start: the program reaches its
// home screen, names each such file once in the debug log and tells the reader once.
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "core/wait_for.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/platform_folders.h"
#include "startup.h"
#include "ui/widgets/snack_bar.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// Only the beginning of the notice, matched with startsWith, so the text after it may vary.
const QString kNotice = QStringLiteral("Ba\u02BCzi fayllarni yozib bo\u02BBlmadi");
} // namespace

// Covers the same promise from two sides: the first test runs the real program as a child process
// and reads its error output, the second runs the start in this process, where the snack bar can
// be inspected.
class TestStartWithUnwritableFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programStartsAndReportsEachFileOnce_data();
    void programStartsAndReportsEachFileOnce();
    void readerIsToldOnceOverTheHomeScreen();
};

// Each row names a way of blocking files and the files that must then be reported. A folder in
// place of one database blocks that file alone; a read-only parent blocks all three.
void TestStartWithUnwritableFiles::programStartsAndReportsEachFileOnce_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("a folder named like the bookmark database")
        << "folder" << QStringList{"bookmark_v1.db"};
    QTest::newRow("a read-only application-support folder")
        << "read-only"
        << QStringList{"bookmark_v1.db", "app_database.db", "shared_preferences.ini"};
}

void TestStartWithUnwritableFiles::programStartsAndReportsEachFileOnce() {
    QFETCH(QString, setUp);
    QFETCH(QStringList, reported);
    QTemporaryDir home;
    // Has to be the folder the child derives from XDG_DATA_HOME, set below to "data" under the
    // same temporary directory. Otherwise the obstacle would sit where the program never looks.
    const QString support = home.filePath("data/VorunNashr/dusarkalvora");
    QVERIFY(QDir().mkpath(support));
    QVERIFY(QDir().mkpath(home.filePath("home")));
    // A directory at the database's path cannot be opened as a file, while its neighbours stay
    // writable. The other case keeps read and execute permission, so the folder can be entered but
    // nothing can be created in it.
    if (setUp == "folder")
        QVERIFY(QDir().mkpath(support + "/bookmark_v1.db"));
    else
        QVERIFY(QFile::setPermissions(support, QFile::ReadOwner | QFile::ExeOwner));

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders all point into the temporary directory, which keeps the child away
    // from the settings and data of whoever runs the test.
    env.insert("HOME", home.filePath("home"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The program quits once its home screen has painted.
    env.insert("DUSAR_STARTUP_PROBE", "1");
    reader.setProcessEnvironment(env);
    const QString program = qEnvironmentVariable("DUSAR_BIN_DIR") + "/dusarkalvora";
    if (::geteuid() == 0) {
        // Permission bits bind the super-user only without the capabilities that override them.
        test_process::start(reader, "setpriv",
                            {"--inh-caps=-dac_override,-dac_read_search",
                             "--bounding-set=-dac_override,-dac_read_search", program});
    } else {
        test_process::start(reader, program);
    }
    QVERIFY2(reader.waitForStarted(), qPrintable(reader.errorString()));
    // Until it ends, or says its start failed (it then stays open on the failure).
    reader.setReadChannel(QProcess::StandardError);
    QString errors;
    // Output is accumulated before it is searched, so a phrase split across two reads is still
    // found. The wait has no time limit and returns when output arrives or the process ends.
    while (reader.state() == QProcess::Running && !errors.contains("start-up failed")) {
        reader.waitForReadyRead(-1);
        errors += QString::fromLocal8Bit(reader.readAllStandardError());
    }
    if (reader.state() == QProcess::Running)
        reader.kill();
    // Output can still arrive between the last read in the loop and the end of the process, so the
    // rest is collected after it.
    reader.waitForFinished(-1);
    errors += QString::fromLocal8Bit(reader.readAllStandardError());
    // Comes before the checks because a failing one returns from the function at once, and the
    // temporary directory could not be emptied while this folder is read-only.
    QFile::setPermissions(support, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QVERIFY2(reader.exitCode() == 0, qPrintable(errors));
    QVERIFY2(errors.contains("startup-probe: home-painted"), qPrintable(errors));
    QVERIFY2(!errors.contains("start-up failed"), qPrintable(errors));
    // Each file that could not be had is named once.
    for (const QString &name : reported) {
        const QRegularExpression line(QRegularExpression::escape(support + "/" + name) +
                                      " could not be written");
        QVERIFY2(errors.count(line) == 1, qPrintable(name + ":\n" + errors));
    }
    // The loop above finds the expected files; this total rules out reports about others. The
    // folder row allows one report, the read-only row three.
    QCOMPARE(errors.count(QRegularExpression("could not be written \\(")), reported.size());
}

void TestStartWithUnwritableFiles::readerIsToldOnceOverTheHomeScreen() {
    // Must exist before Startup::run, which is when the database would be opened.
    QVERIFY(
        QDir().mkpath(dusar::engine::PlatformFolders::applicationSupport() + "/bookmark_v1.db"));
    dusar::engine::Engine engine(dusar::engine::ProjectLayout{});
    auto *view = new dusar::engine::EngineView;
    engine.setView(view);
    view->resize(1440, 900);
    view->show();
    // Qt Test also fails the test if this message never comes, so the line checks the log as well
    // as silencing it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bookmark_v1.db could not be written"));
    dusar::waitFor(Startup::run());

    auto *navigator = navigationService().navigationKey.data();
    QVERIFY(navigator);
    QTRY_COMPARE(navigator->topName(), QString("/home"));
    // Reaching the home page does not mean the notice is up yet, so the pointer is awaited before
    // its text is read.
    QTRY_VERIFY(SnackBar::current());
    QVERIFY2(SnackBar::current()->text().startsWith(kNotice),
             qPrintable(SnackBar::current()->text()));
    UiFixture::screenshot(view, "start-unwritable-notice");
    // The view goes while the engine, a local of this function, still exists.
    delete view;
}

DUSAR_TEST_MAIN(TestStartWithUnwritableFiles, QApplication)
#include "test_start_with_unwritable_files.moc"
