// The Windows reader as a Windows user gets it: its installer (scripts/build-windows) installed
// silently under Wine in a fresh prefix on a private X server, the installed program started
// against the publisher stand-in (a Linux process on loopback), and uninstalled again.
#include "../../unit/network/stub_process.h"
#include "support/child_process.h"
#include "support/x_input.h"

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

#include <functional>
#include <optional>

namespace {

QString fromEnvironment(const char *name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// Generous bounds for processes that end by themselves; nothing waits for time to pass.
constexpr int kProcessBound = 300000;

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
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// The home screen, not the splash: the menu's selected entry ("Kitoblar") is an orange bar at
// the top of the menu on the left of the window (which Wine places near the screen's corner),
// where the splash has none of its orange; and the tiles' buttons add more orange.
bool showsHome(const QImage &screen) {
    return share(screen, kOrange, QRect(0, 0, 330, 220)) > 0.05 && share(screen, kOrange) > 0.01;
}

// One element of the reader's interface as the program's state file (DUSAR_UI_STATE_FILE)
// lists it: its accessibility role, class, name, rectangle on the screen and flags.
struct UiNode {
    int depth = 0;
    int role = 0;
    QString className;
    QString name;
    QRect rect;
    QString rest; // value-length=N, focused, checked, disabled
    bool focused() const { return rest.contains(QLatin1String(" focused")); }
    int valueLength() const {
        static const QRegularExpression pattern(QString::fromUtf8(R"re( value-length=(\d+))re"));
        const QRegularExpressionMatch match = pattern.match(rest);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

struct UiState {
    bool read = false;
    int animations = 0;
    QList<UiNode> nodes;
    // The first element of class (any when empty) whose name matches name, at or after from.
    std::optional<UiNode> find(const QString &className, const QString &name = {},
                               qsizetype from = 0, qsizetype *at = nullptr) const {
        const QRegularExpression pattern(name.isEmpty() ? QStringLiteral(".*") : name);
        for (qsizetype i = from; i < nodes.size(); ++i) {
            const UiNode &node = nodes[i];
            if ((className.isEmpty() || node.className == className) &&
                pattern.match(node.name).hasMatch()) {
                if (at)
                    *at = i;
                return node;
            }
        }
        return std::nullopt;
    }
    bool has(const QString &className, const QString &name = {}) const {
        return find(className, name).has_value();
    }
    // The rows (painted list items) inside the first element of class listClass.
    QList<UiNode> rowsOf(const QString &listClass) const {
        qsizetype at = -1;
        QList<UiNode> rows;
        const std::optional<UiNode> list = find(listClass, {}, 0, &at);
        if (!list)
            return rows;
        for (qsizetype i = at + 1; i < nodes.size() && nodes[i].depth > list->depth; ++i)
            if (nodes[i].role == int(0x22) && nodes[i].depth == list->depth + 1)
                rows.append(nodes[i]);
        return rows;
    }
};

UiState parseUiState(const QByteArray &text) {
    static const QRegularExpression line(QString::fromUtf8(
        R"re(^(\d+) role=([0-9a-f]+) class=(\S+) name="((?:[^"\\]|\\.)*)" rect=(-?\d+),(-?\d+),(\d+),(\d+)(.*)$)re"));
    UiState state;
    static const QRegularExpression header(QStringLiteral("^ui-state \\d+ animations (\\d+)"));
    const QRegularExpressionMatch head = header.match(QString::fromUtf8(text));
    if (!head.hasMatch())
        return state;
    state.read = true;
    state.animations = head.captured(1).toInt();
    for (const QString &row : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(row);
        if (!match.hasMatch())
            continue;
        UiNode node;
        node.depth = match.captured(1).toInt();
        node.role = match.captured(2).toInt(nullptr, 16);
        node.className = match.captured(3);
        node.name = match.captured(4).replace(QLatin1String("\\\""), QLatin1String("\""));
        node.rect = QRect(match.captured(5).toInt(), match.captured(6).toInt(),
                          match.captured(7).toInt(), match.captured(8).toInt());
        node.rest = match.captured(9);
        state.nodes.append(node);
    }
    return state;
}

// A click in the middle of an element, with the real pointer of the private X server.
bool click(const UiNode &node) {
    const QPoint centre = node.rect.center();
    return x_input::xdotool({"mousemove", "--sync", QString::number(centre.x()),
                             QString::number(centre.y()), "click", "1"});
}

// The bytes of text as Wine's registry files write a binary value ("74,65,..."), once as
// UTF-8 and once as UTF-16.
QList<QByteArray> registryHexForms(const QByteArray &text) {
    QByteArray utf8;
    QByteArray utf16;
    for (const char c : text) {
        const QByteArray hex = QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        utf8 += (utf8.isEmpty() ? "" : ",") + hex;
        utf16 += (utf16.isEmpty() ? "" : ",") + hex + ",00";
    }
    return {utf8, utf16};
}

// RC4, the cipher Wine's credential store hides a credential's secret with (the key is the
// store's "EncryptionKey"); the same operation decrypts.
QByteArray rc4(const QByteArray &key, const QByteArray &data) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + uchar(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (qsizetype n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        out[n] = char(uchar(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
    return out;
}

// A registry file's text with its continued lines joined ("...,\\\n  ..." -> "......").
QByteArray joinedRegistryLines(QByteArray text) {
    static const QRegularExpression continuation(QStringLiteral("\\\\\\n\\s*"));
    return QString::fromUtf8(text).replace(continuation, QString()).toUtf8();
}

QByteArray hexValue(const QByteArray &hexList) {
    return QByteArray::fromHex(QByteArray(hexList).replace(',', ""));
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
    void signsInDownloadsOpensAndReadsABaab();
    void keepsTheTokenInTheCredentialManagerOnly();
    void screensInEveryLook_data() { homeInEveryThemeAndScript_data(); }
    void screensInEveryLook();
    void libraryFromTheCacheShowsFullSizeTiles();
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
    void waitForWineToEnd();
    // Stores the look ("0" light, "1" dark) and the script the next start applies.
    void storeLook(const QString &theme, const QString &script);
    // Alt+F4 to the reader's window; the program then ends with 0.
    void closeWithAltF4(QProcess &reader);
    QString uiStateFile() const { return _dir.filePath("ui-state.txt"); }
    UiState uiState() const;
    // Waits (reading the state file the program rewrites after each painting) until what the
    // interface shows meets condition; true when it did within the processes' bound.
    // bound: how long to wait; a wait that may fail (a quiet one) says nothing when it does.
    bool waitForUi(const std::function<bool(const UiState &)> &condition, UiState *seen = nullptr,
                   const QString &what = {}, int bound = kProcessBound, bool quiet = false);

    QTemporaryDir _dir;
    QString _display;
    QProcess _xvfb;
    std::unique_ptr<StubProcess> _stub;
    bool _wineStarted = false;
    // The sizes of the library's tiles as the walk saw them with the publisher's catalogue.
    QList<QSize> _onlineTiles;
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
    // Wine's drive Z: is the Linux root.
    env.insert("DUSAR_UI_STATE_FILE", QStringLiteral("Z:") + uiStateFile());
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
    // Asked again until the window is mapped: a search with --sync ends in an X error when a
    // window it looks at goes away meanwhile, as Wine's passing windows at a start do.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kProcessBound) {
        QProcess search;
        search.setProcessEnvironment(environment());
        test_process::start(search, "xdotool",
                            {"search", "--onlyvisible", "--name", "^Dusar kalvora$"});
        if (search.waitForFinished(60000) && search.exitCode() == 0 &&
            !search.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QTest::qWait(200);
    }
    return false;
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
    // The X input helpers send their events to the display of the process.
    qputenv("DISPLAY", _display.toLocal8Bit());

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

UiState TestWindowsReader::uiState() const {
    QFile file(uiStateFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseUiState(file.readAll());
}

bool TestWindowsReader::waitForUi(const std::function<bool(const UiState &)> &condition,
                                  UiState *seen, const QString &what, int bound, bool quiet) {
    // The program under Wine is another process: its file is read until it shows the state, or
    // the bound runs out.
    QElapsedTimer waited;
    waited.start();
    UiState state;
    // While a page slides in, its places on the screen are not yet where a click would land.
    const auto settled = [&](const UiState &s) {
        return s.read && s.animations == 0 && condition(s);
    };
    while (!settled(state = uiState())) {
        if (waited.elapsed() > bound) {
            if (quiet)
                return false;
            QFile file(uiStateFile());
            file.open(QIODevice::ReadOnly);
            qWarning().noquote() << "never shown:" << what << "\nlast state:\n" << file.readAll();
            return false;
        }
        QTest::qWait(100);
    }
    if (seen)
        *seen = state;
    return true;
}

void TestWindowsReader::waitForWineToEnd() {
    // wineserver -w returns once every Wine process of the prefix has ended and the server has
    // written the registry to its files.
    QProcess server;
    server.setProcessEnvironment(environment());
    test_process::start(server, fromEnvironment("DUSAR_WINESERVER"), {"-w"});
    QVERIFY(server.waitForFinished(kProcessBound));
}

// A reader's first session, by pointer and keyboard: the account button opens the sign-in
// dialog, the demo account signs in, the first tile's volume downloads and opens, a kitaab's
// baab shows its hadith cards.
void TestWindowsReader::signsInDownloadsOpensAndReadsABaab() {
    // In the light look and the Latin script, whatever the cases before left.
    storeLook("0", "Transliteration.latin");
    QFile::remove(uiStateFile());
    QProcess reader;
    startWine(reader, {installedProgram()});
    QVERIFY(reader.waitForStarted());
    UiState state;
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("LoginButton") && s.find("BookMainButton", "^Yuklab olish$");
        },
        &state, "the home screen with the tiles, signed out"));
    for (const UiNode &node : state.nodes)
        if (node.className == "BookItem")
            _onlineTiles.append(node.rect.size());
    QCOMPARE(_onlineTiles.size(), 2);
    screenshot("walk-home");

    QVERIFY(click(*state.find("LoginButton")));
    QVERIFY(waitForUi([](const UiState &s) { return s.has("LoginPage") && s.has("AppButton"); },
                      &state, "the sign-in dialog"));
    screenshot("walk-sign-in");
    const auto fillIn = [&](int field, const QString &text) {
        QList<UiNode> fields;
        for (const UiNode &node : state.nodes)
            if (node.className == "QLineEdit")
                fields.append(node);
        QVERIFY(fields.size() >= 2);
        QVERIFY(click(fields[field]));
        QVERIFY(waitForUi(
            [&](const UiState &s) {
                int n = 0;
                for (const UiNode &node : s.nodes)
                    if (node.className == "QLineEdit" && n++ == field)
                        return node.focused();
                return false;
            },
            &state, "the focus in field " + QString::number(field)));
        QVERIFY(x_input::xdotool({"type", "--delay", "20", text}));
        QVERIFY(waitForUi(
            [&](const UiState &s) {
                int n = 0;
                for (const UiNode &node : s.nodes)
                    if (node.className == "QLineEdit" && n++ == field)
                        return node.valueLength() == text.size();
                return false;
            },
            &state, "the text typed into field " + QString::number(field)));
    };
    fillIn(0, "demo@kalvora.example");
    fillIn(1, "demo1234");
    {
        // The state file tells how much a field holds, never what: not the password typed.
        QFile written(uiStateFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray shown = written.readAll();
        QVERIFY(shown.contains("value-length=8"));
        QVERIFY(!shown.contains("demo1234"));
    }
    QVERIFY(click(*state.find("AppButton")));
    // Signed in: the dialog closes and the account button shows the reader.
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return !s.has("LoginPage") && s.has("LoggedInButton") &&
                   s.has("QLabel", "^demo@kalvora\\.example$");
        },
        &state, "the signed-in account button"));

    // The first tile (the first collection) downloads; its button then reads "O‘qish". Under Wine
    // on a loaded machine a click can be lost; one the program did not take (the first tile's
    // button still offers the download half a minute later) is given again, twice at most.
    const auto firstButton = [](const UiState &s) {
        const std::optional<UiNode> button = s.find("BookMainButton");
        return button ? button->name : QString();
    };
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        QCOMPARE(firstButton(state), QStringLiteral("Yuklab olish"));
        QVERIFY(click(*state.find("BookMainButton")));
        started = waitForUi(
            [&](const UiState &s) { return firstButton(s) != QLatin1String("Yuklab olish"); },
            &state, {}, 30000, true);
        if (!started)
            state = uiState();
    }
    QVERIFY2(started, "the first tile's download did not start");
    QVERIFY(waitForUi([](const UiState &s) { return s.has("BookMainButton", "^O‘qish$"); }, &state,
                      "the downloaded volume's button"));
    QTRY_VERIFY_WITH_TIMEOUT(_stub->log().contains("GET /files/aws/236.db 200"), kProcessBound);
    screenshot("walk-downloaded");

    QVERIFY(click(*state.find("BookMainButton", "^O‘qish$")));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("BooksAndChapters") && !s.rowsOf("KitaabList").isEmpty() &&
                   !s.rowsOf("BabView").isEmpty();
        },
        &state, "the volume's kitaabs and baabs"));
    QCOMPARE(state.find("QLabel", "^Sahihul Sarvona$").has_value(), true);
    screenshot("walk-volume");
    std::optional<UiNode> baab;
    for (const UiNode &row : state.rowsOf("BabView"))
        if (row.name.contains(QRegularExpression("\\d+-bob \\(\\d+ ta hadis\\)"))) {
            baab = row;
            break;
        }
    QVERIFY2(baab, "no baab row");
    QVERIFY(click(*baab));
    // The baab's hadith cards: each with the Arabic text and the Uzbek translation.
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("HadithView") && !s.rowsOf("HadithListArea").isEmpty();
        },
        &state, "the baab's hadith cards"));
    const QList<UiNode> cards = state.rowsOf("HadithListArea");
    const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    QVERIFY2(std::any_of(cards.begin(), cards.end(),
                         [&](const UiNode &card) {
                             return card.name.contains(arabic) && card.name.contains(latin);
                         }),
             qPrintable(cards.first().name));
    QVERIFY(state.has("QAbstractButton", "^Keyingi bob$"));
    screenshot("walk-baab");
    closeWithAltF4(reader);
}

// The sign-in's token is in Wine's Credential Manager (CredWrite, through QtKeychain) and in no
// file of the prefix in the clear. Wine keeps its credentials in the registry file user.reg:
// per credential a key "Software\Wine\Credential Manager\Generic: <target>" whose "Password"
// value holds the secret encrypted with the store's own key, so the token's text appears in
// none of the prefix's files, the store's included; a copy written anywhere else (a settings
// file, a database, a log, a registry value) would.
void TestWindowsReader::keepsTheTokenInTheCredentialManagerOnly() {
    waitForWineToEnd();
    QFile userRegistry(_dir.filePath("prefix/user.reg"));
    QVERIFY(userRegistry.open(QIODevice::ReadOnly));
    const QByteArray registry = joinedRegistryLines(userRegistry.readAll());
    const QRegularExpression storeKey(QString::fromUtf8(
        R"re(\[Software\\\\Wine\\\\Credential Manager\][^\n]*\n(?:[^\[][^\n]*\n)*?"EncryptionKey"=hex:([0-9a-f,]+))re"));
    const QRegularExpressionMatch keyMatch = storeKey.match(QString::fromUtf8(registry));
    QVERIFY2(keyMatch.hasMatch(), "no credential store in user.reg");
    const QByteArray key = hexValue(keyMatch.captured(1).toLatin1());
    const QRegularExpression credential(QString::fromUtf8(
        R"re(\[Software\\\\Wine\\\\Credential Manager\\\\Generic: ([^\]]+)\][^\n]*\n((?:[^\[\n][^\n]*\n|\n)*))re"));
    QStringList secrets;
    QRegularExpressionMatchIterator credentials =
        credential.globalMatch(QString::fromUtf8(registry));
    while (credentials.hasNext()) {
        const QRegularExpressionMatch entry = credentials.next();
        const QRegularExpressionMatch password =
            QRegularExpression(QString::fromUtf8(R"re("Password"=hex:([0-9a-f,]+))re"))
                .match(entry.captured(2));
        if (password.hasMatch() && entry.captured(2).contains("\"Comment\"=\"QtKeychain\""))
            secrets.append(QString::fromUtf8(rc4(key, hexValue(password.captured(1).toLatin1()))));
    }
    // The stand-in's first token in its test mode.
    const QByteArray token = "test-token-1";
    QVERIFY2(std::any_of(secrets.begin(), secrets.end(),
                         [&](const QString &secret) { return secret.contains(token); }),
             qPrintable(secrets.join(" | ")));

    QList<QByteArray> forms{
        token, QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(token).utf16()),
                          token.size() * 2)};
    forms += registryHexForms(token);
    int files = 0;
    for (const QString &root : {_dir.filePath("prefix"), _dir.filePath("home")}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++files;
            QByteArray content = file.readAll();
            if (file.fileName().endsWith(".reg"))
                content = joinedRegistryLines(content);
            for (const QByteArray &form : forms)
                QVERIFY2(!content.contains(form), qPrintable(file.fileName() + ": " + form));
        }
    }
    QVERIFY(files > 100);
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
    storeLook(theme, script);
    QFile::remove(uiStateFile());
    QProcess reader;
    startWine(reader, {installedProgram()});
    QVERIFY(reader.waitForStarted());
    QVERIFY(waitForReaderWindow());
    const QString name = QStringLiteral("home-") + QTest::currentDataTag();
    QImage home;
    QTRY_VERIFY_WITH_TIMEOUT((home = screenshot(name), showsHome(home)), kProcessBound);
    // The menu in the stored script; the sign-in dialog in the stored look.
    const bool cyrillic = script.endsWith("cyrillic");
    UiState state;
    QVERIFY(waitForUi(
        [&](const UiState &s) {
            const std::optional<UiNode> entry = s.find("MenuEntry");
            return entry && s.has("LoginButton") && entry->name.contains(kCyrillic) == cyrillic;
        },
        &state, "the menu in the stored script"));
    QVERIFY(click(*state.find("LoginButton")));
    QVERIFY(waitForUi([](const UiState &s) { return s.has("LoginPage"); }, &state,
                      "the sign-in dialog"));
    screenshot(QStringLiteral("sign-in-") + QTest::currentDataTag());
    QVERIFY(x_input::xdotool({"key", "Escape"}));
    QVERIFY(waitForUi([](const UiState &s) { return !s.has("LoginPage") && s.has("HomeScreen"); },
                      &state, "the home screen again"));
    closeWithAltF4(reader);
}

