// The Debian package made by CPack from the build: its control data names Debian 12 packages as
// dependencies (found by dpkg-shlibdeps), it holds the installed tree, and, unpacked with
// dpkg-deb -x into a temporary root (no root rights, nothing installed on the system), its
// program starts from there and shows its window. It is built as a packager builds it (no
// stripping switched on by hand): the binaries come stripped, their symbols in the -dbgsym
// package, and lintian, where installed, finds nothing to warn of. Apart from
// test_installed_program because dpkg-shlibdeps alone takes most of a minute.
#include "package_support.h"
#include "support/test_env.h"

#include <QTemporaryDir>

using namespace package_support;

namespace {
// Decompresses file with gzip.
QByteArray gunzip(const QString &file) {
    QProcess gzip;
    test_process::start(gzip, "gzip", {"-dc", file});
    if (!gzip.waitForFinished(30000) || gzip.exitCode() != 0)
        return {};
    return gzip.readAllStandardOutput();
}

// The header of a gzip file as dh_compress (gzip -9n) writes it: no file name and no time
// stamp, so the same text always gives the same bytes, and the best compression.
QString gzipHeaderFault(const QString &file) {
    QFile gz(file);
    if (!gz.open(QIODevice::ReadOnly))
        return "cannot open " + file;
    const QByteArray header = gz.read(10);
    if (header.size() < 10 || quint8(header[0]) != 0x1f || quint8(header[1]) != 0x8b)
        return file + " is not gzip";
    if (quint8(header[3]) & 0x08)
        return file + " keeps a file name";
    if (header.mid(4, 4) != QByteArray(4, '\0'))
        return file + " keeps a time stamp";
    if (quint8(header[8]) != 2)
        return file + " is not compressed with -9";
    return {};
}

// A manual page rendered as man shows it, in plain ASCII on one long line per paragraph line.
Result renderedPage(const QString &page) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    env.insert("MANWIDTH", "200");
    return run("man", {"-P", "cat", "-l", page}, 60000, env);
}

// The paragraphs of a machine-readable copyright file: each Files paragraph's patterns with
// its licence, and the licences that have a paragraph with their text.
struct Copyright {
    QList<QPair<QStringList, QString>> files;
    QMap<QString, QString> licenceTexts;
    QString header;

    // The licence of path (relative to the source tree): the last Files paragraph that
    // matches it wins.
    QString licenceOf(const QString &path) const {
        QString licence;
        for (const auto &[patterns, name] : files)
            for (const QString &pattern : patterns) {
                const QString wildcard =
                    QRegularExpression::escape(pattern).replace("\\*", ".*").replace("\\?", ".");
                if (QRegularExpression("^" + wildcard + "$").match(path).hasMatch())
                    licence = name;
            }
        return licence;
    }
};

Copyright parseCopyright(const QString &text) {
    Copyright copyright;
    const QStringList paragraphs = text.split(QRegularExpression("\n\\s*\n"), Qt::SkipEmptyParts);
    for (int i = 0; i < paragraphs.size(); ++i) {
        QMap<QString, QString> fields;
        QString field;
        for (const QString &line : paragraphs[i].split('\n')) {
            if (line.startsWith(' ') || line.startsWith('\t')) {
                fields[field] += '\n' + line.trimmed();
            } else {
                field = line.section(':', 0, 0);
                fields[field] = line.section(':', 1).trimmed();
            }
        }
        if (i == 0)
            copyright.header = fields.value("Format");
        else if (fields.contains("Files"))
            copyright.files.append(
                {fields["Files"].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts),
                 fields["License"].section('\n', 0, 0).trimmed()});
        else if (fields.contains("License"))
            copyright.licenceTexts[fields["License"].section('\n', 0, 0).trimmed()] =
                fields["License"].section('\n', 1);
    }
    return copyright;
}
} // namespace

class TestDebianPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dependsOnDebianPackagesAndStarts();
    void lintianFindsNothing();
    void binariesStrippedWithSymbolsApart();
    void noMaintainerScripts();
    void changelogFromTheVersion();
    void copyrightNamesEachLicence_data();
    void copyrightNamesEachLicence();
    void manualPages_data();
    void manualPages();
    void cliManualPageNamesEveryCommand();

