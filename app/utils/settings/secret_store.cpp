/*
 * Runs each keychain job as a coroutine and keeps a per-process map of the secrets the keychain
 * refused. A read looks in the map first, so a value held there hides an older one still in the
 * keychain; a later write that succeeds drops the map's copy. Every job is waited for through one
 * helper that also wakes when the run is ending. The map and the two flags have no lock, so calls
 * must come from one thread.
 */
#include "utils/settings/secret_store.h"

#include "core/logging.h"
#include "core/shutdown.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <QHash>

#include <memory>

namespace {
// Secrets the storage refused, for this run only.
QHash<QString, QString> &memorySecrets() {
    static QHash<QString, QString> secrets;
    return secrets;
}
// Set by the first refused write and not cleared again, even if later writes reach the keychain.
bool g_fellBack = false;
bool g_noticeTaken = false;

// Waits until job has finished or the run is ending, whichever comes first. False when the run
// ended first: the job's answer will not come in this process.
QCoro::Task<bool> finishedOrEnding(QKeychain::Job *job) {
    const Shutdown::InFlight inFlight;
    // The ending signal may have been emitted before the connection below is made, so the state is
    // tested first; otherwise only the keychain's answer could end the wait.
    if (Shutdown::isEnding())
        co_return false;
    Wake wake;
    bool finished = false;
    // With wake as the context object both connections end when it is destroyed, so a job that
    // outlives this wait cannot run a lambda whose captured locals are gone.
    QObject::connect(job, &QKeychain::Job::finished, &wake, [&] {
        finished = true;
        wake.fire();
    });
    QObject::connect(&Shutdown::instance(), &Shutdown::ending, &wake, [&] { wake.fire(); });
    co_await qCoro(&wake, &Wake::woken);
    // The flag decides, not what woke the wait: a job that finished before the coroutine resumed
    // counts even if the run is ending.
    co_return finished;
}
} // namespace

SecretStoreNotices &SecretStore::notices() {
    static SecretStoreNotices notices;
    return notices;
}

bool SecretStore::heldInMemory(const QString &key) {
    return memorySecrets().contains(key);
}

bool SecretStore::takeInMemoryNotice() {
    if (!g_fellBack || g_noticeTaken)
        return false;
    g_noticeTaken = true;
    return true;
}

QString SecretStore::serviceName() {
    // Tests give each process a service of its own so that they never share secrets.
    const QByteArray overridden = qgetenv("DUSAR_SECRET_SERVICE");
    return overridden.isEmpty() ? QStringLiteral("dusarkalvora") : QString::fromUtf8(overridden);
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) {
    if (const auto held = memorySecrets().constFind(key); held != memorySecrets().constEnd())
        co_return *held;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(serviceName());
    // QtKeychain would otherwise delete the job after finished(), while the unique_ptr still owns
    // it and its error and text are read after the wait.
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    if (!co_await finishedOrEnding(job.get())) {
        // The job frees itself when its answer comes.
        job.release()->setAutoDelete(true);
        throw Error("secret store: the program is closing");
    }
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw Error("secret store: " + job->errorString().toStdString());
    co_return job->textData();
}

QCoro::Task<> SecretStore::write(QString key, QString value) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    // The unanswered job has to outlive this frame, so the pointer gives it up. The map and the
    // flag stay as they were, since the outcome is unknown.
    if (!co_await finishedOrEnding(job.get())) {
        job.release()->setAutoDelete(true);
        qCWarning(dusarLog).noquote() << "secret store: the program closed before a write ended";
        co_return;
    }
    if (job->error() == QKeychain::NoError) {
        // A copy left from an earlier refusal would be read in place of the value just stored.
        memorySecrets().remove(key);
        co_return;
    }
    // The reason names the storage, never the secret.
    qCWarning(dusarLog).noquote()
        << "secret store unavailable, keeping the secret in memory for this run:"
        << job->errorString();
    memorySecrets().insert(key, value);
    if (!g_fellBack) {
        // Set before the signal, so that a slot calling takeInMemoryNotice() at once gets true.
        g_fellBack = true;
        Q_EMIT notices().heldInMemoryOnly();
    }
}

QCoro::Task<> SecretStore::remove(QString key) {
    // Taken out before the wait, so the copy in memory is gone even if the job fails or the run
    // ends first.
    const bool wasInMemory = memorySecrets().remove(key) > 0;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    if (!co_await finishedOrEnding(job.get())) {
        job.release()->setAutoDelete(true);
        qCWarning(dusarLog).noquote() << "secret store: the program closed before a removal ended";
        co_return;
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound &&
        !wasInMemory)
        throw Error("secret store: " + job->errorString().toStdString());
}
