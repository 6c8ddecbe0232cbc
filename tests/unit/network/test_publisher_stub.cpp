// The publisher stand-in as the reader and the end-to-end tests use it: its addresses, the
// sign-in and download rules, and its fault switches.
#include "stub_process.h"
#include "support/child_process.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "utils/network/http_client.h"
#include "utils/network/http_error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;
using Kind = HttpClientError::Kind;

namespace {
// Runs the task to its end and turns a client error into a value: the error if the request failed,
// nullopt if it succeeded. The reply of a success is dropped, and an exception of another type
// passes through to the caller.
std::optional<HttpClientError> failureOf(QCoro::Task<HttpResponse> task) {
    try {
        dusar::waitFor(std::move(task));
    } catch (const HttpClientError &error) {
        return error;
    }
    return std::nullopt;
}

// Whether process pid is a publisher stand-in still running (not gone, not a zombie waiting for
// whoever took it over to reap it).
bool standInRuns(qint64 pid) {
    // A process that is gone has no entry under /proc, so a failed open of either file counts as
    // not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one. In "4711 (name) S 1 ..." the state letter is two characters
    // after it; Z marks a zombie.
    const qsizetype afterName = fields.lastIndexOf(')');
    if (afterName < 0 || fields.mid(afterName + 2, 1) == "Z")
        return false;
    return commandLine.readAll().contains("publisher_stub");
}

// An empty token still sends the header, as "Bearer " with nothing after it; the sign-in helper
// and the first refusal in downloadNeedsAToken rely on that. The content type is the one the
// account requests need for their forms.
RequestOptions bearer(const QString &token) {
    RequestOptions options;
    options.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    options.contentType = "application/x-www-form-urlencoded";
    return options;
}
} // namespace

