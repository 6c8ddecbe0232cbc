// DownloadBloc and the file service against the publisher stand-in on loopback, with the sign-in
// token in the real secret store (run inside scripts/session).
#include "../network/stub_process.h"
#include "download_test_support.h"
#include "support/stub_sign_in.h"
#include "support/test_env.h"

#include "blocs/download/download_bloc.h"
#include "core/logging.h"
#include "core/wait_for.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/singleton.h"
#include "data/repositories/volume_file_service.h"
#include "db/db_helper_desktop.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/reading_places.h"
#include "utils/settings/shared_pref.h"

#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace download_test;

namespace {
constexpr int kWait = 30000;
constexpr std::int64_t kLarge = 365; // a few megabytes: many progress steps
constexpr std::int64_t kSmall = 236;
// The share has to reach at least 1 percent, or the tests that wait for progress above 0 would
// stay held. For a volume of 2,621,440 bytes, the bound checked in initTestCase, 262,144 bytes are
// 10 percent.
constexpr int kHold = 256 * 1024; // where a held volume body stops: a share of kLarge

// A missing file gives an empty array, which cannot equal a source volume that has content.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString volumeFile(std::int64_t id) {
    return QDir(documents()).filePath(QString::number(id) + QStringLiteral(".db"));
}

// Records every state the machine emits; onState runs at each emission, before the next event.
struct Recorder {
    // The lambda keeps the address of this recorder, so the object must stay where it was built
    // and states may be emitted only while it lives.
    explicit Recorder(DownloadBloc &bloc) : bloc(bloc) {
        QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] {
            // The text is stored before onState runs, so a handler already finds the current state
            // in the list. States caused by an event that the handler adds come after it.
            seen << describe(this->bloc.state());
            if (onState)
                onState(this->bloc.state());
        });
    }
    // Success is matched by its beginning because the text carries the volume id. A refused second
    // start also counts as an ending, since it emits DownloadFailure while the first download
    // still runs; a test with two starts has to wait for the exact text it wants.
    bool ended() const {
        return !seen.isEmpty() && (seen.last().startsWith(QLatin1String("DownloadSuccess")) ||
                                   seen.last() == QLatin1String("DownloadFailure"));
    }
    DownloadBloc &bloc;
    QStringList seen;
    std::function<void(const DownloadState &)> onState;
};

// Reports the given (received, total) pairs as the transfer's progress, then completes or fails
// without touching any file.
class ScriptedVolumeFiles : public VolumeFileService {
public:
    QCoro::Task<> download(HttpClient &, QString, QString, CancelToken,
                           ProgressCallback onReceiveProgress) override {
        // Takes the list two values at a time. The condition i + 1 < size leaves out a lone last
        // value instead of reading past the end.
        for (qsizetype i = 0; i + 1 < reports.size(); i += 2)
            onReceiveProgress(reports[i], reports[i + 1]);
        // Thrown after the reports, so a script can reach its full byte count and still fail.
        if (fail)
            throw std::runtime_error("the volume file could not be put in place");
        co_return;
    }
    QCoro::Task<> deleteFile(QString) override { co_return; }

    QList<qint64> reports;
    bool fail = false;
};

// The diagnostic lines of the program, in order.
QStringList g_log;
// Qt accepts a plain function as message handler, so the lines go into a global list that init
// empties before each test. Messages of other categories are dropped, not passed on, while this
// handler is installed. The category can be null and is tested first.
void captureLog(QtMsgType, const QMessageLogContext &context, const QString &message) {
    if (context.category && QByteArray(context.category) == dusarLog().categoryName())
        g_log << message;
}
} // namespace

