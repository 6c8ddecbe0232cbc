#pragma once

#include "child_process.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the built dusarkalvora-cli (from DUSAR_BIN_DIR) as a separate process.
namespace test_cli {

inline QString program() {
    return qEnvironmentVariable("DUSAR_BIN_DIR") + QStringLiteral("/dusarkalvora-cli");
}

struct Run {
    // The exit code; -1 when the process did not finish in time, -2 when it crashed.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// stdin, when given, is written and closed before waiting.
inline Run run(const QStringList &arguments, const QByteArray &stdinData = {},
               int timeoutMs = 60000) {
    QProcess process;
    test_process::start(process, program(), arguments);
    Run result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    if (!stdinData.isEmpty())
        process.write(stdinData);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// A run with its output and error output read as UTF-8 text.
struct TextRun {
    int code = -1;
    QString out;
    QString err;
};

inline TextRun runText(const QStringList &arguments) {
    const Run result = run(arguments);
    return {result.code, QString::fromUtf8(result.out), QString::fromUtf8(result.err)};
}

} // namespace test_cli
