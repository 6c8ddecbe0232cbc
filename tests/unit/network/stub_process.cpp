#include "stub_process.h"
#include "support/child_process.h"

#include <QDeadlineTimer>
#include <QDir>

#include <csignal>

QString StubProcess::program() {
    return QDir(qEnvironmentVariable("DUSAR_BIN_DIR")).filePath(QStringLiteral("publisher_stub"));
}

StubProcess::StubProcess(const QStringList &arguments) {
    test_process::start(_process, program(),
                        QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!_process.waitForStarted(10000))
        return;
    // The first line names the port.
    const QDeadlineTimer deadline(10000);
    while (!_output.contains('\n') && !deadline.hasExpired() &&
           _process.state() == QProcess::Running) {
        _process.waitForReadyRead(int(deadline.remainingTime()));
        _output += _process.readAllStandardOutput();
    }
    const QByteArray first = _output.left(_output.indexOf('\n'));
    // The prefix is 13 characters long, so "listening on 40123" gives 40123. Without that prefix,
    // or with a number that does not parse, _port stays 0 and started() is false.
    if (first.startsWith("listening on "))
        _port = quint16(first.mid(13).toUInt());
}

StubProcess::~StubProcess() {
    if (_process.state() != QProcess::NotRunning)
        stop();
}

QString StubProcess::siteUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(_port);
}
QString StubProcess::apiUrl() const {
    return siteUrl() + QStringLiteral("api/");
}

QByteArray StubProcess::output() {
    _output += _process.readAllStandardOutput();
    return _output;
}

QByteArray StubProcess::log() {
    _log += _process.readAllStandardError();
    return _log;
}

void StubProcess::command(const QByteArray &line, const QByteArray &answer) {
    _process.write(line + '\n');
    _process.waitForBytesWritten(10000);
    const QByteArray expected = answer + '\n';
    // The deadline only keeps a broken stand-in from hanging the test.
    const QDeadlineTimer deadline(10000);
    qsizetype at = -1;
    // Searching from _answered skips answers to earlier commands: after a "released" line found at
    // offset 20 the next search begins at 29, so a second release() waits for its own answer.
    while ((at = output().indexOf(expected, _answered)) < 0 && !deadline.hasExpired() &&
           _process.state() == QProcess::Running)
        _process.waitForReadyRead(int(deadline.remainingTime()));
    if (at >= 0)
        _answered = at + expected.size();
}

void StubProcess::release() {
    command("release", "released");
}

void StubProcess::hold() {
    command("hold", "holding");
}

int StubProcess::stop(bool interrupt) {
    if (_process.state() == QProcess::NotRunning)
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    ::kill(pid_t(_process.processId()), interrupt ? SIGINT : SIGTERM);
    if (!_process.waitForFinished(10000)) {
        _process.kill();
        _process.waitForFinished();
        return -1;
    }
    output();
    log();
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}