class TestDownloadBloc : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;

    // A fresh stand-in with arguments, the API address pointing at it and the demo account
    // signed in there: in test mode its first token is always "test-token-1".
    void startStub(const QStringList &arguments = {}) {
        // Destroys the old server object before the new one is built. The assignment alone would
        // build the new one first, and both would exist for a moment.
        _stub.reset();
        // Volume bodies can be held part-way (see heldHalfWay), so that a transfer is seen in
        // progress however fast the machine; they flow unless a test holds them.
        _stub = std::make_unique<StubProcess>(
            QStringList{QStringLiteral("--test-mode"), QStringLiteral("--volumes"), _volumes.path(),
                        QStringLiteral("--hold-after"), QString::number(kHold)} +
            arguments);
        QVERIFY(_stub->started());
        _stub->release();
        qputenv("DUSAR_API_BASE_URL", _stub->apiUrl().toUtf8());
        DioOptions::reconfigure();
        DioOptionsV1::reconfigure();
        // The token saved once in initTestCase has the same text, so it need not be saved again
        // for each new server.
        QCOMPARE(signInDemoAt(_stub->apiUrl()), QStringLiteral("test-token-1"));
    }

    // Holds the stand-in's volume bodies until the returned guard goes or release() is called.
    [[nodiscard]] auto heldHalfWay() {
        _stub->hold();
        // The caller has to keep the guard in a variable, since a discarded one would release the
        // body at once. It also releases when a failed check leaves the test early, so the next
        // test does not meet a held server.
        return qScopeGuard([this] { _stub->release(); });
    }

    QByteArray source(std::int64_t id) const {
        return readAll(_volumes.filePath(QString::number(id) + QStringLiteral(".db")));
    }