void TestWindowsReader::storeLook(const QString &theme, const QString &script) {
    QSettings settings(userFolder() + "/AppData/Roaming/VorunNashr/windows_dusarkalvora/"
                                      "shared_preferences.ini",
                       QSettings::IniFormat);
    settings.setValue("theme", "t:" + theme);
    settings.setValue("transliteration", "t:" + script);
}

void TestWindowsReader::closeWithAltF4(QProcess &reader) {
    QVERIFY(x_input::xdotool({"search", "--onlyvisible", "--name", "^Dusar kalvora$", "key",
                              "--window", "%1", "alt+F4"}));
    QVERIFY(reader.waitForFinished(kProcessBound));
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QCOMPARE(reader.exitCode(), 0);
}

// Signed in with a volume downloaded, every screen of the walk in each look, to look at beside
// the same screens on Linux: the home screen, the global search with results, the bookmarks, About,
// the volume and a baab. The library's tiles keep their size after a page switch.
void TestWindowsReader::screensInEveryLook() {
    QFETCH(QString, theme);
    QFETCH(QString, script);
    storeLook(theme, script);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QFile::remove(uiStateFile());
    QProcess reader;
    startWine(reader, {installedProgram()});
    QVERIFY(reader.waitForStarted());
    UiState state;
    const auto tiles = [](const UiState &s) {
        QList<QSize> rects;
        for (const UiNode &node : s.nodes)
            if (node.className == "BookItem")
                rects.append(node.rect.size());
        return rects;
    };
    QVERIFY(
        waitForUi([&](const UiState &s) { return s.has("LoggedInButton") && tiles(s).size() == 2; },
                  &state, "the home screen, signed in"));
    const QList<QSize> atStart = tiles(state);
    screenshot("look-home-" + tag);

    QVERIFY(click(*state.find("GlobalSearchButton")));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            const std::optional<UiNode> field = s.find("QLineEdit");
            return s.has("GlobalSearchPage") && field && field->focused();
        },
        &state, "the global search"));
    QVERIFY(x_input::xdotool({"type", "--delay", "20", "Alloh"}));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("GlobalSearchPage") && s.has("QPushButton", "\\([1-9][0-9]*\\)$");
        },
        &state, "results of the global search"));
    screenshot("look-search-" + tag);
    QVERIFY(click(*state.find("QToolButton")));
    QVERIFY(waitForUi([](const UiState &s) { return !s.has("GlobalSearchPage"); }, &state,
                      "the home screen after the search"));

    const auto menuEntry = [&](int index) {
        QList<UiNode> entries;
        for (const UiNode &node : state.nodes)
            if (node.className == "MenuEntry")
                entries.append(node);
        return entries.value(index);
    };
    QVERIFY(click(menuEntry(2)));
    QVERIFY(waitForUi([](const UiState &s) { return s.has("BookmarksScreen"); }, &state,
                      "the bookmarks page"));
    screenshot("look-bookmarks-" + tag);

    QVERIFY(click(*state.find("AboutAppButton")));
    QVERIFY(waitForUi([](const UiState &s) { return s.has("AboutAppDialog"); }, &state,
                      "the About dialog"));
    screenshot("look-about-" + tag);
    QVERIFY(x_input::xdotool({"key", "Escape"}));
    QVERIFY(waitForUi([](const UiState &s) { return !s.has("AboutAppDialog"); }, &state,
                      "the bookmarks page again"));

    // The narrators page: a name typed filters the list; the narrator chosen shows the hadiths of
    // the downloaded first collection that name them.
    QVERIFY(click(menuEntry(3)));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("RoviyScreen") && !s.rowsOf("LazyItemList").isEmpty();
        },
        &state, "the narrators page"));
    const int narrators = int(state.rowsOf("LazyItemList").size());
    QVERIFY(click(*state.find("QLineEdit")));
    QVERIFY(x_input::xdotool({"type", "--delay", "20", "Maymuna"}));
    QVERIFY(waitForUi(
        [&](const UiState &s) {
            const QList<UiNode> rows = s.rowsOf("LazyItemList");
            return !rows.isEmpty() && rows.size() < narrators &&
                   rows.first().name.contains(QRegularExpression("Maymuna|Маймуна"));
        },
        &state, "the narrator found by name"));
    QVERIFY(click(state.rowsOf("LazyItemList").first()));
    QVERIFY(
        waitForUi([](const UiState &s) { return s.has("QLabel", "(hadislari|ҳадислари): [1-9]"); },
                  &state, "the narrator's hadiths"));
    screenshot("look-roviy-" + tag);

    // Back on the library, the tiles have the size they had at the start (the signed-in app bar
    // is taller, so they sit lower than in the signed-out walk).
    QVERIFY(click(menuEntry(0)));
    QVERIFY(
        waitForUi([&](const UiState &s) { return s.has("BooksScreen") && tiles(s).size() == 2; },
                  &state, "the library again"));
    QCOMPARE(tiles(state), atStart);
    if (!_onlineTiles.isEmpty())
        QCOMPARE(tiles(state), _onlineTiles);

    QVERIFY(click(*state.find("BookMainButton")));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("BooksAndChapters") && !s.rowsOf("BabView").isEmpty();
        },
        &state, "the volume"));
    screenshot("look-volume-" + tag);
    std::optional<UiNode> baab;
    for (const UiNode &row : state.rowsOf("BabView"))
        if (row.name.contains(QRegularExpression("\\d+-(bob|боб) "))) {
            baab = row;
            break;
        }
    QVERIFY2(baab, "no baab row");
    QVERIFY(click(*baab));
    QVERIFY(waitForUi(
        [](const UiState &s) {
            return s.has("HadithView") && !s.rowsOf("HadithListArea").isEmpty();
        },
        &state, "the baab's hadith cards"));
    screenshot("look-baab-" + tag);
    closeWithAltF4(reader);
}

