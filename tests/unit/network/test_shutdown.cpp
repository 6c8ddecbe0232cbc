// The end of the run ends the work still in flight: a request waiting on a silent server and a
// secret-store read both finish (failing) once the event loop has quit, a worker thread still
// busy is waited for, and nothing new starts. A request whose client goes while it waits ends too.
#include "support/test_env.h"

#include "core/shutdown.h"
#include "core/worker_thread.h"
#include "utils/network/http_client.h"
#include "utils/network/http_error.h"
#include "utils/settings/secret_store.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {
struct Outcome {
    bool done = false;
    bool cancelled = false;
    QString error;
};

QCoro::Task<> request(HttpClient *client, QString url, Outcome *outcome) {
    try {
        co_await client->get(url);
    } catch (const HttpClientError &error) {
        outcome->cancelled = error.kind() == HttpClientError::Kind::Cancel;
        outcome->error = QString::fromStdString(error.what());
    }
    outcome->done = true;
}

QCoro::Task<> runWorker(QThread *thread, Outcome *outcome) {
    co_await dusar::startAndAwait{thread};
    outcome->done = true;
}

// A loopback server that takes connections and never answers.
struct SilentServer {
    QTcpServer server;
    QList<QTcpSocket *> held;

    bool listen() {
        QObject::connect(&server, &QTcpServer::newConnection, &server,
                         [this] { held << server.nextPendingConnection(); });
        return server.listen(QHostAddress::LocalHost);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/slow").arg(server.serverPort());
    }
};

QCoro::Task<> readSecret(Outcome *outcome) {
    try {
        co_await SecretStore::read(QStringLiteral("token"));
    } catch (const std::exception &error) {
        outcome->error = QString::fromStdString(error.what());
    }
    outcome->done = true;
}
} // namespace

class TestShutdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: the end of the run below is for good.
    void requestEndsWhenItsClientGoes_data() {
        QTest::addColumn<bool>("later");
        QTest::newRow("deleted at once") << false;
        // As a client replaced by a new configuration goes.
        QTest::newRow("deleted later") << true;
    }
    void requestEndsWhenItsClientGoes() {
        QFETCH(bool, later);
        SilentServer silent;
        QVERIFY(silent.listen());
        auto *client = new HttpClient;
        Outcome waiting;
        request(client, silent.url(), &waiting);
        QTRY_COMPARE(silent.held.size(), 1);
        QCOMPARE(Shutdown::inFlight(), 1);
        if (later)
            client->deleteLater();
        else
            delete client;
        QTRY_VERIFY(waiting.done);
        QVERIFY(waiting.cancelled);
        QVERIFY2(waiting.error.contains("the client was closed"), qPrintable(waiting.error));
        QCOMPARE(Shutdown::inFlight(), 0);
        QVERIFY(!Shutdown::isEnding());
    }

    void inFlightWorkEndsWhenTheLoopQuits() {
        SilentServer silent;
        QVERIFY(silent.listen());
        const QString url = silent.url();
        QList<QTcpSocket *> &held = silent.held;

        HttpClient client;
        Outcome waiting;
        request(&client, url, &waiting);
        QTRY_COMPARE(held.size(), 1);
        Outcome secret;
        readSecret(&secret);
        // A worker that is still busy a while after the end has begun.
        std::atomic<bool> ending = false;
        connect(&Shutdown::instance(), &Shutdown::ending, this, [&] { ending = true; });
        const std::unique_ptr<QThread> thread(QThread::create([&ending] {
            while (!ending)
                QThread::msleep(5);
            QThread::msleep(300);
        }));
        Outcome worker;
        runWorker(thread.get(), &worker);
        QCOMPARE(Shutdown::inFlight(), 3);
        QVERIFY(!waiting.done);
        QVERIFY(!secret.done);
        QVERIFY(!worker.done);
        QVERIFY(!Shutdown::isEnding());

        // What the application's quit does.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QVERIFY(Shutdown::isEnding());
        QVERIFY(waiting.done);
        QVERIFY(waiting.cancelled);
        QVERIFY(waiting.error.contains("the program is closing"));
        QVERIFY(secret.done);
        QVERIFY(secret.error.contains("the program is closing"));
        QVERIFY(worker.done);
        QCOMPARE(Shutdown::inFlight(), 0);

        // Nothing new starts.
        Outcome late;
        request(&client, url, &late);
        QTRY_VERIFY(late.done);
        QVERIFY(late.cancelled);
        QCOMPARE(held.size(), 1);
    }
};

DUSAR_TEST_MAIN(TestShutdown, QCoreApplication)
#include "test_shutdown.moc"
