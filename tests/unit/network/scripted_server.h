#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

// A loopback HTTP server for the client tests: it records every request as raw bytes and answers
// each with the same script of timed writes, so that tests control every byte and every pause.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    struct Step {
        int delayMs = 0;
        QByteArray data;
    };
    struct Script {
        QList<Step> steps;
        // Close the connection after the last step; false keeps it open and silent.
        bool close = true;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit ScriptedServer(QObject *parent = nullptr);

    quint16 port() const { return _server.serverPort(); }
    QString url(const QString &path = {}) const;

    void setScript(Script script) { _script = std::move(script); }
    // One complete reply at once.
    void answer(int status, const QByteArray &body, const Headers &headers = {});

    const QList<QByteArray> &requests() const { return _requests; }

    // The text of a reply: status line, the headers, Content-Length (unless withLength is false),
    // "Connection: close", and the body.
    static QByteArray reply(int status, const QByteArray &body, const Headers &headers = {},
                            bool withLength = true);
    // The header lines of a raw request, in order, without the request line.
    static QList<QByteArray> headerLines(const QByteArray &request);
    static QByteArray body(const QByteArray &request);

private:
    void serve(class QTcpSocket *socket);

    QTcpServer _server;
    Script _script;
    QList<QByteArray> _requests;
};
