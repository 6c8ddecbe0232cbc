// The Windows host program, run under Wine on a private X server against the stand-in engine
// (tests/windows/stand_in). The stand-in and a stand-in dwmapi.dll record what the host asks of
// them in stand-in.log; these tests check the host's behaviour from those records.
#include "support/child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// An unset variable comes back as an empty string, so a missing setting is not reported here but
// shows up later, when a copy or a start that needs it fails.
QString fromEnvironment(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// One record of the log, split by readLog at its first space: "123 offered font-change" has the
// pid "123" and the text "offered font-change".
struct LogLine {
    QString pid;
    QString text;
};

// What one run of the host left behind. exitCode stays -1 when the host had to be killed, so a
// comparison with 0 or with 1 fails as well. output holds standard output and standard error
// together, because startWine merges the channels.
struct Run {
    int exitCode = -1;
    QList<LogLine> log;
    QByteArray output;

    QStringList texts() const {
        QStringList all;
        for (const LogLine &line : log)
            all << line.text;
        return all;
    }
    // The position of the first line at or after from that starts with prefix, or -1.
    int find(const QString &prefix, int from = 0) const {
        // The search includes the line at from itself; a caller that wants the next match after a
        // hit has to pass the hit plus one.
        for (int i = from; i < log.size(); ++i)
            if (log[i].text.startsWith(prefix))
                return i;
        return -1;
    }
    // Keeps log order and repeated lines. Comparing the result with a list of one element
    // therefore also proves that the record was written exactly once.
    QStringList startingWith(const QString &prefix) const {
        QStringList found;
        for (const LogLine &line : log)
            if (line.text.startsWith(prefix))
                found << line.text;
        return found;
    }
};

const QString kPersonalize =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kDesktop = QStringLiteral("HKCU\\Control Panel\\Desktop");

} // namespace

