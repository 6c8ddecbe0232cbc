#pragma once

// What the tests of the installed program share: running tools, the files an installed tree
// holds, and starting the program from a tree.
#include "support/child_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace package_support {
inline constexpr const char *kAppId = "example.kalvora.dusarkalvora";
inline const QStringList kIconSizes{"16x16", "24x24",   "32x32",   "48x48",
                                    "64x64", "128x128", "256x256", "512x512"};

struct Result {
    int exitCode = -1;
    QString output;
};

// Runs program to its end (at most timeoutMs) and gives its exit code and merged output.
inline Result run(const QString &program, const QStringList &arguments, int timeoutMs = 120000,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(env);
    test_process::start(process, program, arguments);
    if (!process.waitForStarted(10000))
        return {-1, program + ": " + process.errorString()};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, program + " timed out\n" + QString::fromLocal8Bit(process.readAll())};
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// The ids of the shown windows of process pid titled exactly title, through xdotool.
inline QStringList windowsTitled(qint64 pid, const QString &title) {
    const Result search =
        run("xdotool",
            // --all: xdotool's conditions otherwise match a window that meets any one of them.
            {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
             "^" + title + "$"},
            5000);
    return search.output.split('\n', Qt::SkipEmptyParts);
}

// What a tree of the installed program must hold, relative to its prefix (/usr in the package).
inline QStringList expectedFiles() {
    QStringList files{"bin/dusarkalvora",
                      "bin/dusarkalvora-cli",
                      "lib/dusarkalvora/dusarkalvora",
                      "lib/dusarkalvora/dusarkalvora-cli",
                      "lib/dusarkalvora/libdusar_engine.so",
                      "lib/dusarkalvora/data/libapp.so",
                      "lib/dusarkalvora/data/dusar_assets/assets/fonts/Poppins-Regular.ttf",
                      "lib/dusarkalvora/data/dusar_assets/assets/fonts/Montserrat-SemiBold.ttf",
                      "lib/dusarkalvora/data/dusar_assets/assets/fonts/MeQuran.ttf",
                      "lib/dusarkalvora/data/dusar_assets/assets/svg/logo.svg",
                      "lib/dusarkalvora/data/dusar_assets/assets/languages/uz-UZ.json",
                      "lib/dusarkalvora/data/dusar_assets/assets/sarvona_with_roviys.db",
                      "lib/dusarkalvora/data/dusar_assets/assets/kalvora.muqaddima.encrypted.db",
                      "share/doc/dusarkalvora/licenses/Montserrat-OFL.txt",
                      "share/doc/dusarkalvora/copyright",
                      "share/doc/dusarkalvora/changelog.gz",
                      "share/man/man1/dusarkalvora.1.gz",
                      "share/man/man1/dusarkalvora-cli.1.gz",
                      QString("share/applications/%1.desktop").arg(kAppId),
                      QString("share/metainfo/%1.metainfo.xml").arg(kAppId),
                      QString("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)};
    for (const QString &size : kIconSizes)
        files << QString("share/icons/hicolor/%1/apps/%2.png").arg(size, kAppId);
    return files;
}

// Starts prefix/bin/dusarkalvora with the start-up probe and checks that it shows its window,
// paints the splash and then the home screen from the tree under prefix, and ends with 0.
inline void startsFromTheTree(const QString &prefix) {
    const QString program = QDir(prefix).absoluteFilePath("bin/dusarkalvora");
    const QString programDir = QFileInfo(program).canonicalFilePath().section('/', 0, -2);
    QVERIFY2(programDir.startsWith(QFileInfo(prefix).canonicalFilePath()), qPrintable(programDir));

    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tree alone: no assets root of the build tree, the X display of the test.
    env.remove("DUSAR_ASSETS_ROOT");
    env.remove("DUSAR_BIN_DIR");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DUSAR_STARTUP_PROBE", "1");
    reader.setProcessEnvironment(env);
    reader.setWorkingDirectory(QDir::tempPath());
    test_process::start(reader, program, {});
    QVERIFY2(reader.waitForStarted(10000), qPrintable(reader.errorString()));

    QString errors;
    QDeadlineTimer deadline(60000);
    while (!errors.contains("splash-painted") && reader.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        reader.waitForReadyRead(200);
        errors += QString::fromLocal8Bit(reader.readAllStandardError());
    }
    QVERIFY2(errors.contains("startup-probe: splash-painted"), qPrintable(errors));

    // While it runs: one window with the title, and the engine and application library mapped
    // from the tree.
    if (reader.state() == QProcess::Running) {
        QFile maps(QString("/proc/%1/maps").arg(reader.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString mapped = QString::fromLocal8Bit(maps.readAll());
        QVERIFY2(mapped.contains(programDir + "/data/libapp.so"), qPrintable(programDir));
        QVERIFY2(mapped.contains(programDir + "/libdusar_engine.so"), qPrintable(programDir));
        QCOMPARE(windowsTitled(reader.processId(), "Dusar kalvora").size(), 1);
    }

    const bool finished = reader.waitForFinished(60000);
    errors += QString::fromLocal8Bit(reader.readAllStandardError());
    if (!finished) {
        reader.kill();
        reader.waitForFinished(5000);
    }
    QVERIFY2(finished, qPrintable(errors));
    QCOMPARE(reader.exitStatus(), QProcess::NormalExit);
    QVERIFY2(reader.exitCode() == 0, qPrintable(errors));
    const QRegularExpression home(
        "home-painted [0-9.]+ rss-kb ([0-9]+) hwm-kb [0-9]+ assets (\\S+)");
    const QRegularExpressionMatch match = home.match(errors);
    QVERIFY2(match.hasMatch(), qPrintable(errors));
    QVERIFY(match.captured(1).toLongLong() > 0);
    QCOMPARE(match.captured(2), programDir + "/data/dusar_assets");
    QVERIFY2(!errors.contains("font not loaded"), qPrintable(errors));
    QVERIFY2(!errors.contains("engine: cannot load"), qPrintable(errors));
}
} // namespace package_support
