#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The built publisher stand-in, started for one test on a free loopback port and stopped
// (SIGTERM) when the object goes, or when the test process ends without stopping it (a crash).
class StubProcess {
public:
    explicit StubProcess(const QStringList &arguments);
    ~StubProcess();
    StubProcess(const StubProcess &) = delete;
    StubProcess &operator=(const StubProcess &) = delete;

    static QString program();

    bool started() const { return _port != 0; }
    quint16 port() const { return _port; }
    qint64 processId() const { return _process.processId(); }
    // http://127.0.0.1:P/ (the site) and http://127.0.0.1:P/api/ (the API server).
    QString siteUrl() const;
    QString apiUrl() const;

    // Everything the stand-in printed so far.
    QByteArray output();
    QByteArray log();

    // With --hold-after: lets held volume bodies go on, or holds the next ones at the mark
    // again. Each returns once the stand-in has taken the switch.
    void release();
    void hold();

    // Sends SIGTERM (or SIGINT) and waits; the exit code, or -1 when it did not end cleanly.
    int stop(bool interrupt = false);

private:
    void command(const QByteArray &line, const QByteArray &answer);

    QProcess _process;
    quint16 _port = 0;
    QByteArray _output;
    QByteArray _log;
    qsizetype _answered = 0; // how far the output has been searched for answers
};
