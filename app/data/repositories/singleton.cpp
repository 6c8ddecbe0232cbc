#include "data/repositories/singleton.h"

#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"
#include "core/logging.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

std::shared_ptr<Singleton> Singleton::instance() {
    static const std::shared_ptr<Singleton> shared(new Singleton());
    return shared;
}

QCoro::Task<> Singleton::download(HttpClient &client, QString url, QString path,
                                  CancelToken cancelToken, ProgressCallback onReceiveProgress) {
    // The client's default status rule (200-299): an error page written as "<id>.db" would
    // count as a downloaded volume. The temporary file lies beside path, in the same folder,
    // so the final rename never crosses file systems.
    co_await client.downloadToFile(std::move(url), std::move(path), std::move(cancelToken),
                                   std::move(onReceiveProgress));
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
