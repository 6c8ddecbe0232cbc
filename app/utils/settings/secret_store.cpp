#include "utils/settings/secret_store.h"

#include "core/logging.h"
#include "core/shutdown.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <QHash>
#include <QTimer>

#include <memory>

namespace {
// Secrets the storage refused, for this run only.
QHash<QString, QString> &memorySecrets() {
    static QHash<QString, QString> secrets;
    return secrets;
}
bool g_fellBack = false;
bool g_noticeTaken = false;
// The storage did not answer a read in time: it counts as missing until the run ends.
bool g_notAnswering = false;
std::chrono::milliseconds g_answerLimit = SecretStore::kAnswerLimit;

enum class Outcome { Finished, Ending, TimedOut };

// Waits until job has finished, the run is ending, or (with a limit) the limit has passed,
// whichever comes first.
QCoro::Task<Outcome> finishedOrEnding(QKeychain::Job *job,
                                      std::optional<std::chrono::milliseconds> limit = {}) {
    const Shutdown::InFlight inFlight;
    if (Shutdown::isEnding())
        co_return Outcome::Ending;
    Wake wake;
    Outcome outcome = Outcome::Ending;
    QObject::connect(job, &QKeychain::Job::finished, &wake, [&] {
        outcome = Outcome::Finished;
        wake.fire();
    });
    QObject::connect(&Shutdown::instance(), &Shutdown::ending, &wake, [&] {
        outcome = Outcome::Ending;
        wake.fire();
    });
    QTimer timer;
    if (limit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &wake, [&] {
            outcome = Outcome::TimedOut;
            wake.fire();
        });
        timer.start(*limit);
    }
    co_await qCoro(&wake, &Wake::woken);
    co_return outcome;
}

void fellBack() {
    if (!g_fellBack) {
        g_fellBack = true;
        Q_EMIT SecretStore::notices().heldInMemoryOnly();
    }
}
} // namespace

SecretStoreNotices &SecretStore::notices() {
    static SecretStoreNotices notices;
    return notices;
}

bool SecretStore::heldInMemory(const QString &key) {
    return memorySecrets().contains(key);
}

void SecretStore::setAnswerLimit(std::chrono::milliseconds limit) {
    g_answerLimit = limit;
}

bool SecretStore::notAnswering() {
    return g_notAnswering;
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
    if (g_notAnswering)
        co_return std::nullopt;
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    const Outcome outcome = co_await finishedOrEnding(job.get(), g_answerLimit);
    if (outcome != Outcome::Finished) {
        // The job frees itself when its answer comes.
        job.release()->setAutoDelete(true);
        if (outcome == Outcome::Ending)
            throw Error("secret store: the program is closing");
        // A service that is there but does not answer would hold every later read as long
        // (the bus gives up after about 25 s): it is not asked again in this run.
        g_notAnswering = true;
        qCWarning(dusarLog).noquote()
            << QStringLiteral("secret store: no answer within %1 ms; it is not used in this run, "
                              "secrets are held in memory.")
                   .arg(g_answerLimit.count());
        // The reader is told once, as when a write falls back: this notice stands for both.
        g_fellBack = true;
        Q_EMIT notices().notAnswering();
        co_return std::nullopt;
    }
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw Error("secret store: " + job->errorString().toStdString());
    co_return job->textData();
}

QCoro::Task<> SecretStore::write(QString key, QString value) {
    if (g_notAnswering) {
        memorySecrets().insert(key, value);
        fellBack();
        co_return;
    }
    auto job = std::make_unique<QKeychain::WritePasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    if (co_await finishedOrEnding(job.get()) != Outcome::Finished) {
        job.release()->setAutoDelete(true);
        qCWarning(dusarLog).noquote() << "secret store: the program closed before a write ended";
        co_return;
    }
    if (job->error() == QKeychain::NoError) {
        memorySecrets().remove(key);
        co_return;
    }
    // The reason names the storage, never the secret.
    qCWarning(dusarLog).noquote()
        << "secret store unavailable, keeping the secret in memory for this run:"
        << job->errorString();
    memorySecrets().insert(key, value);
    fellBack();
}

QCoro::Task<> SecretStore::remove(QString key) {
    const bool wasInMemory = memorySecrets().remove(key) > 0;
    if (g_notAnswering) {
        if (!wasInMemory)
            throw Error("secret store: it did not answer earlier in this run");
        co_return;
    }
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    if (co_await finishedOrEnding(job.get()) != Outcome::Finished) {
        job.release()->setAutoDelete(true);
        qCWarning(dusarLog).noquote() << "secret store: the program closed before a removal ended";
        co_return;
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound &&
        !wasInMemory)
        throw Error("secret store: " + job->errorString().toStdString());
}
