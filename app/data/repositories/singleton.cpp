#include "data/repositories/singleton.h"

#include "core/logging.h"
#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"

#include "core/worker_thread.h"
#include "db/volume_file_check.h"
#include "utils/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <exception>
#include <memory>
#include <stdexcept>

std::shared_ptr<Singleton> Singleton::instance() {
    static const std::shared_ptr<Singleton> shared(new Singleton());
    return shared;
}

namespace {
// Runs VolumeFileCheck::verify on a thread of its own (a full-size volume takes a while) and
// re-throws what it threw.
QCoro::Task<> verifyOffThread(QString path) {
    auto failure = std::make_shared<std::exception_ptr>();
    std::unique_ptr<QThread> thread(QThread::create([path, failure] {
        try {
            VolumeFileCheck::verify(path);
        } catch (...) {
            *failure = std::current_exception();
        }
    }));
    co_await dusar::startAndAwait{thread.get()};
    if (*failure)
        std::rethrow_exception(*failure);
}
} // namespace

QCoro::Task<> Singleton::download(HttpClient &client, QString url, QString path,
                                  CancelToken cancelToken, ProgressCallback onReceiveProgress) {
    // The body goes to a temporary file beside path (same folder, so the final rename never
    // crosses file systems) and replaces path only when it is whole and is a volume. Otherwise
    // path (an earlier good volume included) stays as it was and the temporary file goes.
    dusar::files::AtomicFile file(path);
    if (!file.open())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    auto announced = std::make_shared<qint64>(-1);
    ProgressCallback progress = [announced, inner = std::move(onReceiveProgress)](qint64 received,
                                                                                  qint64 total) {
        *announced = total;
        if (inner)
            inner(received, total);
    };
    const qint64 written = co_await client.download(std::move(url), &file.device(),
                                                    std::move(cancelToken), std::move(progress));
    if (*announced >= 0 && written != *announced)
        throw std::runtime_error("the volume arrived incomplete: " + std::to_string(written) +
                                 " of " + std::to_string(*announced) + " bytes");
    if (!file.device().flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.device().errorString().toStdString());
    // A length announced by the server says nothing about the volume; the file itself must be a
    // whole volume database.
    co_await verifyOffThread(file.temporary());
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
}

QCoro::Task<> Singleton::deleteFile(QString path) {
    // The open volume may be this very file; its connection must not outlive the file.
    co_await DbHelperDesktop::closeDatabase();
    const QFileInfo info(path);
    QFile file(path);
    QString reason;
    if (!info.exists())
        reason = QStringLiteral("No such file or directory: ") + path;
    else if (!info.isFile())
        reason = QStringLiteral("Not a file: ") + path;
    else if (!file.remove())
        reason = file.errorString();
    if (!reason.isEmpty()) {
        qCDebug(dusarLog).noquote() << "Error deleting file: " + reason;
        throw std::runtime_error("Error deleting file: " + reason.toStdString());
    }
    qCDebug(dusarLog).noquote() << "File deleted successfully.";
}

bool Singleton::volumeFileExists(std::int64_t id) {
    const QString path = dusar::engine::PlatformFolders::documents() + QLatin1Char('/') +
                         QString::number(id) + QStringLiteral(".db");
    return QFileInfo(path).isFile();
}

QCoro::Task<bool> Singleton::isDownloaded(std::int64_t id) {
    co_return volumeFileExists(id);
}
