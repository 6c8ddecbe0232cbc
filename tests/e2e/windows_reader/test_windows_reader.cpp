// The Windows reader as a Windows user gets it: its installer (scripts/build-windows) installed
// silently under Wine in a fresh prefix on a private X server, the installed program started
// against the publisher stand-in (a Linux process on loopback), and uninstalled again.
#include "../../unit/network/stub_process.h"
#include "support/child_process.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fromEnvironment(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// Generous bounds for processes that end by themselves; nothing waits for time to pass.
constexpr int kProcessBound = 600000;

// The share of the pixels of area (the whole screen when empty) near colour (each channel
// within 24).
double share(const QImage &screen, QColor colour, QRect area = {}) {
    if (screen.isNull())
        return 0;
    const QImage image = screen.convertToFormat(QImage::Format_RGB32);
    if (area.isEmpty())
        area = image.rect();
    area &= image.rect();
    qsizetype near = 0;
    qsizetype all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            near += std::abs(qRed(p) - colour.red()) <= 24 &&
                    std::abs(qGreen(p) - colour.green()) <= 24 &&
                    std::abs(qBlue(p) - colour.blue()) <= 24;
            ++all;
        }
    return all ? double(near) / double(all) : 0;
}

const QColor kOrange(0xFF, 0x98, 0x25);

// The home screen, not the splash: the menu's selected entry ("Kitoblar") is an orange bar at
// the top of the menu on the left of the window (which Wine places near the screen's corner),
// where the splash has none of its orange; and the tiles' buttons add more orange.
bool showsHome(const QImage &screen) {
    return share(screen, kOrange, QRect(0, 0, 330, 220)) > 0.05 && share(screen, kOrange) > 0.01;
}

} // namespace

class TestWindowsReader : public QObject {
    Q_OBJECT

public:
    ~TestWindowsReader() override { stopEverything(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { stopEverything(); }

    void installsSilentlyWithAStartMenuEntry();
    void startsOnTheSplashThenTheHomeScreen();
    void showsTheLibraryOfThePublisher();
    void homeInEveryThemeAndScript_data();
    void homeInEveryThemeAndScript();
    void secondStartEndsWithOneWhileTheFirstRuns();
    void keepsItsDataInTheUsersFolders();
    void uninstallRemovesTheProgram();

private:
    QProcessEnvironment environment() const;
    void startWine(QProcess &process, const QStringList &arguments,
                   const QProcessEnvironment &extra = {});
    bool runWine(const QStringList &arguments, QByteArray *output = nullptr);
    QString installedProgram() const;
    QString userFolder() const;
    QString startMenuEntry() const;
    bool waitForReaderWindow();
    QImage screenshot(const QString &name);
    void stopEverything();

    QTemporaryDir _dir;
    QString _display;
    QProcess _xvfb;
    std::unique_ptr<StubProcess> _stub;
    bool _wineStarted = false;
};

QProcessEnvironment TestWindowsReader::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", _dir.filePath("prefix"));
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "mscoree=;mshtml=;winemenubuilder.exe=d");
    env.insert("HOME", _dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", _dir.filePath("home/.config"));
    env.insert("XDG_DATA_HOME", _dir.filePath("home/.local/share"));
    env.insert("XDG_CACHE_HOME", _dir.filePath("home/.cache"));
    env.insert("DISPLAY", _display);
    env.insert("LANG", "C.UTF-8");
    env.insert("LC_ALL", "C.UTF-8");
    // What the suite sets for the Linux program is not for this one.
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QT_QPA_PLATFORM",
                             "DUSAR_ASSETS_ROOT", "DUSAR_STARTUP_PROBE"})
        env.remove(name);
    if (_stub) {
        env.insert("DUSAR_API_BASE_URL", _stub->apiUrl());
        env.insert("DUSAR_SITE_URL", _stub->siteUrl());
    }
    return env;
}

