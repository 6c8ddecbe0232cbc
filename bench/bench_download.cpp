// Downloading a full-size volume from the publisher stand-in on loopback the way a library tile
// does (DownloadBloc: the address request, the streamed transfer into a temporary file in the
// documents folder, the rename into place, the progress states), next to bare
// QNetworkAccessManager GETs of the same file: one into memory, one streamed into a plain file.
// The gap is what the download path costs on top of moving the bytes. Goal: the download path
// takes at most 1.5 times the bare GET into memory (and, reported beside it, the bare GET into a
// file, the tighter of the two).
#include "bench_clock.h"
#include "bench_volume.h"
#include "support/test_env.h"

#include "blocs/download/download_bloc.h"
#include "engine/platform_folders.h"
#include "utils/network/dio_options.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::int64_t kVolumeId = 365;
constexpr const char *kToken = "test-token-1";

// The stand-in serves DIR/<id>.db; the generated volume is kept between runs.
QString volumesFolder() {
    const QString folder =
        QDir(bench_volume::dataFolder())
            .filePath(QStringLiteral("download_volumes_r%1").arg(bench_volume::kRevision));
    QDir().mkpath(folder);
    bench_volume::ensureFullVolume(QDir(folder).filePath(QStringLiteral("%1.db").arg(kVolumeId)));
    return folder;
}

QString stubProgram() {
    QString folder = qEnvironmentVariable("DUSAR_BIN_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(QStringLiteral("publisher_stub"));
}

// Runs the event loop until done() holds, testing it at each signal of sender; fails after a
// minute.
template <typename Sender, typename Signal, typename Done>
void waitUntil(Sender *sender, Signal signal, Done done) {
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done())
        throw std::runtime_error("timed out");
}

