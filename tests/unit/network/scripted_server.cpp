/*
 * Answers HTTP requests on the loopback address with a prepared sequence of timed writes. The
 * constructor listens on a free port and hands each new connection to serve(), which gathers bytes
 * until the head and the declared body are complete, stores the raw request and starts a
 * ScriptRunner with a copy of the current script. A script must therefore be set before the
 * request is complete, and changing it later affects only later requests. Everything runs on the
 * event loop, so the test has to keep that turning.
 */
#include "scripted_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
// Writes the steps of a script to one connection, each after its pause.
class ScriptRunner : public QObject {
public:
    ScriptRunner(QTcpSocket *socket, ScriptedServer::Script script)
        : QObject(socket), _socket(socket), _script(std::move(script)) {}

    // Each timer starts only after the previous write, so the pauses add up: steps of 50 and 50 ms
    // write at about 50 and 100 ms.
    void next() {
        if (_index >= _script.steps.size()) {
            if (_script.close)
                _socket->disconnectFromHost();
            return;
        }
        const ScriptedServer::Step step = _script.steps[_index++];
        QTimer::singleShot(step.delayMs, this, [this, step] {
            _socket->write(step.data);
            // Hands the piece to the system now, so that it is not held back and joined with the
            // next one.
            _socket->flush();
            next();
        });
    }

private:
    QTcpSocket *_socket;
    ScriptedServer::Script _script;
    qsizetype _index = 0;
};
} // namespace

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent) {
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen on the loopback address");
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server.nextPendingConnection())
            serve(socket);
    });
}

QString ScriptedServer::url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port()) + path;
}

void ScriptedServer::answer(int status, const QByteArray &body, const Headers &headers) {
    setScript({{{0, reply(status, body, headers)}}, true});
}

QByteArray ScriptedServer::reply(int status, const QByteArray &body, const Headers &headers,
                                 bool withLength) {
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    if (withLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text + body;
}

QList<QByteArray> ScriptedServer::headerLines(const QByteArray &request) {
    const qsizetype end = request.indexOf("\r\n\r\n");
    QList<QByteArray> lines = request.left(end).split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

QByteArray ScriptedServer::body(const QByteArray &request) {
    const qsizetype end = request.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : request.mid(end + 4);
}

void ScriptedServer::serve(QTcpSocket *socket) {
    socket->setParent(this);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        *received += socket->readAll();
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : headerLines(*received)) {
            // The header name with its colon is 15 characters long, so mid(15) starts at the
            // value. Without this header the length stays 0.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // A body may arrive in several reads. With the blank line at 120 and a length of 30, the
        // request is complete at 154 bytes.
        if (received->size() < end + 4 + length)
            return;
        _requests.append(*received);
        received->clear();
        socket->disconnect(this);

        // The runner belongs to the socket and goes with it.
        auto *runner = new ScriptRunner(socket, _script);
        runner->next();
    });
}