void TestWindowsReader::startWine(QProcess &process, const QStringList &arguments,
                                  const QProcessEnvironment &extra) {
    QProcessEnvironment env = environment();
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    test_process::start(process, fromEnvironment("DUSAR_WINE"), arguments);
}

bool TestWindowsReader::runWine(const QStringList &arguments, QByteArray *output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    startWine(process, arguments);
    if (!process.waitForFinished(kProcessBound)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    const QByteArray all = process.readAll();
    if (output)
        *output = all;
    if (process.exitCode() != 0)
        qWarning().noquote() << arguments.join(' ') << "->" << process.exitCode() << all;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString TestWindowsReader::installedProgram() const {
    return _dir.filePath("prefix/drive_c/Program Files/Dusar kalvora/windows_dusarkalvora.exe");
}

// The installer's Start-menu entry: in the common Programs folder, or in the user's, where
// Wine's installer puts a per-machine shortcut.
QString TestWindowsReader::startMenuEntry() const {
    const QString entry = QStringLiteral("Microsoft/Windows/Start Menu/Programs/Dusar kalvora/"
                                         "Dusar kalvora.lnk");
    for (const QString &folder :
         {_dir.filePath("prefix/drive_c/ProgramData"), userFolder() + "/AppData/Roaming"})
        if (QFile::exists(folder + QLatin1Char('/') + entry))
            return folder + QLatin1Char('/') + entry;
    return {};
}

QString TestWindowsReader::userFolder() const {
    return _dir.filePath(QStringLiteral("prefix/drive_c/users/") +
                         qEnvironmentVariable("USER", "root"));
}

bool TestWindowsReader::waitForReaderWindow() {
    // xdotool's --sync waits for the window to be mapped.
    QProcess search;
    search.setProcessEnvironment(environment());
    test_process::start(search, "xdotool",
                        {"search", "--sync", "--onlyvisible", "--name", "^Dusar kalvora$"});
    return search.waitForFinished(kProcessBound) && search.exitCode() == 0;
}

QImage TestWindowsReader::screenshot(const QString &name) {
    const QString file = _dir.filePath(QStringLiteral("shot-") + name + ".png");
    QFile::remove(file);
    QProcess grab;
    grab.setProcessEnvironment(environment());
    test_process::start(grab, fromEnvironment("DUSAR_SCREEN_GRAB"), {file});
    if (!grab.waitForFinished(60000) || grab.exitCode() != 0)
        return {};
    const QString folder = fromEnvironment("DUSAR_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        const QString kept = QDir(folder).filePath(QStringLiteral("windows-") + name + ".png");
        QFile::remove(kept);
        QFile::copy(file, kept);
    }
    return QImage(file);
}

void TestWindowsReader::initTestCase() {
    QVERIFY(_dir.isValid());
    QVERIFY(QDir().mkpath(_dir.filePath("home")));

    // Three sample volumes, served by the stand-in.
    const QString volumes = _dir.filePath("volumes");
    QVERIFY(QDir().mkpath(volumes));
    for (const char *id : {"236", "365"}) {
        QProcess make;
        test_process::start(make,
                            QDir(fromEnvironment("DUSAR_BIN_DIR")).filePath("dusarkalvora-cli"),
                            {"make-volume", "--out", QDir(volumes).filePath(QString(id) + ".db"),
                             "--seed", id, "--kitaabs", "3", "--hadiths", "40"});
        QVERIFY(make.waitForFinished(kProcessBound));
        QCOMPARE(make.exitCode(), 0);
    }
    _stub = std::make_unique<StubProcess>(QStringList{
        "--volumes", volumes, "--test-mode", "--accounts-file", _dir.filePath("accounts")});
    QVERIFY(_stub->started());

    test_process::start(_xvfb, fromEnvironment("DUSAR_XVFB"),
                        {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    QVERIFY(_xvfb.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!_xvfb.canReadLine() && waited.elapsed() < 30000)
        _xvfb.waitForReadyRead(1000);
    const QByteArray number = _xvfb.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    _display = ":" + QString::fromLatin1(number);

    _wineStarted = true;
    QProcess server;
    server.setProcessEnvironment(environment());
    test_process::start(server, fromEnvironment("DUSAR_WINESERVER"), {"-p"});
    QVERIFY(server.waitForFinished(30000));
    QVERIFY(runWine({"wineboot", "-i"}));
}

void TestWindowsReader::stopEverything() {
    if (_wineStarted) {
        _wineStarted = false;
        for (const char *option : {"-k", "-w"}) {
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
        if (!_xvfb.waitForFinished(10000))
            _xvfb.kill();
        _xvfb.waitForFinished();
    }
    _stub.reset();
}

void TestWindowsReader::installsSilentlyWithAStartMenuEntry() {
    QVERIFY(!QFile::exists(installedProgram()));
    QVERIFY(runWine({"msiexec", "/i", fromEnvironment("DUSAR_WINDOWS_MSI"), "/qn"}));
    QVERIFY(QFile::exists(installedProgram()));
    const QDir folder = QFileInfo(installedProgram()).dir();
    for (const char *file : {"dusar_engine.dll", "data/app.so", "data/icudtl.dat",
                             "data/dusar_assets/assets/svg/logo.png", "platforms/qwindows.dll"})
        QVERIFY2(folder.exists(file), file);
    QVERIFY2(!startMenuEntry().isEmpty(), "no Start-menu entry");
}

void TestWindowsReader::startsOnTheSplashThenTheHomeScreen() {
    QProcess reader;
    QProcessEnvironment probe;
    probe.insert("DUSAR_STARTUP_PROBE", "1");
    startWine(reader, {installedProgram()}, probe);
    QVERIFY(reader.waitForFinished(kProcessBound));
    const QString output = QString::fromUtf8(reader.readAllStandardError());
    QCOMPARE(reader.exitCode(), 0);
    const qsizetype splash = output.indexOf("startup-probe: splash-painted");
    const qsizetype home = output.indexOf("startup-probe: home-painted");
    QVERIFY2(splash >= 0 && home > splash, qPrintable(output));
    // The assets are the installed ones.
    QVERIFY2(output.contains(QRegularExpression("assets [A-Z]:[/\\\\].*Dusar kalvora")),
             qPrintable(output));
}

void TestWindowsReader::showsTheLibraryOfThePublisher() {
    QProcess reader;
    startWine(reader, {installedProgram()});
    QVERIFY(waitForReaderWindow());
    // For looking at: the splash, light grey, if a screenshot catches it before it gives way
    // (that it is painted first is checked through the start-up probe above).
    for (int tries = 0; tries < 20; ++tries)
        if (share(screenshot("splash"), QColor(0xF4, 0xF4, 0xF4)) > 0.2)
            break;
    // The library's tiles come from the stand-in's catalogue, asked for at start, and each
    // tile asks for its cover.
    QTRY_VERIFY_WITH_TIMEOUT(_stub->log().contains("GET /api/v2/kalvora 200"), kProcessBound);
    QTRY_VERIFY_WITH_TIMEOUT(_stub->log().contains("GET /covers/236.") &&
                                 _stub->log().contains("GET /covers/365."),
                             kProcessBound);
    // The screen shows the home screen drawn by the engine inside the host's window: the light
    // page (a good part of the screen) with the tiles' orange download buttons. A window
    // without the engine's view stays black.
    QImage home;
    QTRY_VERIFY_WITH_TIMEOUT(
        (home = screenshot("home"), showsHome(home) && share(home, Qt::white) > 0.15),
        kProcessBound);
    QProcess close;
    close.setProcessEnvironment(environment());
    test_process::start(close, "xdotool",
                        {"search", "--onlyvisible", "--name", "^Dusar kalvora$", "key", "--window",
                         "%1", "alt+F4"});
    QVERIFY(close.waitForFinished(60000));
    QVERIFY(reader.waitForFinished(kProcessBound));
    QCOMPARE(reader.exitCode(), 0);
}

void TestWindowsReader::homeInEveryThemeAndScript_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("script");
    QTest::newRow("light-latin") << "0"
                                 << "Transliteration.latin";
    QTest::newRow("dark-latin") << "1"
                                << "Transliteration.latin";
    QTest::newRow("light-cyrillic") << "0"
                                    << "Transliteration.cyrillic";
    QTest::newRow("dark-cyrillic") << "1"
                                   << "Transliteration.cyrillic";
}

// The reader's stored look and script apply on Windows as on Linux: the home screen with the
// publisher's tiles (their orange buttons) on the light or the dark page.
void TestWindowsReader::homeInEveryThemeAndScript() {
    QFETCH(QString, theme);
    QFETCH(QString, script);
    {
        QSettings settings(userFolder() + "/AppData/Roaming/VorunNashr/windows_dusarkalvora/"
                                          "shared_preferences.ini",
                           QSettings::IniFormat);
        settings.setValue("theme", "t:" + theme);
        settings.setValue("transliteration", "t:" + script);
    }
    QProcess reader;
    startWine(reader, {installedProgram()});
    QVERIFY(reader.waitForStarted());
    QVERIFY(waitForReaderWindow());
    const QString name = QStringLiteral("home-") + QTest::currentDataTag();
    QImage home;
    QTRY_VERIFY_WITH_TIMEOUT((home = screenshot(name), showsHome(home)), kProcessBound);
    QProcess close;
    close.setProcessEnvironment(environment());
    test_process::start(close, "xdotool",
                        {"search", "--onlyvisible", "--name", "^Dusar kalvora$", "key", "--window",
                         "%1", "alt+F4"});
    QVERIFY(close.waitForFinished(60000));
    QVERIFY(reader.waitForFinished(kProcessBound));
    QCOMPARE(reader.exitCode(), 0);
}

void TestWindowsReader::secondStartEndsWithOneWhileTheFirstRuns() {
    QProcess first;
    startWine(first, {installedProgram()});
    QVERIFY(first.waitForStarted());
    QVERIFY(waitForReaderWindow());
    QProcess second;
    startWine(second, {installedProgram()});
    QVERIFY(second.waitForFinished(kProcessBound));
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(runWine({"taskkill", "/im", "windows_dusarkalvora.exe"}) || true);
    if (!first.waitForFinished(60000)) {
        QProcess server;
        server.setProcessEnvironment(environment());
        test_process::start(server, fromEnvironment("DUSAR_WINESERVER"), {"-k"});
        server.waitForFinished(60000);
        first.waitForFinished(60000);
    }
}

void TestWindowsReader::keepsItsDataInTheUsersFolders() {
    // The application-support folder is named after the version block's company and product.
    const QDir support(userFolder() + "/AppData/Roaming/VorunNashr/windows_dusarkalvora");
    QVERIFY2(support.exists(), qPrintable(support.path()));
    QVERIFY(support.exists("shared_preferences.ini"));
    // No sign-in token in any file of the prefix: nothing was signed in with, and the test
    // mode's tokens would read "test-token-".
    QDirIterator files(_dir.filePath("prefix"), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        QVERIFY2(!file.readAll().contains("test-token-"), qPrintable(file.fileName()));
    }
}

void TestWindowsReader::uninstallRemovesTheProgram() {
    QVERIFY(runWine({"msiexec", "/x", fromEnvironment("DUSAR_WINDOWS_MSI"), "/qn"}));
    QVERIFY(!QFile::exists(installedProgram()));
    QVERIFY2(startMenuEntry().isEmpty(), qPrintable(startMenuEntry()));
}

QTEST_GUILESS_MAIN(TestWindowsReader)
#include "test_windows_reader.moc"