QByteArray waitForReply(QNetworkReply *reply) {
    waitUntil(reply, &QNetworkReply::finished, [reply] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        throw std::runtime_error("request failed: " + reply->errorString().toStdString());
    return reply->readAll();
}

struct Fixture {
    QProcess stub;
    QString apiUrl;
    QString fileUrl;
    qint64 volumeBytes = 0;
    QNetworkAccessManager plain;
    std::unique_ptr<DownloadBloc> bloc;
    QString target;
};
Fixture *g_fixture = nullptr;

void setUp(Fixture &fixture) {
    const QString folder = volumesFolder();
    fixture.volumeBytes = QFileInfo(QDir(folder).filePath("365.db")).size();
    fixture.stub.start(stubProgram(),
                       {QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--test-mode"), QStringLiteral("--volumes"), folder});
    if (!fixture.stub.waitForStarted(10000))
        qFatal("cannot start %s", qPrintable(stubProgram()));
    QByteArray out;
    while (!out.contains('\n') && fixture.stub.waitForReadyRead(10000))
        out += fixture.stub.readAllStandardOutput();
    const QByteArray first = out.left(out.indexOf('\n'));
    if (!first.startsWith("listening on "))
        qFatal("the stand-in did not start: %s", first.constData());
    const QString site = QStringLiteral("http://127.0.0.1:%1/").arg(first.mid(13).toInt());
    fixture.apiUrl = site + QStringLiteral("api/");

    // Sign in, so that the stand-in knows the token; the token reader answers it directly.
    QNetworkRequest auth(QUrl(fixture.apiUrl + QStringLiteral("v2/auth")));
    auth.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    std::unique_ptr<QNetworkReply> signIn(
        fixture.plain.post(auth, QByteArray("username=demo%40kalvora.example&password=demo1234")));
    const QJsonObject reply = QJsonDocument::fromJson(waitForReply(signIn.get())).object();
    if (reply.value("payload").toObject().value("token").toString() != QLatin1String(kToken))
        qFatal("the stand-in gave an unexpected token");
    qputenv("DUSAR_API_BASE_URL", fixture.apiUrl.toUtf8());
    DioOptions::setTokenReader(
        []() -> QCoro::Task<QString> { co_return QString::fromLatin1(kToken); });
    DioOptions::reconfigure();
    DioOptionsV1::reconfigure();

    // The file address, for the bare GET (the ticket stays valid for the stand-in's life).
    QNetworkRequest addresses(QUrl(fixture.apiUrl + QStringLiteral("v1/download/365")));
    addresses.setRawHeader("Authorization", QByteArray("Bearer ") + kToken);
    std::unique_ptr<QNetworkReply> media(fixture.plain.get(addresses));
    fixture.fileUrl = QJsonDocument::fromJson(waitForReply(media.get()))
                          .array()
                          .first()
                          .toObject()
                          .value("aws_url")
                          .toString();

    fixture.bloc = std::make_unique<DownloadBloc>();
    fixture.target = QDir(dusar::engine::PlatformFolders::documents()).filePath("365.db");
}

// One download through the machine, from DownloadStarted to DownloadSuccess.
void downloadThroughBloc(Fixture &fixture) {
    QFile::remove(fixture.target);
    DownloadBloc &bloc = *fixture.bloc;
    bloc.add(DownloadStarted{kVolumeId});
    waitUntil(&bloc, &BlocBase::stateChanged, [&bloc] { return !bloc.busy(); });
    if (!std::holds_alternative<DownloadSuccess>(bloc.state()) ||
        QFileInfo(fixture.target).size() != fixture.volumeBytes)
        throw std::runtime_error("the download failed");
}

qint64 plainGet(Fixture &fixture) {
    std::unique_ptr<QNetworkReply> reply(fixture.plain.get(QNetworkRequest(QUrl(fixture.fileUrl))));
    const QByteArray body = waitForReply(reply.get());
    if (body.size() != fixture.volumeBytes)
        throw std::runtime_error("the bare GET got a short body");
    return body.size();
}

// The same bytes into a file with no temporary file, no address request and no machine.
qint64 plainGetToFile(Fixture &fixture) {
    QFile file(fixture.target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the plain file");
    std::unique_ptr<QNetworkReply> reply(fixture.plain.get(QNetworkRequest(QUrl(fixture.fileUrl))));
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [&file, r = reply.get()] { file.write(r->readAll()); });
    file.write(waitForReply(reply.get()));
    file.close();
    if (file.size() != fixture.volumeBytes)
        throw std::runtime_error("the bare GET into a file got a short body");
    return file.size();
}

void BM_DownloadBloc(benchmark::State &state) {
    Fixture &fixture = *g_fixture;
    for (auto _ : state)
        downloadThroughBloc(fixture);
    state.SetBytesProcessed(state.iterations() * fixture.volumeBytes);
}
BENCHMARK(BM_DownloadBloc)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGet(benchmark::State &state) {
    Fixture &fixture = *g_fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainGet(fixture));
    state.SetBytesProcessed(state.iterations() * fixture.volumeBytes);
}
BENCHMARK(BM_PlainGet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGetToFile(benchmark::State &state) {
    Fixture &fixture = *g_fixture;
    for (auto _ : state) {
        QFile::remove(fixture.target);
        benchmark::DoNotOptimize(plainGetToFile(fixture));
    }
    state.SetBytesProcessed(state.iterations() * fixture.volumeBytes);
}
BENCHMARK(BM_PlainGetToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RatioResult {
    double blocMs = 0, plainMs = 0, fileMs = 0;
    double blocCpuMs = 0, plainCpuMs = 0, fileCpuMs = 0;
    int rounds = 0;
};
RatioResult g_ratio;

using bench_clock::cpuMs;
using bench_clock::median;

// The three fetches take turns, each round in a rotated order, so that a busy machine slows all
// alike; the medians give the ratios. Processor time (of this process: the stand-in's share is
// the same for all) is reported beside wall time.
void BM_DownloadRatio(benchmark::State &state) {
    Fixture &fixture = *g_fixture;
    std::vector<double> wall[3], cpu[3];
    QElapsedTimer timer;
    int round = 0;
    for (auto _ : state) {
        for (int step = 0; step < 3; ++step) {
            const int which = (step + round) % 3;
            state.PauseTiming();
            QFile::remove(fixture.target);
            state.ResumeTiming();
            const double cpuStart = cpuMs();
            timer.start();
            if (which == 0)
                downloadThroughBloc(fixture);
            else if (which == 1)
                benchmark::DoNotOptimize(plainGet(fixture));
            else
                benchmark::DoNotOptimize(plainGetToFile(fixture));
            wall[which].push_back(double(timer.nsecsElapsed()) / 1e6);
            cpu[which].push_back(cpuMs() - cpuStart);
        }
        ++round;
    }
    g_ratio = {median(wall[0]),
               median(wall[1]),
               median(wall[2]),
               median(cpu[0]),
               median(cpu[1]),
               median(cpu[2]),
               round};
    state.counters["bloc_ms"] = g_ratio.blocMs;
    state.counters["plain_ms"] = g_ratio.plainMs;
    state.counters["file_ms"] = g_ratio.fileMs;
    state.counters["ratio"] = g_ratio.blocMs / g_ratio.plainMs;
    state.counters["ratio_file"] = g_ratio.blocMs / g_ratio.fileMs;
}
BENCHMARK(BM_DownloadRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace

int main(int argc, char **argv) {
    // Documents and settings go to a throwaway home, never the user's own.
    TestEnvironment environment;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Fixture fixture;
    setUp(fixture);
    g_fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    fixture.bloc.reset();
    fixture.stub.terminate();
    if (!fixture.stub.waitForFinished(10000))
        fixture.stub.kill();
    if (g_ratio.rounds > 0) {
        const double ratio = g_ratio.blocMs / g_ratio.plainMs;
        std::printf("volume download (%.1f MB over loopback), medians of %d rounds:\n"
                    "  wall time: DownloadBloc %.1f ms, bare GET into memory %.1f ms, "
                    "bare GET into a file %.1f ms\n"
                    "  ratios: %.2f to the GET into memory, %.2f to the GET into a file\n"
                    "  processor: DownloadBloc %.1f ms, into memory %.1f ms, into a file %.1f ms\n"
                    "  goal: at most 1.50 (wall time, to the GET into memory)%s\n",
                    double(fixture.volumeBytes) / 1e6, g_ratio.rounds, g_ratio.blocMs,
                    g_ratio.plainMs, g_ratio.fileMs, ratio, g_ratio.blocMs / g_ratio.fileMs,
                    g_ratio.blocCpuMs, g_ratio.plainCpuMs, g_ratio.fileCpuMs,
                    ratio > 1.5 ? " -- MISSED" : " -- met");
    }
    return 0;
}
