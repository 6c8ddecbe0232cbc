#include "utils/settings/secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

QString SecretStore::serviceName() {
    // Tests give each process a service of its own so that they never share secrets.
    const QByteArray overridden = qgetenv("DUSAR_SECRET_SERVICE");
    return overridden.isEmpty() ? QStringLiteral("dusarkalvora") : QString::fromUtf8(overridden);
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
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
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw Error("secret store: " + job->errorString().toStdString());
}

QCoro::Task<> SecretStore::remove(QString key) {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(serviceName());
    job->setAutoDelete(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw Error("secret store: " + job->errorString().toStdString());
}
