#include "db/database_service.h"

#include "data/models/select_all.h"
#include "engine/asset_loader.h"
#include "engine/platform_folders.h"
#include "utils/files/atomic_file.h"
#include "utils/files/local_files.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
std::shared_ptr<SQLite::Database> g_connection;

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}
} // namespace

void DatabaseService::releaseConnection() {
    g_connection.reset();
}

QCoro::Task<std::shared_ptr<SQLite::Database>> DatabaseService::database() {
    if (!g_connection)
        g_connection = co_await _initDatabase();
    // A copy: "co_return g_connection" may move from the global.
    std::shared_ptr<SQLite::Database> shared = g_connection;
    co_return shared;
}

QCoro::Task<std::shared_ptr<SQLite::Database>> DatabaseService::_initDatabase() {
    const QString path = co_await _getDatabasePath();
    co_await _copyDatabaseFromAssets(path);
    co_return std::make_shared<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
}

QCoro::Task<QString> DatabaseService::_getDatabasePath() {
    // The per-user application-support folder: the installation folder or the current
    // directory is often not writable.
    const QString folder = dusar::engine::PlatformFolders::applicationSupport();
    if (!dusar::files::makePrivateFolder(folder))
        fail(QStringLiteral("Cannot create the folder ") + folder);
    co_return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

QCoro::Task<> DatabaseService::_copyDatabaseFromAssets(QString path) {
    if (QFileInfo::exists(path))
        co_return;
    QFile asset(dusar::engine::AssetLoader::path(QString::fromLatin1(kAssetName)));
    if (!asset.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the asset ") + asset.fileName() + QStringLiteral(": ") +
             asset.errorString());
    const QByteArray bytes = asset.readAll();
    if (bytes.size() != asset.size())
        fail(QStringLiteral("Cannot read the whole asset ") + asset.fileName());
    // Written beside path under a temporary name, flushed and renamed into place.
    QString error;
    if (!dusar::files::writeFileAtomically(path, bytes, &error)) {
        dusar::files::reportUnwritable(path, error);
        fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
    }
    co_return;
}

QCoro::Task<QList<Roviy>> DatabaseService::getAllRoviys() {
    const auto connection = co_await database();
    co_return selectAll<Roviy>(*connection, "roviy", Roviy::fromMap);
}