// With the publisher out of reach the library shows the cached catalogue, in tiles of the size
// they have with the publisher's own answer, and keeps them after a page switch.
void TestWindowsReader::libraryFromTheCacheShowsFullSizeTiles() {
    QVERIFY(!_onlineTiles.isEmpty());
    storeLook("0", "Transliteration.latin");
    QFile::remove(uiStateFile());
    QProcess reader;
    QProcessEnvironment offline;
    // A port no one listens on: the catalogue request fails at once.
    offline.insert("DUSAR_API_BASE_URL", "http://127.0.0.1:9/api/");
    startWine(reader, {installedProgram()}, offline);
    QVERIFY(reader.waitForStarted());
    UiState state;
    const auto tiles = [](const UiState &s) {
        QList<QSize> rects;
        for (const UiNode &node : s.nodes)
            if (node.className == "BookItem")
                rects.append(node.rect.size());
        return rects;
    };
    QVERIFY(waitForUi([&](const UiState &s) { return s.has("HomeScreen") && tiles(s).size() == 2; },
                      &state, "the cached catalogue"));
    QCOMPARE(tiles(state), _onlineTiles);
    QVERIFY(click(*state.find("MenuEntry", "^Xatcho‘p$")));
    QVERIFY(waitForUi([](const UiState &s) { return s.has("BookmarksScreen"); }, &state,
                      "the bookmarks page"));
    QVERIFY(click(*state.find("MenuEntry", "^Kitoblar$")));
    QVERIFY(
        waitForUi([&](const UiState &s) { return s.has("BooksScreen") && tiles(s).size() == 2; },
                  &state, "the library again"));
    QCOMPARE(tiles(state), _onlineTiles);
    screenshot("library-from-cache");
    closeWithAltF4(reader);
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
    // The downloaded volume and its index box in the Documents folder.
    const QDir documents(userFolder() + "/Documents");
    QVERIFY2(documents.exists("236.db"), qPrintable(documents.entryList().join(' ')));
}

void TestWindowsReader::uninstallRemovesTheProgram() {
    QVERIFY(runWine({"msiexec", "/x", fromEnvironment("DUSAR_WINDOWS_MSI"), "/qn"}));
    QVERIFY(!QFile::exists(installedProgram()));
    QVERIFY2(startMenuEntry().isEmpty(), qPrintable(startMenuEntry()));
}

QTEST_GUILESS_MAIN(TestWindowsReader)
#include "test_windows_reader.moc"