class TestPublisherStub : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    // The exact bytes written to 236.db, against which whole, cut and shortened downloads are
    // compared.
    QByteArray _volume236;

    void writeFile(const QString &name, const QByteArray &content) {
        QFile file(_volumes.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Extra switches go after the common ones. Test mode is what makes the first token
    // "test-token-1" and the confirmation code 12345, both of which are compared literally below.
    QStringList volumeArgs(QStringList more = {}) const {
        return QStringList{QStringLiteral("--volumes"), _volumes.path(),
                           QStringLiteral("--test-mode")} +
               more;
    }

    // Signs in the demo account and returns the token.
    QString signIn(HttpClient &client) {
        // The client's base must be the API address, since the path is relative. A refused sign-in
        // throws out of waitFor; a reply without a token gives an empty string, because missing
        // JSON values convert to empty ones.
        const HttpResponse reply = dusar::waitFor(
            client.post(QStringLiteral("v2/auth"),
                        {{QStringLiteral("username"), QStringLiteral("demo@kalvora.example")},
                         {QStringLiteral("password"), QStringLiteral("demo1234")}},
                        bearer(QString())));
        return reply.data.toObject().value("payload").toObject().value("token").toString();
    }

    // The address of volume 236's file, as the stand-in gives it to the holder of token.
    static QString volumeAddress(HttpClient &client, const QString &token) {
        // Only the first entry of the returned array is used. Its address already carries the
        // ticket, so the caller can fetch it without the token. Like signIn(), this needs a client
        // based at the API address.
        const HttpResponse reply =
            dusar::waitFor(client.get(QStringLiteral("v1/download/236"), bearer(token)));
        return reply.data.toArray().at(0).toObject().value("aws_url").toString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(QFile::exists(StubProcess::program()));
        // The pattern repeats every 251 bytes, as 7 and 251 share no factor. That is no power of
        // two, so blocks of such a size that were lost, doubled or swapped show up as a
        // difference: byte 0 is 0, byte 1 is 7, byte 36 is 252 % 251 = 1.
        for (int i = 0; i < 200000; ++i)
            _volume236 += char(i * 7 % 251);
        writeFile(QStringLiteral("236.db"), _volume236);
        // A second volume whose content doesn't matter: it serves the catalogue, the --tas-ix
        // switch and the check that a ticket fits one volume only.
        writeFile(QStringLiteral("365.db"), QByteArray(1000, 'x'));
        // This file and the next are decoys that must stay out of the catalogue. "12a.db" has the
        // right ending and starts with digits, so it would catch a check that reads only the
        // leading number.
        writeFile(QStringLiteral("notes.txt"), "not a volume");
        writeFile(QStringLiteral("12a.db"), "not a volume either");
        writeFile(QStringLiteral("catalogue.json"),
                  R"([{"id":365,"title":"Own title","description":"Own description"}])");
    }

    void startsOnAFreePortAndNamesTheAccount() {
        StubProcess stub(volumeArgs());
        QVERIFY(stub.started());
        // Output arrives in pieces, so both lines must be complete, newline included, before they
        // are split and compared.
        QTRY_VERIFY(stub.output().count('\n') >= 2);
        const QList<QByteArray> lines = stub.output().split('\n');
        QCOMPARE(lines.at(0), "listening on " + QByteArray::number(stub.port()));
        QCOMPARE(lines.at(1), QByteArray("account: demo@kalvora.example demo1234"));
        QCOMPARE(stub.stop(), 0);
    }

    void stopsCleanlyOnSignals_data() {
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("SIGTERM") << false;
        QTest::newRow("SIGINT") << true;
    }
    void stopsCleanlyOnSignals() {
        QFETCH(bool, interrupt);
        // A pending delayed reply must not hold the exit back.
        StubProcess stub(volumeArgs({QStringLiteral("--delay-ms"), QStringLiteral("60000")}));
        QVERIFY(stub.started());
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 0ms, 0ms});
        auto pending = client.get(QStringLiteral("v2/kalvora"));
        // Lets the event loop send the request, so that a reply is already waiting out its minute
        // when the signal comes.
        QTest::qWait(100);
        QCOMPARE(stub.stop(interrupt), 0);
        QVERIFY(stub.log().contains("publisher_stub: stopped"));
        // Whether the interrupted request got its answer or lost its connection, it is over.
        failureOf(std::move(pending));
    }

    // A test process that dies without stopping its stand-in (a crash) takes the stand-in along.
    void standInEndsWithTheTestProcess() {
        QProcess holder;
        test_process::start(holder, QCoreApplication::applicationDirPath() + "/stub_holder",
                            volumeArgs());
        QVERIFY2(holder.waitForStarted(10000), qPrintable(holder.errorString()));
        QByteArray line;
        // The condition is evaluated again on each poll and reading empties the buffer, so the
        // pieces are added up until the line is whole.
        QTRY_VERIFY_WITH_TIMEOUT((line += holder.readAllStandardOutput()).contains('\n'), 30000);
        QVERIFY2(line.startsWith("stand-in "), line.constData());
        const qint64 standIn = line.mid(9).trimmed().toLongLong();
        QVERIFY(standIn > 0);
        QVERIFY(standInRuns(standIn));

        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY_WITH_TIMEOUT(!standInRuns(standIn), 30000);
    }

    // The last two rows give a known option a malformed value: "/x" lacks the "=status" part, and
    // "login" lacks the ":password" part.
    void refusesBadCommandLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("port not a number") << QStringList{"--port", "abc"};
        QTest::newRow("status without code") << QStringList{"--status", "/x"};
        QTest::newRow("account without password") << QStringList{"--account", "login"};
    }
    void refusesBadCommandLines() {
        QFETCH(QStringList, arguments);
        QProcess process;
        test_process::start(process, StubProcess::program(), arguments);
        // A refused command line must end the process by itself; one that was accepted would keep
        // serving and fail this wait.
        QVERIFY(process.waitForFinished(10000));
        // Code 2 sets a refusal apart from the 0 of an orderly stop.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage:"));
    }

    void catalogueFromTheVolumesFolder() {
        StubProcess stub(volumeArgs());
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        const HttpResponse reply = dusar::waitFor(client.get(QStringLiteral("v2/kalvora")));
        const QJsonObject body = reply.data.toObject();
        QCOMPARE(body.value("success").toBool(), true);
        QVERIFY(body.value("display_message").isString());
        const QJsonArray payload = body.value("payload").toArray();
        // The folder holds five files, but only 236.db and 365.db are volumes: notes.txt, 12a.db
        // and catalogue.json must not be listed.
        QCOMPARE(payload.size(), 2);
        const QJsonObject first = payload.at(0).toObject();
        const QJsonObject second = payload.at(1).toObject();
        QCOMPARE(first.value("id").toInteger(), 236);
        QCOMPARE(first.value("title").toString(), QStringLiteral("Саҳиҳул Сарвона"));
        QCOMPARE(second.value("id").toInteger(), 365);
        QCOMPARE(second.value("title").toString(), QStringLiteral("Own title"));
        QCOMPARE(second.value("description").toString(), QStringLiteral("Own description"));

        const QString cover = first.value("image").toString();
        QCOMPARE(cover, stub.siteUrl() + "covers/236.png");
        // The cover's address is absolute, so it replaces the client's API base instead of being
        // appended to it.
        const HttpResponse picture = dusar::waitFor(client.get(cover, std::nullopt));
        QCOMPARE(picture.header("Content-Type"), QByteArray("image/png"));
        // The eight bytes with which every PNG file starts.
        QVERIFY(picture.body.startsWith("\x89PNG\r\n\x1a\n"));
    }

    void signIn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("demo account") << QStringList{} << "demo@kalvora.example"
                                      << "demo1234" << 200;
        QTest::newRow("wrong password") << QStringList{} << "demo@kalvora.example"
                                        << "nope" << 401;
        QTest::newRow("unknown login") << QStringList{} << "who@kalvora.example"
                                       << "demo1234" << 401;
        QTest::newRow("own account")
            << QStringList{"--account", "+998901112233:s3cret"} << "+998901112233"
            << "s3cret" << 200;
        // An account given on the command line takes the demo account's place; it is not added
        // beside it.
        QTest::newRow("own account replaces the demo")
            << QStringList{"--account", "+998901112233:s3cret"} << "demo@kalvora.example"
            << "demo1234" << 401;
    }
    // Qt Test runs this slot, which takes no arguments; the overload that takes a client is the
    // helper used by the other tests.
    void signIn() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        StubProcess stub(volumeArgs(arguments));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        const FormBody form{{QStringLiteral("username"), login},
                            {QStringLiteral("password"), password},
                            {QStringLiteral("type"), QStringLiteral("dusarkalvora")},
                            {QStringLiteral("version"), QStringLiteral("1.1.1")},
                            {QStringLiteral("os"), QStringLiteral("windows")}};
        RequestOptions options;
        options.contentType = "application/x-www-form-urlencoded";
        // Accepts every status, so a 401 comes back as a reply whose body can be examined instead
        // of being thrown.
        options.validateStatus = [](int) { return true; };
        const HttpResponse reply =
            dusar::waitFor(client.post(QStringLiteral("v2/auth"), form, options));
        QCOMPARE(reply.statusCode, status);
        const QJsonObject body = reply.data.toObject();
        if (status == 200) {
            const QJsonObject payload = body.value("payload").toObject();
            QCOMPARE(payload.value("token").toString(), QStringLiteral("test-token-1"));
            QCOMPARE(payload.value("username").toString(), login);
            QVERIFY(payload.value("first_name").isString());
        } else {
            // A wrong password and an unknown login get the same code and text, so the answer
            // doesn't tell which of the two was wrong.
            QCOMPARE(body.value("errorCode").toInt(), 7005);
            QCOMPARE(body.value("display_message").toString(),
                     QStringLiteral("Incorrect username or password."));
        }
    }

    void downloadNeedsAToken() {
        StubProcess stub(volumeArgs());
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        // Sends the header with an empty token; the made-up token below must be refused with the
        // same status.
        auto refused = failureOf(client.get(QStringLiteral("v1/download/236"), bearer(QString())));
        QVERIFY(refused);
        QCOMPARE(refused->response()->statusCode, 401);
        QCOMPARE(refused->response()->data.toObject().value("display_message").toString(),
                 QStringLiteral("Unauthorized"));
        refused = failureOf(client.get(QStringLiteral("v1/download/236"), bearer("forged")));
        QVERIFY(refused);
        QCOMPARE(refused->response()->statusCode, 401);

        const QString token = signIn(client);
        const HttpResponse reply =
            dusar::waitFor(client.get(QStringLiteral("v1/download/236"), bearer(token)));
        const QJsonObject media = reply.data.toArray().at(0).toObject();
        QCOMPARE(media.value("tas_ix").toBool(), false);
        const QString aws = media.value("aws_url").toString();
        QVERIFY2(aws.startsWith(stub.siteUrl() + "files/aws/236.db?ticket="), qPrintable(aws));
        QVERIFY(
            media.value("tasix_url").toString().startsWith(stub.siteUrl() + "files/tasix/236.db?"));

        // The file itself needs no header, only the ticket of its address.
        HttpClient files;
        const HttpResponse file = dusar::waitFor(files.get(aws));
        QCOMPARE(file.body, _volume236);
        QCOMPARE(file.header("Content-Length"), QByteArray::number(_volume236.size()));
        const auto forged = failureOf(files.get(stub.siteUrl() + "files/aws/236.db?ticket=forged"));
        QVERIFY(forged);
        QCOMPARE(forged->response()->statusCode, 403);
        // A valid ticket moved to another volume's path: it is bound to the volume it was issued
        // for. The copy is needed because replace() changes the string in place.
        const auto otherVolume = failureOf(files.get(QString(aws).replace("236.db", "365.db")));
        QVERIFY(otherVolume);
        QCOMPARE(otherVolume->response()->statusCode, 403);

        // With a valid token the refusal is about the volume, so an unknown id gives 404 and not
        // 401.
        const auto unknown =
            failureOf(client.get(QStringLiteral("v1/download/999"), bearer(token)));
        QVERIFY(unknown);
        QCOMPARE(unknown->response()->statusCode, 404);
    }

    void tasIxSwitch() {
        StubProcess stub(volumeArgs({QStringLiteral("--tas-ix")}));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        // The sign-in runs first, as an argument of the request. The same field is false in
        // downloadNeedsAToken, where the switch is not given.
        const HttpResponse reply =
            dusar::waitFor(client.get(QStringLiteral("v1/download/365"), bearer(signIn(client))));
        QCOMPARE(reply.data.toArray().at(0).toObject().value("tas_ix").toBool(), true);
    }

    void statusSwitch_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // The code expected in the body as text: "null" when the body has none, empty when there
        // must be no body at all.
        QTest::addColumn<QString>("errorCode");
        // A rule reads path=status, with an optional :code; this one gives status 503 and error
        // code 42.
        QTest::newRow("error with code") << "/api/v2/kalvora=503:42"
                                         << "v2/kalvora" << 503 << "42";
        QTest::newRow("without slash") << "api/v2/kalvora=401"
                                       << "v2/kalvora" << 401 << "null";
        QTest::newRow("no content") << "/api/v2/kalvora=204"
                                    << "v2/kalvora" << 204 << "";
        // The client is based at the API address, so ".." climbs to the site's root, where the
        // version document lies.
        QTest::newRow("site") << "/version.json=404"
                              << "../version.json" << 404 << "null";
    }
    void statusSwitch() {
        QFETCH(QString, rule);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        StubProcess stub(volumeArgs({QStringLiteral("--status"), rule}));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        RequestOptions options;
        options.validateStatus = [](int) { return true; };
        const HttpResponse reply = dusar::waitFor(client.get(path, options));
        QCOMPARE(reply.statusCode, status);
        if (errorCode.isEmpty()) {
            QVERIFY(reply.body.isEmpty());
        } else {
            const QJsonObject body = reply.data.toObject();
            QCOMPARE(body.value("success").toBool(), false);
            // A missing code is told apart from a code of 0: the first becomes "null", the second
            // "0".
            QCOMPARE(body.contains("errorCode") ? QString::number(body.value("errorCode").toInt())
                                                : QStringLiteral("null"),
                     errorCode);
        }
        // Other paths are not affected.
        QCOMPARE(dusar::waitFor(client.get(QStringLiteral("v1/../../download"))).statusCode, 200);
    }

    void volumeFaultSwitches_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("announcesLength");
        QTest::addColumn<qint64>("delivered"); // -1: the whole file
        QTest::newRow("plain") << QStringList{} << true << qint64(-1);
        QTest::newRow("no length") << QStringList{"--no-length"} << false << qint64(-1);
        QTest::newRow("cut") << QStringList{"--cut-after", "70000"} << true << qint64(70000);
        QTest::newRow("cut without length")
            << QStringList{"--no-length", "--cut-after", "70000"} << false << qint64(70000);
        // Nothing of the body is sent, so the failure must be seen without a single byte received.
        QTest::newRow("cut at once") << QStringList{"--cut-after", "0"} << true << qint64(0);
    }
    void volumeFaultSwitches() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, announcesLength);
        QFETCH(qint64, delivered);
        StubProcess stub(volumeArgs(arguments));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        const QString address = volumeAddress(client, signIn(client));

        HttpClient files;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Neither a size nor the -1 of an unknown length, so a progress callback that was never
        // called can't pass for either.
        qint64 total = -2;
        const auto progress = [&total](qint64, qint64 announced) { total = announced; };
        if (delivered < 0) {
            QCOMPARE(dusar::waitFor(files.download(address, &sink, {}, progress)),
                     _volume236.size());
            QCOMPARE(sink.data(), _volume236);
            // With a length header the callback is told 200000; without one it gets -1.
            QCOMPARE(total, announcesLength ? _volume236.size() : -1);
            return;
        }
        // A cut body must fail in both forms, also when no length was announced that the client
        // could compare with.
        try {
            dusar::waitFor(files.download(address, &sink, {}, progress));
            QFAIL("a cut body was taken as complete");
        } catch (const HttpClientError &error) {
            QCOMPARE(error.kind(), Kind::Unknown);
        }
        // What came before the cut has already been written to the sink, so after a failure the
        // caller is left with a partial body: here the first 70000 bytes, or none.
        QCOMPARE(sink.data(), _volume236.left(delivered));
        // With no bytes delivered there need be no progress call, so the total is checked only
        // when some arrived.
        if (delivered > 0)
            QCOMPARE(total, announcesLength ? _volume236.size() : -1);
    }

    void holdSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("with length") << QStringList{};
        QTest::newRow("no length") << QStringList{"--no-length"};
    }
    // A held body stops exactly at the mark, whatever the machine's speed, and goes on to its
    // end once released; holding again holds the next body.
    void holdSwitch() {
        QFETCH(QStringList, arguments);
        constexpr qint64 hold = 70000; // not a multiple of the stand-in's pieces
        StubProcess stub(
            volumeArgs(arguments + QStringList{"--hold-after", QString::number(hold)}));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        const QString token = signIn(client);
        for (int round = 0; round < 2; ++round) {
            const QString address = volumeAddress(client, token);
            HttpClient files;
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            QList<qint64> beforeRelease;
            bool released = false;
            const auto progress = [&](qint64 received, qint64) {
                // Progress after the release is left out, so the list ends with the amount reached
                // while the body was still held.
                if (released)
                    return;
                beforeRelease << received;
                // The release has to come from inside the callback, as waitFor doesn't return
                // before the download ends. Without it the body would stay at the mark.
                if (received >= hold) {
                    released = true;
                    stub.release();
                }
            };
            QCOMPARE(dusar::waitFor(files.download(address, &sink, {}, progress)),
                     _volume236.size());
            QCOMPARE(sink.data(), _volume236);
            QVERIFY(released);
            // Stopping at the end of a piece would overshoot or fall short: with pieces of 65536
            // bytes, for example, the last value would be 65536 or 131072 instead of 70000.
            QCOMPARE(beforeRelease.last(), hold);
            // release() lifted the hold, so it is set again before the next round asks for the
            // file.
            stub.hold();
        }
    }

    void delaySwitch() {
        StubProcess stub(volumeArgs({QStringLiteral("--delay-ms"), QStringLiteral("700")}));
        // The limit of 200 ms for receiving is well below the delay of 700 ms, so this client
        // gives up first.
        HttpClient impatient(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 200ms});
        const auto error = failureOf(impatient.get(QStringLiteral("v2/kalvora")));
        QVERIFY(error);
        QCOMPARE(error->kind(), Kind::ReceiveTimeout);

        HttpClient patient(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(dusar::waitFor(patient.get(QStringLiteral("v2/kalvora"))).statusCode, 200);
        // The patient client must really have waited. The bound is 100 ms under the delay to allow
        // for coarse timers.
        QVERIFY(clock.elapsed() >= 600);
    }

    void siteDocuments() {
        StubProcess stub(
            volumeArgs({QStringLiteral("--published-version"), QStringLiteral("2.1.0")}));
        HttpClient site(BaseOptions{QUrl(stub.siteUrl()), 5000ms, 5000ms});
        const QJsonObject versions =
            dusar::waitFor(site.get(QStringLiteral("version.json"))).data.toObject();
        for (const char *platform : {"linux", "mac", "win"})
            QCOMPARE(versions.value(platform).toObject().value("dusarkalvora").toString(),
                     QStringLiteral("2.1.0"));
        const HttpResponse page = dusar::waitFor(site.get(QStringLiteral("download")));
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        QVERIFY(page.body.contains("2.1.0"));
    }

    void accountFlowsWithFixedCodes() {
        StubProcess stub(volumeArgs());
        // The base includes "v2/", so the paths below are given without it.
        HttpClient client(BaseOptions{QUrl(stub.apiUrl() + "v2/"), 5000ms, 5000ms});
        const QString login = QStringLiteral("new@kalvora.example");
        RequestOptions any;
        any.contentType = "application/x-www-form-urlencoded";
        // Refusals are part of this flow, so every status is accepted and compared by hand.
        any.validateStatus = [](int) { return true; };
        const auto post = [&](const QString &path, const FormBody &form, RequestOptions options) {
            return dusar::waitFor(client.post(path, form, options));
        };
        HttpResponse reply = post(QStringLiteral("register"),
                                  {{"username", login},
                                   {"password", "pass1"},
                                   {"confirm_password", "pass1"},
                                   {"first_name", "Ali"},
                                   {"last_name", "Valiyev"},
                                   {"phone", ""}},
                                  any);
        QCOMPARE(reply.statusCode, 201);
        QVERIFY(stub.output().contains("code for sign-up of new@kalvora.example: 12345"));
        // A wrong code is refused but leaves the sign-up pending, so the right one is still
        // accepted right after it.
        reply = post(QStringLiteral("register/confirm"), {{"username", login}, {"code", "000000"}},
                     any);
        QCOMPARE(reply.data.toObject().value("errorCode").toInt(), 7003);
        reply =
            post(QStringLiteral("register/confirm"), {{"username", login}, {"code", "12345"}}, any);
        QCOMPARE(reply.statusCode, 200);
        // The login is confirmed by now, so registering it a second time is refused with a code of
        // its own.
        reply =
            post(QStringLiteral("register"),
                 {{"username", login}, {"password", "pass1"}, {"confirm_password", "pass1"}}, any);
        QCOMPARE(reply.data.toObject().value("errorCode").toInt(), 7007);
        reply = post(QStringLiteral("auth"), {{"username", login}, {"password", "pass1"}}, any);
        const QString token =
            reply.data.toObject().value("payload").toObject().value("token").toString();
        // Registering and confirming hand out no token of the counted kind: this sign-in still
        // gets the first.
        QCOMPARE(token, QStringLiteral("test-token-1"));

        // Deleting the account ends its sessions.
        reply = dusar::waitFor(
            client.deleteResource(QStringLiteral("user/delete"), std::nullopt, bearer(token)));
        QCOMPARE(reply.statusCode, 200);
        // Deletion takes two steps, and the token must still be valid for the second, which
        // carries the code. The accepting status check is copied over so that a refusal would show
        // as a status and not as an exception.
        RequestOptions withToken = bearer(token);
        withToken.validateStatus = any.validateStatus;
        reply = post(QStringLiteral("user/confirm-delete"), {{"code", "12345"}}, withToken);
        QCOMPARE(reply.statusCode, 200);
        // The right password no longer helps once the account is gone.
        reply = post(QStringLiteral("auth"), {{"username", login}, {"password", "pass1"}}, any);
        QCOMPARE(reply.statusCode, 401);
        // The password was sent in several forms above, and none of them may leave it in the log.
        QVERIFY(!stub.log().contains("pass1"));
    }

    // Bodies that arrive whole and as announced but are no whole volume.
    void damagedVolumeSwitches_data() {
        QTest::addColumn<QStringList>("arguments");
        // "first N" means the first N bytes of volume 236 and "whole" all of them; the two
        // table-less values stand for a different body, checked by its structure.
        QTest::addColumn<QString>("expected");
        QTest::newRow("short length") << QStringList{"--short-length", "70000"} << "first 70000";
        // A length beyond the 200000 bytes of the file changes nothing: the body is sent whole.
        QTest::newRow("short length past the end")
            << QStringList{"--short-length", "900000"} << "whole";
        // 100 bytes is exactly the size of the header of an SQLite database.
        QTest::newRow("a bare header") << QStringList{"--short-length", "100"} << "first 100";
        QTest::newRow("table-less") << QStringList{"--table-less"} << "table-less";
        // The switches combine: the table-less database is made first and then shortened to its
        // header.
        QTest::newRow("table-less, short")
            << QStringList{"--table-less", "--short-length", "100"} << "table-less header";
    }
    void damagedVolumeSwitches() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        StubProcess stub(volumeArgs(arguments));
        HttpClient client(BaseOptions{QUrl(stub.apiUrl()), 5000ms, 5000ms});
        const QString address = volumeAddress(client, signIn(client));

        HttpClient files;
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        qint64 total = -2;
        const auto progress = [&total](qint64, qint64 announced) { total = announced; };
        const qint64 received = dusar::waitFor(files.download(address, &sink, {}, progress));
        const QByteArray body = sink.data();
        // Complete as announced: the length header tells the truth about what is sent.
        QCOMPARE(received, body.size());
        // This is what sets these bodies apart from the cut ones: the client has nothing to object
        // to, so damage must be found in the content.
        QCOMPARE(total, body.size());
        if (expected == "whole") {
            QCOMPARE(body, _volume236);
        } else if (expected.startsWith("first ")) {
            // "first " is 6 characters long, so "first 70000" leaves 70000.
            QCOMPARE(body, _volume236.left(expected.mid(6).toInt()));
        } else {
            // The signature ends in a zero byte, so its length is given explicitly; otherwise the
            // array would end before it, at 15 bytes.
            QVERIFY(body.startsWith(QByteArray("SQLite format 3\0", 16)));
            if (expected == "table-less header") {
                QCOMPARE(body.size(), 100);
                return;
            }
            // SQLite keeps the page size as a big-endian number at offset 16: bytes 0x10 and 0x00
            // give 4096. The casts to quint8 keep bytes above 127 from turning negative.
            const qint64 page = (quint8(body[16]) << 8) | quint8(body[17]);
            // The page count is at offset 28, in four bytes, highest first. With 0, 0, 0, 2 and
            // pages of 4096 bytes the body must be 8192 bytes long.
            const qint64 pages = (qint64(quint8(body[28])) << 24) | (quint8(body[29]) << 16) |
                                 (quint8(body[30]) << 8) | quint8(body[31]);
            QCOMPARE(pages * page, qint64(body.size()));
            // SQLite stores the text of each CREATE statement in the file, so a plain search shows
            // which tables there are: one for notes, and none with the prefix "kalvora_".
            QVERIFY(body.contains("CREATE TABLE notes"));
            QVERIFY(!body.contains("kalvora_"));
        }
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its generated
// meta-object code has to be included after it.
DUSAR_TEST_MAIN(TestPublisherStub, QCoreApplication)
#include "test_publisher_stub.moc"
