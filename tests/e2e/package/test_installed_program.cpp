// The installed program: `cmake --install` into a temporary prefix (no root rights, nothing
// installed on the system) gives a tree that validates and a program that starts from it, shows
// its window on the X display and paints its screens with the libraries and assets of that tree.
// The Debian package is test_debian_package's.
#include "package_support.h"
#include "support/test_env.h"

#include <QTemporaryDir>

using namespace package_support;

class TestInstalledProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedTreeIsCompleteAndValid();
    void installedProgramStarts();

private:
    QTemporaryDir _work;
    QString _prefix;
};

void TestInstalledProgram::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (scripts/test provides one)");
    for (const char *tool : {"desktop-file-validate", "appstreamcli", "readelf", "xdotool"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QString("%1 is missing: run scripts/setup").arg(tool)));
    QVERIFY(_work.isValid());
    _prefix = _work.filePath("prefix");
    const Result install =
        run(DUSAR_CMAKE_COMMAND, {"--install", DUSAR_BUILD_DIR, "--prefix", _prefix});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestInstalledProgram::installedTreeIsCompleteAndValid() {
    const QDir prefix(_prefix);
    for (const QString &file : expectedFiles())
        QVERIFY2(QFileInfo::exists(prefix.filePath(file)), qPrintable(file));
    // The command in bin is a relative link into the program's folder.
    const QFileInfo command(prefix.filePath("bin/dusarkalvora"));
    QVERIFY(command.isSymLink());
    QCOMPARE(QFile::symLinkTarget(command.filePath()),
             prefix.filePath("lib/dusarkalvora/dusarkalvora"));
    QVERIFY(QFileInfo(prefix.filePath("lib/dusarkalvora/dusarkalvora")).isExecutable());
    // So is the tool's, which finds the assets beside itself as the program does.
    QCOMPARE(QFile::symLinkTarget(prefix.filePath("bin/dusarkalvora-cli")),
             prefix.filePath("lib/dusarkalvora/dusarkalvora-cli"));
    QVERIFY(QFileInfo(prefix.filePath("lib/dusarkalvora/dusarkalvora-cli")).isExecutable());

    // Run paths point into the tree only, never back at the build folder.
    for (const char *binary : {"lib/dusarkalvora/dusarkalvora", "lib/dusarkalvora/data/libapp.so",
                               "lib/dusarkalvora/libdusar_engine.so"}) {
        const Result dynamic = run("readelf", {"-d", prefix.filePath(binary)});
        QCOMPARE(dynamic.exitCode, 0);
        QVERIFY2(dynamic.output.contains("$ORIGIN"),
                 qPrintable(QString(binary) + "\n" + dynamic.output));
        QVERIFY2(!dynamic.output.contains(DUSAR_BUILD_DIR), qPrintable(binary));
    }

    // Every PNG icon has the size its folder names (width and height of the PNG header).
    for (const QString &size : kIconSizes) {
        QFile icon(
            prefix.filePath(QString("share/icons/hicolor/%1/apps/%2.png").arg(size, kAppId)));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        const QByteArray header = icon.read(24);
        QCOMPARE(header.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
        const auto bigEndian = [&header](int at) {
            return (quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16) |
                   (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3]));
        };
        QCOMPARE(QString("%1x%2").arg(bigEndian(16)).arg(bigEndian(20)), size);
    }

    const QString desktop = prefix.filePath(QString("share/applications/%1.desktop").arg(kAppId));
    const Result desktopCheck = run("desktop-file-validate", {desktop});
    QVERIFY2(desktopCheck.exitCode == 0 && desktopCheck.output.trimmed().isEmpty(),
             qPrintable(desktopCheck.output));
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString entryText = QString::fromUtf8(entry.readAll());
    QVERIFY(entryText.contains("\nExec=dusarkalvora\n"));
    QVERIFY(entryText.contains(QString("\nIcon=%1\n").arg(kAppId)));

    const QString metainfo = prefix.filePath(QString("share/metainfo/%1.metainfo.xml").arg(kAppId));
    const Result metainfoCheck =
        run("appstreamcli", {"validate", "--no-net", "--pedantic", metainfo});
    QVERIFY2(metainfoCheck.exitCode == 0, qPrintable(metainfoCheck.output));
}

void TestInstalledProgram::installedProgramStarts() {
    startsFromTheTree(_prefix);
}

DUSAR_TEST_MAIN(TestInstalledProgram, QCoreApplication)
#include "test_installed_program.moc"