private:
    QString packageFile(const QString &path) const { return _root + "/usr/" + path; }

    QTemporaryDir _work;
    QString _deb;
    QString _debugSymbols;
    QString _root;
};

void TestDebianPackage::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (scripts/test provides one)");
    for (const char *tool :
         {"dpkg-deb", "dpkg-shlibdeps", "dpkg-query", "xdotool", "readelf", "gzip", "man"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QString("%1 is missing: run scripts/setup").arg(tool)));
    QVERIFY(_work.isValid());

    // The package is built by CPack from the same build as a packager builds it: CPack strips
    // the binaries and puts their symbols into the -dbgsym package, and compresses it as Debian
    // accepts (zstd, quicker, is not taken by Debian's archive and lintian).
    const QString packages = _work.filePath("packages");
    const Result pack = run(
        DUSAR_CPACK_COMMAND,
        {"--config", QString(DUSAR_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B", packages},
        300000);
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(packages).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    _deb = QDir(packages).filePath(debs.first());
    QVERIFY2(debs.first().startsWith("dusarkalvora_2.0.0"), qPrintable(debs.first()));
    _debugSymbols =
        QString(_deb).replace("/dusarkalvora_", "/dusarkalvora-dbgsym_").replace(".deb", ".ddeb");

    _root = _work.filePath("root");
    const Result unpack = run("dpkg-deb", {"-x", _deb, _root});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
}

void TestDebianPackage::dependsOnDebianPackagesAndStarts() {
    const QString &deb = _deb;

    const Result control = run("dpkg-deb", {"--field", deb, "Package", "Version", "Depends"});
    QVERIFY2(control.exitCode == 0, qPrintable(control.output));
    QVERIFY(control.output.contains("Package: dusarkalvora"));
    QVERIFY(control.output.contains("Version: 2.0.0"));
    const QString depends = control.output.section("Depends:", 1).trimmed();
    // What the program links: Qt's widgets, SVG and networking, SQLite, the secret store, the
    // animation player, zlib; never one of the program's own libraries.
    for (const char *package : {"libqt6widgets6", "libqt6svg6", "libqt6network6", "libsqlite3-0",
                                "libqt6keychain1", "librlottie0-1", "zlib1g", "libc6"})
        QVERIFY2(depends.contains(QRegularExpression(QString("(^|, )") + package + "( |,|$)")),
                 qPrintable(QString(package) + " missing from: " + depends));
    QVERIFY2(!depends.contains("dusar"), qPrintable(depends));
    // Each dependency is a package this Debian release knows.
    for (const QString &alternatives : depends.split(", ")) {
        const QString name = alternatives.section(' ', 0, 0).section(':', 0, 0);
        const Result known = run("dpkg-query", {"-W", "-f", "${Package}", name});
        QVERIFY2(known.exitCode == 0 && known.output == name,
                 qPrintable(name + ": " + known.output));
    }

    const Result contents = run("dpkg-deb", {"--contents", deb});
    QCOMPARE(contents.exitCode, 0);
    for (const QString &file : expectedFiles())
        QVERIFY2(contents.output.contains("./usr/" + file), qPrintable(file));

    startsFromTheTree(_root + "/usr");
}

void TestDebianPackage::lintianFindsNothing() {
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        QSKIP("lintian is not installed (scripts/setup installs it)");
    // The symbols package too, where there is one (that there is one is checked apart).
    QStringList packages{_deb};
    if (QFileInfo::exists(_debugSymbols))
        packages << _debugSymbols;
    for (const QString &package : packages) {
        const Result lintian = run("lintian", {package}, 300000);
        QStringList findings;
        for (const QString &line : lintian.output.split('\n'))
            if (line.startsWith("E: ") || line.startsWith("W: "))
                findings << line;
        QVERIFY2(findings.isEmpty(), qPrintable(package + "\n" + lintian.output));
        // Any other exit than a clean one or findings below warnings is lintian failing.
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.output));
    }
}