// All tests share one X server, one Wine prefix and one program folder with a single log file, so
// the runs follow one another and the log is removed before a new run. A test that changes the
// registry has to put the starting values back, 96 and 1, because the later tests count on them.
class TestWindowsHost : public QObject {
    Q_OBJECT

public:
    // The teardown may run twice, from cleanupTestCase and from here; stopEverything skips what
    // has already been stopped. In the destructor body the members still exist, so the Wine server
    // can be ended before its prefix in _dir is deleted.
    ~TestWindowsHost() override { stopEverything(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { stopEverything(); }

    void startsInOrderAndShowsItselfWithTheFirstFrame();
    void windowIsCreatedScaledForTheMonitor_data();
    void windowIsCreatedScaledForTheMonitor();
    void titleBarFollowsTheAppMode_data();
    void titleBarFollowsTheAppMode();
    void argumentsReachTheEngineAsUtf8();
    void dpiChangeMovesToTheSuggestedRectangle_data();
    void dpiChangeMovesToTheSuggestedRectangle();
    void secondStartEndsWithOneWhileTheFirstRuns();
    void engineFailureEndsWithOne_data();
    void engineFailureEndsWithOne();

private:
    QProcessEnvironment environment(const QString &standIn = {}) const;
    void startWine(QProcess &process, const QStringList &arguments, const QString &standIn = {});
    bool runTool(const QStringList &arguments, int timeoutMs = 60000);
    void setRegistry(const QString &key, const QString &value, std::optional<int> data);
    Run runHost(const QStringList &arguments, const QString &standIn);
    QList<LogLine> readLog() const;
    void stopEverything();

    // Holds the prefix, the home folder and the program folder. It is declared before _xvfb and so
    // destroyed after it.
    QTemporaryDir _dir;
    QString _app;
    QString _display;
    QProcess _xvfb;
    bool _wineStarted = false;
};

// Built anew for each process, since _display is empty until the X server has told its number and
// standIn differs from run to run.
QProcessEnvironment TestWindowsHost::environment(const QString &standIn) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", _dir.filePath("prefix"));
    // Turns Wine's debug channels off, so that they do not mix with the merged output that failing
    // tests print.
    env.insert("WINEDEBUG", "-all");
    // The recording dwmapi.dll beside the program; no Mono or Gecko installers at start-up and
    // no desktop menu entries for the prefix.
    env.insert("WINEDLLOVERRIDES", "dwmapi=n;mscoree=;mshtml=;winemenubuilder.exe=d");
    // Wine writes nothing outside the test's folder.
    env.insert("HOME", _dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", _dir.filePath("home/.config"));
    env.insert("XDG_DATA_HOME", _dir.filePath("home/.local/share"));
    env.insert("XDG_CACHE_HOME", _dir.filePath("home/.cache"));
    env.insert("DISPLAY", _display);
    env.insert("LANG", "C.UTF-8");
    env.insert("LC_ALL", "C.UTF-8");
    // Wine's processes would otherwise inherit the sanitizer options meant for the test program.
    env.remove("ASAN_OPTIONS");
    env.remove("UBSAN_OPTIONS");
    // An empty script removes the variable instead of leaving it, so a value inherited from the
    // caller's shell cannot steer the tools or the host.
    if (standIn.isEmpty())
        env.remove("DUSAR_STAND_IN");
    else
        env.insert("DUSAR_STAND_IN", standIn);
    return env;
}

// Only starts the process; the caller waits for it and ends it. The environment, channel mode and
// working directory have to be set first, as QProcess applies them at the start.
void TestWindowsHost::startWine(QProcess &process, const QStringList &arguments,
                                const QString &standIn) {
    process.setProcessEnvironment(environment(standIn));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(_app);
    test_process::start(process, fromEnvironment("DUSAR_WINE"), arguments);
}

// Runs a Windows command to its end and returns true only for a normal exit with code 0. After a
// timeout it kills the process and waits again, so that the QProcess is not destroyed while its
// process is still running.
bool TestWindowsHost::runTool(const QStringList &arguments, int timeoutMs) {
    QProcess process;
    startWine(process, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning() << "timed out:" << arguments;
        return false;
    }
    if (process.exitCode() != 0)
        qWarning().noquote() << arguments.join(' ') << "->" << process.exitCode()
                             << process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes a DWORD value, or deletes the value when data is empty. The /f option keeps reg from
// asking for confirmation, which nobody could answer here.
void TestWindowsHost::setRegistry(const QString &key, const QString &value,
                                  std::optional<int> data) {
    if (data)
        QVERIFY(runTool({"reg", "add", key, "/v", value, "/t", "REG_DWORD", "/d",
                         QString::number(*data), "/f"}));
    else
        runTool({"reg", "delete", key, "/v", value, "/f"}); // fails when already absent
}

// The order of the steps matters: the X server comes before anything of Wine, because
// environment() passes its display on; the persistent server comes before wineboot; and the
// registry can be written only once the prefix exists.
void TestWindowsHost::initTestCase() {
    QVERIFY(_dir.isValid());
    const QDir bin(fromEnvironment("DUSAR_WINDOWS_BIN_DIR"));
    const QDir standIns(fromEnvironment("DUSAR_WINDOWS_STAND_INS_DIR"));
    _app = _dir.filePath("app");
    QVERIFY(QDir().mkpath(_app));
    QVERIFY(QDir().mkpath(_dir.filePath("home")));
    for (const QString &file : {bin.filePath("windows_dusarkalvora.exe"),
                                bin.filePath("dusar_engine.dll"), standIns.filePath("dwmapi.dll")})
        QVERIFY2(QFile::copy(file, QDir(_app).filePath(QFileInfo(file).fileName())),
                 qPrintable(file));

    // A private X server; it tells its display number on standard output.
    test_process::start(_xvfb, fromEnvironment("DUSAR_XVFB"),
                        {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    QVERIFY(_xvfb.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // The number arrives some time after the start. Waiting for a whole line, in slices of at most
    // a second and for about 30 seconds in all, avoids taking half a number; "99" and a line end
    // give the display ":99". If nothing came, readLine returns an empty array and the check below
    // fails.
    while (!_xvfb.canReadLine() && waited.elapsed() < 30000)
        _xvfb.waitForReadyRead(1000);
    const QByteArray number = _xvfb.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    _display = ":" + QString::fromLatin1(number);

    // A fresh prefix, with a server that stays up between the runs.
    _wineStarted = true;
    QProcess server;
    server.setProcessEnvironment(environment());
    test_process::start(server, fromEnvironment("DUSAR_WINESERVER"), {"-p"});
    QVERIFY(server.waitForFinished(30000));
    // Creating the prefix gets ten minutes, ten times the default limit of runTool.
    QVERIFY(runTool({"wineboot", "-i"}, 600000));
    // The starting state for every test: 96 dpi and the light app mode.
    setRegistry(kDesktop, "LogPixels", 96);
    setRegistry(kPersonalize, "AppsUseLightTheme", 1);
}

// Wine goes first, since its programs use the display of the X server. Clearing the flag at once
// makes a second call skip this part.
void TestWindowsHost::stopEverything() {
    if (_wineStarted) {
        _wineStarted = false;
        // Every process of the prefix ends with its server.
        for (const char *option : {"-k", "-w"}) {
            // The first round tells the server to end and the second waits until it has gone; only
            // then are the files of the prefix no longer in use.
            QProcess server;
            server.setProcessEnvironment(environment());
            test_process::start(server, fromEnvironment("DUSAR_WINESERVER"), {option});
            if (!server.waitForFinished(60000)) {
                server.kill();
                server.waitForFinished();
            }
        }
    }
    if (_xvfb.state() != QProcess::NotRunning) {
        _xvfb.terminate();
        if (!_xvfb.waitForFinished(10000)) {
            _xvfb.kill();
            _xvfb.waitForFinished();
        }
    }
}

// Opens the file anew on each call, so it can also be polled while a host is running. A log that
// does not exist yet gives an empty list.
QList<LogLine> TestWindowsHost::readLog() const {
    QFile file(QDir(_app).filePath("stand-in.log"));
    QList<LogLine> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        // Only the first space separates, so the text keeps its own spaces. A line without a space
        // lands whole in both fields.
        const qsizetype space = line.indexOf(' ');
        lines.append({line.left(space), line.mid(space + 1)});
    }
    return lines;
}

Run TestWindowsHost::runHost(const QStringList &arguments, const QString &standIn) {
    QFile::remove(QDir(_app).filePath("stand-in.log"));
    QProcess host;
    startWine(host, QStringList{QDir(_app).filePath("windows_dusarkalvora.exe")} + arguments,
              standIn);
    Run run;
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
        qWarning() << "the host did not end";
    } else {
        run.exitCode = host.exitCode();
    }
    run.output = host.readAll();
    run.log = readLog();
    return run;
}

void TestWindowsHost::startsInOrderAndShowsItselfWithTheFirstFrame() {
    const Run run = runHost({}, "version;font-change;handled-message;close");
    QCOMPARE(run.exitCode, 0);

    // The engine is created with the installation's layout, the packages are registered in
    // order, the view is placed, and the window appears with the first frame, maximised.
    const QStringList order{
        "layout assets data/dusar_assets icu data/icudtl.dat app data/app.so",
        "create-view ",
        "register screen-info screen_retriever",
        "register sqlite sqlite3_library",
        "register link-opener url_launcher",
        "register window-manager window_manager",
        "next-frame-callback",
        "force-redraw",
        "frame",
        "before-show title Dusar kalvora ",
        "shown visible 1 maximised 1 content-parent 1",
        "shutdown",
    };
    // Each search begins at the line found for the step before, so other records may lie between
    // two steps but none may come earlier than its predecessor. A step that is not found leaves
    // the test at once, so -1 is never used as a start.
    int at = 0;
    for (const QString &step : order) {
        at = run.find(step, at);
        QVERIFY2(at >= 0,
                 qPrintable("missing or out of order: " + step + "\n" + run.texts().join('\n')));
    }
    // The loop above proves only that the four registrations are there; the count rules out a
    // fifth.
    QCOMPARE(run.startingWith("register ").size(), 4);
    QVERIFY(run.find("before-show title Dusar kalvora ") >= 0);
    // first() needs a non-empty list, which the check before it ensures. The window must still be
    // hidden at this point, as the counterpart to "shown visible 1".
    QVERIFY(run.startingWith("before-show").first().endsWith(" visible 0"));

    // The version block and the icon.
    QCOMPARE(run.startingWith("version "),
             (QStringList{
                 "version fixed 2.0.0 product 2.0.0", "version translation 1033 1252",
                 "version CompanyName VorunNashr", "version FileDescription windows_dusarkalvora",
                 "version FileVersion 2.0.0", "version InternalName windows_dusarkalvora",
                 "version OriginalFilename windows_dusarkalvora.exe",
                 "version ProductName windows_dusarkalvora", "version ProductVersion 2.0.0"}));
    QCOMPARE(run.startingWith("icon "), QStringList{"icon 101 1 class-icon 1"});

    // Messages are offered to the engine first; a font change reloads the fonts; a message
    // the engine handles returns its result.
    const int offered = run.find("offered font-change");
    QVERIFY(offered >= 0);
    // The reload has to be the very next record after the offer, not merely a later one.
    QCOMPARE(run.find("reload-fonts"), offered + 1);
    QCOMPARE(run.startingWith("handled-result"), QStringList{"handled-result 4242"});
    // Started without a console or debugger, the output streams are left alone.
    QCOMPARE(run.find("resync-output-streams"), -1);
}

// At 96 dpi the window starts at 10,10 and measures 1280 by 720. At 144 dpi everything grows by
// 144 / 96 = 1.5: the origin becomes 15,15 and the size 1920 by 1080, which puts the right edge at
// 1935 and the bottom at 1095.
void TestWindowsHost::windowIsCreatedScaledForTheMonitor_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("rect");
    QTest::newRow("100 %") << 96 << "10,10,1290,730";
    QTest::newRow("150 %") << 144 << "15,15,1935,1095";
}

void TestWindowsHost::windowIsCreatedScaledForTheMonitor() {
    QFETCH(int, dpi);
    QFETCH(QString, rect);
    setRegistry(kDesktop, "LogPixels", dpi);
    const Run run = runHost({}, "close");
    // Put back before the first comparison, because a failing QCOMPARE returns from the test and
    // would leave the changed scaling to the next ones.
    setRegistry(kDesktop, "LogPixels", 96);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.startingWith("dpi-for-monitor"),
             QStringList{"dpi-for-monitor " + QString::number(dpi)});
    QCOMPARE(run.startingWith("before-show"),
             QStringList{"before-show title Dusar kalvora rect " + rect + " visible 0"});
    // The view gets the client area: inside the window, less its frame and caption.
    const QStringList size = run.startingWith("create-view ").value(0).mid(12).split('x');
    // The prefix "create-view " is 12 characters long, so what remains is width, x and height.
    // Without such a record value(0) is empty and splits into a single part, and this check stops
    // the test before size[1] is read.
    QCOMPARE(size.size(), 2);
    const QStringList corners = rect.split(',');
    // The corners are left, top, right and bottom. For "10,10,1290,730" the window is 1280 by 720,
    // so the view must be wider than 1152 but under 1280, and higher than 576 but under 720; the
    // height has more room because the caption comes off it.
    const int width = corners[2].toInt() - corners[0].toInt();
    const int height = corners[3].toInt() - corners[1].toInt();
    QVERIFY2(size[0].toInt() > width * 9 / 10 && size[0].toInt() < width, qPrintable(size[0]));
    QVERIFY2(size[1].toInt() > height * 8 / 10 && size[1].toInt() < height, qPrintable(size[1]));
}

// The registry value and the recorded attribute run opposite ways: AppsUseLightTheme 1 goes with
// an attribute of 0, and 0 goes with 1.
void TestWindowsHost::titleBarFollowsTheAppMode_data() {
    QTest::addColumn<int>("initial"); // -1: no value
    QTest::addColumn<int>("switchTo");
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QString>("afterSwitch");
    const QString dark = "dwm-attribute 20 1 window Dusar kalvora";
    const QString light = "dwm-attribute 20 0 window Dusar kalvora";
    QTest::newRow("light, then dark") << 1 << 0 << QStringList{light} << dark;
    QTest::newRow("dark, then light") << 0 << 1 << QStringList{dark} << light;
    // Without a registry value the host sets no attribute at the start, yet it still follows a
    // value that appears later.
    QTest::newRow("no value, then dark") << -1 << 0 << QStringList{} << dark;
}

void TestWindowsHost::titleBarFollowsTheAppMode() {
    QFETCH(int, initial);
    QFETCH(int, switchTo);
    QFETCH(QStringList, atStart);
    QFETCH(QString, afterSwitch);
    setRegistry(kPersonalize, "AppsUseLightTheme",
                initial < 0 ? std::nullopt : std::optional<int>(initial));
    const Run run = runHost({}, "theme:" + QString::number(switchTo) + ";close");
    setRegistry(kPersonalize, "AppsUseLightTheme", 1);
    QCOMPARE(run.exitCode, 0);

    // Divides the log at the switch. Attributes recorded before it come from the start; right
    // after it the message must be offered to the engine, and then the title bar changes.
    const int switched = run.find("theme-set ");
    QVERIFY(switched > 0);
    QStringList before;
    for (int i = 0; i < switched; ++i)
        if (run.log[i].text.startsWith("dwm-attribute"))
            before << run.log[i].text;
    QCOMPARE(before, atStart);
    // value() gives an empty record past the end, so a log that stops early fails the comparison
    // instead of being read out of range.
    QCOMPARE(run.log.value(switched + 1).text, QString("offered colourisation-change"));
    QCOMPARE(run.log.value(switched + 2).text, afterSwitch);
}

// Covers several scripts, an accent, spaces with quotes, a character that takes two units in
// UTF-16, and a plain option. The lists are compared whole, so the number and order of the
// arguments must survive too.
void TestWindowsHost::argumentsReachTheEngineAsUtf8() {
    const QStringList arguments{QString::fromUtf8("Ўзбек тили"), QString::fromUtf8("حديث"),
                                QString::fromUtf8("naïve"),      "with \"quotes\"",
                                QString::fromUtf8("😀"),          "--plain"};
    const Run run = runHost(arguments, "close");
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (const QString &argument : arguments)
        expected << "argument " + argument;
    QCOMPARE(run.startingWith("argument "), expected);
}

void TestWindowsHost::dpiChangeMovesToTheSuggestedRectangle_data() {
    QTest::addColumn<QString>("rect");
    QTest::newRow("smaller") << "100,120,1100,920";
    QTest::newRow("larger, elsewhere") << "200,50,1640,1000";
}

// The rectangle goes into the script and must come back unchanged, which shows that the host takes
// over the suggested position and size instead of scaling its own.
void TestWindowsHost::dpiChangeMovesToTheSuggestedRectangle() {
    QFETCH(QString, rect);
    const Run run = runHost({}, "dpi-change:" + rect + ";close");
    QCOMPARE(run.exitCode, 0);
    const int offered = run.find("offered dpi-change");
    QVERIFY(offered >= 0);
    QCOMPARE(run.startingWith("rect-after-dpi-change"),
             QStringList{"rect-after-dpi-change " + rect});
}

// Does not use runHost for these two processes, since that would wait for the first to end and
// remove the log in between. The first host stays open until a file named quit appears in the
// program folder, so one left over has to be removed before the start.
void TestWindowsHost::secondStartEndsWithOneWhileTheFirstRuns() {
    const QString quit = QDir(_app).filePath("quit");
    QFile::remove(quit);
    QFile::remove(QDir(_app).filePath("stand-in.log"));
    QProcess first;
    startWine(first, {QDir(_app).filePath("windows_dusarkalvora.exe")}, "wait-quit");
    QVERIFY(first.waitForStarted());
    QString firstPid;
    QElapsedTimer waited;
    waited.start();
    // Looks at the log every 200 ms for up to two minutes. The second start must come only once
    // the first has shown its window, and the pid of that record identifies the first process from
    // here on.
    while (firstPid.isEmpty() && waited.elapsed() < 120000) {
        for (const LogLine &line : readLog())
            if (line.text.startsWith("shown visible 1"))
                firstPid = line.pid;
        if (firstPid.isEmpty())
            QThread::msleep(200);
    }
    QVERIFY2(!firstPid.isEmpty(), first.readAll().constData());

    // The log is kept this time, so a record of the second process would show up beside those of
    // the first with another pid.
    QProcess second;
    startWine(second, {QDir(_app).filePath("windows_dusarkalvora.exe")}, "close");
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitCode(), 1);

    // The second process made no engine and no window; the first is still running.
    for (const LogLine &line : readLog())
        QCOMPARE(line.pid, firstPid);
    QCOMPARE(first.state(), QProcess::Running);

    // Creating the empty file is the signal for the first host to close.
    QFile file(quit);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(first.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(readLog().constLast().text, QString("shutdown"));
    QFile::remove(quit);

    // With the first gone, the program starts again.
    QCOMPARE(runHost({}, "close").exitCode, 0);
}

// In both cases the run ends with 1, without a registered package or a frame. They differ in
// whether a controller was made, and with it whether a shutdown is recorded.
void TestWindowsHost::engineFailureEndsWithOne_data() {
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<bool>("controllerMade");
    QTest::newRow("no engine") << "no-engine" << false;
    QTest::newRow("no view") << "no-view" << true;
}

void TestWindowsHost::engineFailureEndsWithOne() {
    QFETCH(QString, standIn);
    QFETCH(bool, controllerMade);
    const Run run = runHost({}, standIn);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.find("create-view ") >= 0);
    QCOMPARE(run.startingWith("register ").size(), 0);
    QCOMPARE(run.find("frame"), -1);
    // Checks both directions: the shutdown is required after "no-view" and must be absent after
    // "no-engine".
    QCOMPARE(run.find("shutdown") >= 0, controllerMade);
}

// The guiless main creates a QCoreApplication, so the test program needs no display of its own;
// only Wine's programs use the private X server.
QTEST_GUILESS_MAIN(TestWindowsHost)
#include "test_windows_host.moc"