private Q_SLOTS:
    void initTestCase() {
        NetworkSetup::install();
        QVERIFY(_volumes.isValid());
        QVERIFY(makeVolume(_volumes.filePath(QStringLiteral("236.db")), 2, 30));
        QVERIFY(makeVolume(_volumes.filePath(QStringLiteral("365.db")), 20, 1200, 7));
        // This bound also keeps the cut at 300000 bytes, used in failedTransferLeavesNoFile, well
        // inside the volume.
        QVERIFY(source(kLarge).size() > 40 * 64 * 1024);
        dusar::waitFor(SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey),
                                        QStringLiteral("test-token-1")));
        startStub();
    }

    // Reading places are not cleared here, so a test that remembers one has to see that it is
    // forgotten before it ends.
    void init() {
        removeVolumeEntries(kLarge);
        removeVolumeEntries(kSmall);
        g_log.clear();
    }

    void cleanupTestCase() {
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
        _stub.reset();
        dusar::waitFor(SharedPref::remove(QString::fromLatin1(SharedPref::kTokenKey)));
    }

    void startsIdle() {
        DownloadBloc bloc;
        QVERIFY(std::holds_alternative<DownloadInitial>(bloc.state()));
        QVERIFY(!bloc.busy());
        QVERIFY(!bloc.cancelToken().isCancelled());
    }

    void downloadReportsPercentagesThenSuccessOnceTheFileIsInPlace() {
        DownloadBloc bloc;
        Recorder recorder(bloc);
        // Set if the volume exists under its final name during any progress state. It may appear
        // there only when it is whole.
        bool volumeSeenEarly = false;
        QByteArray atSuccess;
        // Starts as true so that the check below also fails if no success state is ever handled.
        bool busyAtSuccess = true;
        auto held = heldHalfWay();
        bool seenHalfWay = false;
        recorder.onState = [&](const DownloadState &state) {
            if (std::holds_alternative<DownloadLoadInProgress>(state) &&
                QFile::exists(volumeFile(kLarge)))
                volumeSeenEarly = true;
            const auto *progress = std::get_if<DownloadLoadInProgress>(&state);
            // The body stays stopped at kHold until the first percentage above 0 has been emitted,
            // and that emission lets it go. The flag keeps later percentages from releasing it
            // again.
            if (progress && progress->progress > 0 && !seenHalfWay) {
                seenHalfWay = true;
                _stub->release();
            }
            if (std::holds_alternative<DownloadSuccess>(state)) {
                // Read during the emission because the order counts: the file must be in place and
                // the busy flag cleared by the time listeners hear of the success. A read after
                // the wait could not show which came first.
                atSuccess = readAll(volumeFile(kLarge));
                busyAtSuccess = bloc.busy();
            }
        };

        bloc.add(DownloadStarted{kLarge});
        // Compared without going back to the event loop: add emits the start state and sets the
        // busy flag before it returns.
        QCOMPARE(recorder.seen, QStringList{QStringLiteral("DownloadLoadInProgress(0, 365)")});
        QVERIFY(bloc.busy());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);

        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadSuccess(365)"));
        // Between the first and the last state: new whole percentages only, rising, below 100.
        int previous = 0;
        // The body was held part-way: at least that percentage comes between the start and
        // the success, however the rest arrives.
        const QStringList middle = recorder.seen.mid(1, recorder.seen.size() - 2);
        QVERIFY2(middle.size() >= 1, qPrintable(recorder.seen.join(", ")));
        for (const QString &state : middle) {
            QVERIFY2(state.startsWith(QLatin1String("DownloadLoadInProgress(")) &&
                         state.endsWith(QLatin1String(", 365)")),
                     qPrintable(state));
            // Cuts out the number between the bracket and the comma. From
            // "DownloadLoadInProgress(42, 365)" the first section gives "42, 365)" and the second
            // gives "42".
            const int progress =
                state.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt();
            QVERIFY2(progress > previous && progress < 100, qPrintable(recorder.seen.join(", ")));
            previous = progress;
        }
        QVERIFY(!volumeSeenEarly);
        QCOMPARE(atSuccess, source(kLarge));
        QVERIFY(!busyAtSuccess);
        QVERIFY(!bloc.busy());
        QCOMPARE(volumeEntries(kLarge), QStringList{QStringLiteral("365.db")});
        QVERIFY(dusar::waitFor(Singleton::isDownloaded(kLarge)));
    }

    void progressBecomesWholePercentages_data() {
        QTest::addColumn<QList<qint64>>("reports"); // received, total, received, total, ...
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("expected");
        const QString start = QStringLiteral("DownloadLoadInProgress(0, 365)");
        // 5 of 1000 is 0 percent, which the start state has already shown. 15 and 19 both give 1
        // and make one state, 20 gives 2, and 999 gives 99 because nothing is rounded up. 1000
        // gives 100, which is left to the success state.
        QTest::newRow("truncated, each new one once")
            << QList<qint64>{5, 1000, 15, 1000, 19, 1000, 20, 1000, 999, 1000, 1000, 1000} << false
            << QStringList{start, QStringLiteral("DownloadLoadInProgress(1, 365)"),
                           QStringLiteral("DownloadLoadInProgress(2, 365)"),
                           QStringLiteral("DownloadLoadInProgress(99, 365)"),
                           QStringLiteral("DownloadSuccess(365)")};
        // 1500 of 1000 would be 150 percent; a value above 100 makes no state, just as 100 itself
        // makes none.
        QTest::newRow("more than announced")
            << QList<qint64>{500, 1000, 1500, 1000} << false
            << QStringList{start, QStringLiteral("DownloadLoadInProgress(50, 365)"),
                           QStringLiteral("DownloadSuccess(365)")};
        // A total of -1 stands for an unknown length. No percentage can be worked out from it, so
        // the start state is followed directly by the success.
        QTest::newRow("no length announced")
            << QList<qint64>{100, -1, 5000, -1} << false
            << QStringList{start, QStringLiteral("DownloadSuccess(365)")};
        QTest::newRow("nothing reported")
            << QList<qint64>{} << false
            << QStringList{start, QStringLiteral("DownloadSuccess(365)")};
        // The whole body arrived but the file never got into place: no success at all.
        QTest::newRow("failure after the last byte")
            << QList<qint64>{400, 800, 800, 800} << true
            << QStringList{start, QStringLiteral("DownloadLoadInProgress(50, 365)"),
                           QStringLiteral("DownloadFailure")};
    }

    void progressBecomesWholePercentages() {
        QFETCH(QList<qint64>, reports);
        QFETCH(bool, fail);
        QFETCH(QStringList, expected);
        auto files = std::make_shared<ScriptedVolumeFiles>();
        // The script is filled in before the start event, since the service plays it as soon as it
        // is called.
        files->reports = reports;
        files->fail = fail;
        DownloadBloc bloc(files);
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kLarge});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        QCOMPARE(recorder.seen, expected);
        QVERIFY(!bloc.busy());
    }

    void downloadWithoutLengthSucceedsWhenTheTransferCompletes() {
        startStub({QStringLiteral("--no-length")});
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kLarge});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        // Without a length there is no share to show: the tile stays at 0 until the end.
        QCOMPARE(recorder.seen, (QStringList{QStringLiteral("DownloadLoadInProgress(0, 365)"),
                                             QStringLiteral("DownloadSuccess(365)")}));
        QVERIFY(!bloc.busy());
        QCOMPARE(readAll(volumeFile(kLarge)), source(kLarge));
        QCOMPARE(volumeEntries(kLarge), QStringList{QStringLiteral("365.db")});
        // The server is shared, so lengths have to be announced again before the next test.
        // Without them cancelThenRestartWithAFreshToken would wait in vain for a percentage above
        // 0.
        startStub();
    }

    void secondStartWhileBusyIsRefused() {
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kLarge});
        // Added before the event loop can run, so this start is bound to meet a busy bloc. The
        // refusal is reported with the same state as a failed transfer and carries no id.
        bloc.add(DownloadStarted{kSmall});
        QCOMPARE(recorder.seen, (QStringList{QStringLiteral("DownloadLoadInProgress(0, 365)"),
                                             QStringLiteral("DownloadFailure")}));
        // The running download goes on.
        QVERIFY(bloc.busy());
        // ended() would be true at once because of the refusal, so the wait is for the success of
        // the first volume.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.last() == QLatin1String("DownloadSuccess(365)"),
                                 kWait);
        QVERIFY(!bloc.busy());
        QCOMPARE(readAll(volumeFile(kLarge)), source(kLarge));
        QVERIFY(volumeEntries(kSmall).isEmpty());
        // The digits 236 cannot come from the running download: its id is 365 and its percentages
        // have at most two digits.
        for (const QString &state : recorder.seen)
            QVERIFY2(!state.contains(QLatin1String("236")), qPrintable(state));
    }

    void cancelThenRestartWithAFreshToken_data() {
        QTest::addColumn<bool>("midBody");
        QTest::newRow("before the reply") << false;
        QTest::newRow("while the body arrives") << true;
    }

    void cancelThenRestartWithAFreshToken() {
        QFETCH(bool, midBody);
        DownloadBloc bloc;
        Recorder recorder(bloc);
        // This copy is expected to show the cancellation made later through the bloc, so copies of
        // a token share one state.
        const CancelToken first = bloc.cancelToken();
        auto held = heldHalfWay();
        bool cancelled = false;
        bool volumeSeenEarly = false;
        recorder.onState = [&](const DownloadState &state) {
            if (QFile::exists(volumeFile(kLarge)))
                volumeSeenEarly = true;
            const auto *progress = std::get_if<DownloadLoadInProgress>(&state);
            // The first percentage above 0 cancels from inside its own emission. The flag keeps
            // another percentage from cancelling a second time.
            if (midBody && !cancelled && progress && progress->progress > 0) {
                cancelled = true;
                bloc.add(CancelDownload{});
            }
        };
        bloc.add(DownloadStarted{kLarge});
        // The cancellation follows the start without the event loop running in between, so no
        // reply can have been handled yet.
        if (!midBody) {
            cancelled = true;
            bloc.add(CancelDownload{});
        }
        // Passes at once when the download was cancelled before the reply. In the other case it
        // runs the event loop until the first percentage arrives.
        QTRY_VERIFY_WITH_TIMEOUT(cancelled, kWait);
        QVERIFY(recorder.seen.contains(QStringLiteral("Cancel")));
        QVERIFY(!bloc.busy());
        QVERIFY(first.isCancelled());
        const CancelToken second = bloc.cancelToken();
        // The bloc has to take a new token when it cancels, because a download started with the
        // old one would count as cancelled from its beginning.
        QVERIFY(!(second == first));
        QVERIFY(!second.isCancelled());

        // The aborted transfer reports its failure after Cancel, and nothing follows it.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.seen.last(), QStringLiteral("DownloadFailure"), kWait);
        const qsizetype cancelAt = recorder.seen.indexOf(QStringLiteral("Cancel"));
        // Everything from Cancel onwards must be exactly these two states, so a percentage that
        // arrives late fails the test too.
        QCOMPARE(recorder.seen.mid(cancelAt),
                 (QStringList{QStringLiteral("Cancel"), QStringLiteral("DownloadFailure")}));
        // There is no condition to wait for when something must not happen, so the event loop gets
        // 200 ms in which a late state or a late file could appear.
        QTest::qWait(200);
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadFailure"));
        QVERIFY(!volumeSeenEarly);
        QVERIFY2(volumeEntries(kLarge).isEmpty(), qPrintable(volumeEntries(kLarge).join(", ")));

        // A new download runs with the fresh token and succeeds.
        _stub->release();
        // Emptied because ended() looks at the last state, which is still the failure of the
        // cancelled download.
        recorder.seen.clear();
        recorder.onState = nullptr;
        bloc.add(DownloadStarted{kLarge});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadSuccess(365)"));
        // A download that finishes normally keeps its token, unlike the cancelled one before it.
        QVERIFY(bloc.cancelToken() == second);
        QCOMPARE(readAll(volumeFile(kLarge)), source(kLarge));
    }

    void cancelledDownloadDoesNotReleaseANewerOne() {
        // The aborted transfer's failure arrives while a newer download runs: that one keeps
        // the busy flag, so a third start is still refused.
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kLarge});
        bloc.add(CancelDownload{});
        // The cancellation has already cleared the busy flag, so this start is accepted although
        // the first transfer has not yet reported its failure.
        bloc.add(DownloadStarted{kSmall});
        QVERIFY(bloc.busy());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.contains(QStringLiteral("DownloadFailure")), kWait);
        // Both endings may have arrived by the time the wait looks. The busy flag is therefore
        // checked only while the small volume has not yet succeeded.
        if (!recorder.seen.contains(QStringLiteral("DownloadSuccess(236)")))
            QVERIFY(bloc.busy());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.seen.last() == QLatin1String("DownloadSuccess(236)"),
                                 kWait);
        QVERIFY(!bloc.busy());
        QVERIFY(volumeEntries(kLarge).isEmpty());
        QCOMPARE(readAll(volumeFile(kSmall)), source(kSmall));
    }

    void failedTransferLeavesNoFile_data() {
        QTest::addColumn<QStringList>("stubArguments");
        // 300000 bytes lie beyond the hold point of 262144 and before the end of the volume, so
        // part of the body has arrived when the transfer breaks off.
        QTest::newRow("body cut short")
            << QStringList{QStringLiteral("--cut-after"), QStringLiteral("300000")};
        QTest::newRow("body cut short, no length") << QStringList{
            QStringLiteral("--no-length"), QStringLiteral("--cut-after"), QStringLiteral("300000")};
        QTest::newRow("file answered 404")
            << QStringList{QStringLiteral("--status"), QStringLiteral("/files/aws/365.db=404")};
        QTest::newRow("file answered 403")
            << QStringList{QStringLiteral("--status"), QStringLiteral("/files/aws/365.db=403")};
        QTest::newRow("file answered 500")
            << QStringList{QStringLiteral("--status"), QStringLiteral("/files/aws/365.db=500")};
        // This case fails one step earlier than the others: the request for the file's address is
        // refused, not the file itself.
        QTest::newRow("address request answered 401")
            << QStringList{QStringLiteral("--status"), QStringLiteral("/api/v1/download/365=401")};
    }

    void failedTransferLeavesNoFile() {
        QFETCH(QStringList, stubArguments);
        startStub(stubArguments);
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kLarge});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        // The start state comes before any reply is handled, so it is there even when the first
        // request is refused.
        QCOMPARE(recorder.seen.first(), QStringLiteral("DownloadLoadInProgress(0, 365)"));
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadFailure"));
        for (const QString &state : recorder.seen)
            QVERIFY2(!state.startsWith(QLatin1String("DownloadSuccess")), qPrintable(state));
        QVERIFY(!bloc.busy());
        QVERIFY2(volumeEntries(kLarge).isEmpty(), qPrintable(volumeEntries(kLarge).join(", ")));
        QVERIFY(!dusar::waitFor(Singleton::isDownloaded(kLarge)));
        startStub();
    }

    void deleteClosesTheOpenVolumeFirst() {
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kSmall});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadSuccess(236)"));

        // A reading screen has the volume open.
        dusar::waitFor(DbHelperDesktop::openBbById(kSmall));
        // Shows that the connection works at this point, so that the exception expected after the
        // deletion can be put down to its closing.
        QVERIFY(!DbHelperDesktop::getHadisList().isEmpty());

        // Both volumes have a place; only the deleted one forgets it.
        QVERIFY(ReadingPlaces::instance().remember(kSmall, {3, 30, 300}));
        // The 365 volume has no file in this test; its place is kept all the same.
        QVERIFY(ReadingPlaces::instance().remember(kLarge, {4, 40, 400}));

        recorder.seen.clear();
        // Installed just before the event and replaced after the wait, so that the captured lines
        // belong to this deletion alone.
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        bloc.add(DeleteFile{kSmall});
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.seen.isEmpty(), kWait);
        qInstallMessageHandler(previous);

        QCOMPARE(recorder.seen, QStringList{QStringLiteral("Delete(236)")});
        QVERIFY(volumeEntries(kSmall).isEmpty());
        QVERIFY(!dusar::waitFor(Singleton::isDownloaded(kSmall)));
        // The connection was closed, not merely left on an unlinked file.
        QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getHadisList());
        // The order of the lines is part of the check: the connection closes before the file is
        // deleted. On Unix an open file stays readable after its name is removed, so the other
        // order would leave a reading screen on a volume that no longer exists.
        QCOMPARE(g_log,
                 (QStringList{QStringLiteral("Deleting database at path: ") + volumeFile(kSmall),
                              QStringLiteral("Database connection closed."),
                              QStringLiteral("File deleted successfully.")}));
        QVERIFY(!ReadingPlaces::instance().place(kSmall));
        QCOMPARE(ReadingPlaces::instance().place(kLarge), (ReadingPlace{4, 40, 400}));
        QVERIFY(ReadingPlaces::instance().forget(kLarge));
    }

    void newDownloadForgetsThePlace() {
        QVERIFY(ReadingPlaces::instance().remember(kSmall, {3, 30, 300}));
        DownloadBloc bloc;
        Recorder recorder(bloc);
        bloc.add(DownloadStarted{kSmall});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadSuccess(236)"));
        // A place belongs to the copy of the volume it was taken from, so a successful download
        // drops it.
        QVERIFY(!ReadingPlaces::instance().place(kSmall));

        // A download that fails leaves the old file, and with it the place.
        QVERIFY(ReadingPlaces::instance().remember(kSmall, {3, 30, 301}));
        startStub({QStringLiteral("--status"), QStringLiteral("/files/aws/236.db=500")});
        // Emptied so that the wait below does not end on the success of the first download.
        recorder.seen.clear();
        bloc.add(DownloadStarted{kSmall});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.ended(), kWait);
        QCOMPARE(recorder.seen.last(), QStringLiteral("DownloadFailure"));
        // The last number is 301 here and was 300 before, so a place left over from the first half
        // could not pass.
        QCOMPARE(ReadingPlaces::instance().place(kSmall), (ReadingPlace{3, 30, 301}));
        startStub();
        QVERIFY(ReadingPlaces::instance().forget(kSmall));
    }

    void failedDeletionEmitsNothing_data() {
        QTest::addColumn<bool>("directory");
        // The two rows fail for different reasons: one has nothing to delete, the other has a
        // directory, which cannot be removed as a file and keeps the name taken.
        QTest::newRow("no such file") << false;
        QTest::newRow("a directory of that name") << true;
    }

    void failedDeletionEmitsNothing() {
        QFETCH(bool, directory);
        if (directory)
            QVERIFY(QDir(documents()).mkdir(QStringLiteral("236.db")));
        QVERIFY(ReadingPlaces::instance().remember(kSmall, {3, 30, 300}));
        DownloadBloc bloc;
        Recorder recorder(bloc);
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        bloc.add(DeleteFile{kSmall});
        // A failed deletion emits no state, so its log line is the sign that the attempt is over.
        QTRY_VERIFY_WITH_TIMEOUT(!g_log.filter(QStringLiteral("Error deleting file: ")).isEmpty(),
                                 kWait);
        // Leaves another 50 ms for a state that might follow the log line.
        QTest::qWait(50);
        qInstallMessageHandler(previous);
        QVERIFY(recorder.seen.isEmpty());
        QVERIFY(std::holds_alternative<DownloadInitial>(bloc.state()));
        QCOMPARE(g_log.first(), QStringLiteral("Deleting database at path: ") + volumeFile(kSmall));
        QVERIFY(g_log.filter(QStringLiteral("File deleted successfully.")).isEmpty());
        QCOMPARE(QFileInfo(volumeFile(kSmall)).isDir(), directory);
        // The place stays while something stays under the volume's name.
        QCOMPARE(ReadingPlaces::instance().place(kSmall).has_value(), directory);
        // In the row without a file the place has already been forgotten, so forget has to return
        // true for a volume that has none.
        QVERIFY(ReadingPlaces::instance().forget(kSmall));
    }
};

DUSAR_TEST_MAIN(TestDownloadBloc, QCoreApplication)
#include "test_download_bloc.moc"