void TestDebianPackage::binariesStrippedWithSymbolsApart() {
    QVERIFY2(QFileInfo::exists(_debugSymbols), qPrintable(_debugSymbols));
    const QString debugRoot = _work.filePath("debug-root");
    const Result unpack = run("dpkg-deb", {"-x", _debugSymbols, debugRoot});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
    const Result control = run("dpkg-deb", {"--field", _debugSymbols, "Package", "Depends"});
    QVERIFY(control.output.contains("Package: dusarkalvora-dbgsym"));
    QVERIFY2(control.output.contains("Depends: dusarkalvora (= 2.0.0)"),
             qPrintable(control.output));

    for (const char *binary :
         {"lib/dusarkalvora/dusarkalvora", "lib/dusarkalvora/dusarkalvora-cli",
          "lib/dusarkalvora/libdusar_engine.so", "lib/dusarkalvora/data/libapp.so"}) {
        const Result sections = run("readelf", {"-S", "-W", packageFile(binary)});
        QCOMPARE(sections.exitCode, 0);
        QVERIFY2(!sections.output.contains(" .symtab "), binary);
        QVERIFY2(!sections.output.contains(" .debug_"), binary);
        QVERIFY2(sections.output.contains(" .gnu_debuglink "), binary);

        const Result notes = run("readelf", {"-n", packageFile(binary)});
        const QRegularExpressionMatch id =
            QRegularExpression("Build ID: ([0-9a-f]{2})([0-9a-f]+)").match(notes.output);
        QVERIFY2(id.hasMatch(), qPrintable(notes.output));
        const QString symbols = QString("%1/usr/lib/debug/.build-id/%2/%3.debug")
                                    .arg(debugRoot, id.captured(1), id.captured(2));
        QVERIFY2(QFileInfo::exists(symbols), qPrintable(QString(binary) + ": " + symbols));
        const Result kept = run("readelf", {"-S", "-W", symbols});
        QVERIFY2(kept.output.contains(" .symtab "), qPrintable(symbols));
    }
}

void TestDebianPackage::noMaintainerScripts() {
    // The private libraries are found through run paths: nothing for ldconfig, no script.
    const QString control = _work.filePath("control");
    const Result extract = run("dpkg-deb", {"--control", _deb, control});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    QCOMPARE(QDir(control).entryList(QDir::Files, QDir::Name), (QStringList{"control", "md5sums"}));
}

void TestDebianPackage::changelogFromTheVersion() {
    const QString changelog = packageFile("share/doc/dusarkalvora/changelog.gz");
    QVERIFY2(gzipHeaderFault(changelog).isEmpty(), qPrintable(gzipHeaderFault(changelog)));
    const QString text = QString::fromUtf8(gunzip(changelog));
    QVERIFY2(text.startsWith("dusarkalvora (2.0.0) unstable; urgency=medium\n"), qPrintable(text));
    QVERIFY2(QRegularExpression("\n -- VorunNashr <[^>]+>  \\w{3}, \\d{2} \\w{3} \\d{4} "
                                "\\d{2}:\\d{2}:\\d{2} [+-]\\d{4}\n$")
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void TestDebianPackage::copyrightNamesEachLicence_data() {
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("licence");
    QTest::newRow("Poppins") << "fonts/Poppins-Regular.ttf"
                             << "OFL-1.1";
    QTest::newRow("Montserrat") << "fonts/Montserrat-SemiBold.ttf"
                                << "OFL-1.1";
    QTest::newRow("Amiri Quran") << "fonts/MeQuran.ttf"
                                 << "OFL-1.1";
    QTest::newRow("tabler icon") << "svg/search.svg"
                                 << "Expat";
    QTest::newRow("tabler icon, recoloured") << "svg/trash_thin.svg"
                                             << "Expat";
    QTest::newRow("our logo") << "svg/logo.svg"
                              << "proprietary";
    QTest::newRow("our animation") << "lottie/bookmark_lottie.json"
                                   << "proprietary";
}

void TestDebianPackage::copyrightNamesEachLicence() {
    QFETCH(QString, asset);
    QFETCH(QString, licence);
    QFile file(packageFile("share/doc/dusarkalvora/copyright"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Copyright copyright = parseCopyright(QString::fromUtf8(file.readAll()));
    QCOMPARE(copyright.header,
             QString("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    const QString assets = "lib/dusarkalvora/data/dusar_assets/assets/";
    QVERIFY2(QFileInfo::exists(packageFile(assets + asset)), qPrintable(asset));
    QCOMPARE(copyright.licenceOf("assets/assets/" + asset), licence);
    QVERIFY2(copyright.licenceTexts.value(licence).size() > 100, qPrintable(licence));

    // No font is shipped without a free licence of its own.
    for (const QString &font :
         QDir(packageFile(assets + "fonts")).entryList({"*.ttf"}, QDir::Files))
        QVERIFY2(copyright.licenceOf("assets/assets/fonts/" + font) == "OFL-1.1", qPrintable(font));
}

void TestDebianPackage::manualPages_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("dusarkalvora") << "dusarkalvora";
    QTest::newRow("dusarkalvora-cli") << "dusarkalvora-cli";
}

void TestDebianPackage::manualPages() {
    QFETCH(QString, command);
    QVERIFY(QFileInfo(packageFile("bin/" + command)).isSymLink());
    const QString page = packageFile("share/man/man1/" + command + ".1.gz");
    QVERIFY2(gzipHeaderFault(page).isEmpty(), qPrintable(gzipHeaderFault(page)));

    // man formats it without a complaint (on standard error), as lintian checks it.
    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    check.setProcessEnvironment(env);
    check.setStandardOutputFile(QProcess::nullDevice());
    test_process::start(check, "man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page});
    QVERIFY(check.waitForFinished(60000));
    const QString complaints = QString::fromLocal8Bit(check.readAllStandardError());
    QCOMPARE(check.exitCode(), 0);
    QVERIFY2(complaints.trimmed().isEmpty(), qPrintable(complaints));

    const Result rendered = renderedPage(page);
    QCOMPARE(rendered.exitCode, 0);
    const QString text = rendered.output.simplified();
    QVERIFY2(text.contains("NAME " + command + " - "), qPrintable(text.left(200)));
    for (const char *section : {"SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "FILES"})
        QVERIFY2(text.contains(section), section);
    for (const char *name : {"DUSAR_API_BASE_URL", "DUSAR_SITE_URL", "shared_preferences.ini",
                             "reading_places.json", "app_database.db", ".hive"})
        QVERIFY2(text.contains(name), qPrintable(command + ": " + name));
}

void TestDebianPackage::cliManualPageNamesEveryCommand() {
    // The installed tool's own list of its commands (on standard error, exit status 2).
    const Result help = run(packageFile("bin/dusarkalvora-cli"), {"--help"});
    QCOMPARE(help.exitCode, 2);
    QVERIFY2(help.output.contains("usage: dusarkalvora-cli COMMAND"), qPrintable(help.output));
    const Result rendered = renderedPage(packageFile("share/man/man1/dusarkalvora-cli.1.gz"));
    QCOMPARE(rendered.exitCode, 0);
    const QString page = rendered.output.simplified();

    int commands = 0;
    for (const QString &line : help.output.split('\n')) {
        if (!line.startsWith("  "))
            continue;
        // "  WORDS ARGUMENTS   explanation": the words are the leading lower-case ones.
        const QString usage = line.section(QRegularExpression(" {3,}"), 0, 0).trimmed();
        QStringList words;
        for (const QString &token : usage.split(' ', Qt::SkipEmptyParts)) {
            if (!QRegularExpression("^[a-z][a-z-]*$").match(token).hasMatch())
                break;
            words << token;
        }
        QVERIFY2(!words.isEmpty(), qPrintable(line));
        ++commands;
        // Each command heads an entry of its own (the tag of an indented paragraph).
        const QRegularExpression entry("^ {7}" + QRegularExpression::escape(words.join(' ')) +
                                           "( |$)",
                                       QRegularExpression::MultilineOption);
        QVERIFY2(entry.match(rendered.output).hasMatch(),
                 qPrintable("no entry for " + words.join(' ')));
        const QRegularExpression option("--[a-z][a-z-]*");
        for (auto it = option.globalMatch(usage); it.hasNext();) {
            const QString name = it.next().captured(0);
            QVERIFY2(page.contains(name), qPrintable(words.join(' ') + ": no option " + name));
        }
    }
    QVERIFY2(commands > 1, qPrintable(help.output));
}

DUSAR_TEST_MAIN(TestDebianPackage, QCoreApplication)
#include "test_debian_package.moc"
