#include "db/floor/app_database.h"

#include "core/logging.h"
#include "db/floor/book_dao.h"
#include "engine/platform_folders.h"
#include "utils/files/atomic_file.h"
#include "utils/files/local_files.h"

#include <QDir>
#include <QFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <stdexcept>
#include <string>

namespace {
void configure(SQLite::Database &database) {
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // on every open and before the transaction below starts.
    database.exec("PRAGMA foreign_keys = ON");
    // A database whose version was never set reports 0. This also reads the file, so one that is
    // not a database fails here even though the constructor accepted it.
    const int version = database.execAndGet("PRAGMA user_version").getInt();
    if (version == AppDatabase::kSchemaVersion)
        return;
    if (version != 0)
        throw std::runtime_error("the catalogue cache has schema version " +
                                 std::to_string(version) + ", this program knows version " +
                                 std::to_string(AppDatabase::kSchemaVersion));
    // A new database: the table and the version arrive together or not at all.
    SQLite::Transaction transaction(database);
    database.exec("CREATE TABLE IF NOT EXISTS `BookPayload` (`id` INTEGER NOT NULL, "
                  "`title` TEXT NOT NULL, `description` TEXT NOT NULL, `image` TEXT NOT NULL, "
                  "`thumb` TEXT NOT NULL, `lang` TEXT NOT NULL, `mtype` TEXT NOT NULL, "
                  "`friendlyUrl` TEXT NOT NULL, `contents` TEXT NOT NULL, PRIMARY KEY (`id`))");
    database.exec("PRAGMA user_version = " + std::to_string(AppDatabase::kSchemaVersion));
    // If this is not reached, the destructor of transaction rolls back, so the next open finds
    // version 0 and starts again.
    transaction.commit();
}
} // namespace

AppDatabase::AppDatabase(QString path, std::unique_ptr<SQLite::Database> database)
    : _path(std::move(path)), _database(std::move(database)) {}

AppDatabase::~AppDatabase() = default;

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::open() {
    // The application-support folder, not the current directory, which may not be writable.
    const QString folder = dusar::engine::PlatformFolders::applicationSupport();
    co_return co_await openAt(QDir(folder).filePath(QString::fromLatin1(kFileName)));
}

std::unique_ptr<SQLite::Database> AppDatabase::_openFile(const QString &path) {
    QString error;
    if (!dusar::files::createPrivateFile(QDir::cleanPath(path), &error))
        throw std::runtime_error(error.toStdString());
    auto database =
        std::make_unique<SQLite::Database>(QFile::encodeName(QDir::cleanPath(path)).toStdString(),
                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    configure(*database);
    return database;
}

QString AppDatabase::asidePath(const QString &path) {
    return QDir::cleanPath(path) + QStringLiteral(".aside");
}

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::openAt(QString path) {
    QString why;
    try {
        auto database = _openFile(path);
        co_return std::shared_ptr<AppDatabase>(
            new AppDatabase(std::move(path), std::move(database)));
    } catch (const std::exception &failure) {
        why = QString::fromUtf8(failure.what());
    }
    // A disposable cache: what cannot be used is set aside (with its journals, which must never
    // be played into the new file) and the catalogue starts empty.
    const QString clean = QDir::cleanPath(path);
    const QString aside = asidePath(path);
    bool setAside = true;
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QString moveFailure;
        if (QFile::exists(clean + suffix) &&
            !dusar::files::setAside(clean + suffix, aside + suffix, &moveFailure)) {
            qCWarning(dusarLog).noquote() << moveFailure;
            setAside = false;
        }
    }
    qCWarning(dusarLog).noquote()
        << QStringLiteral("The catalogue cache %1 cannot be used (%2); set aside as %3, starting "
                          "with an empty one.")
               .arg(clean, why, aside);
    if (setAside) {
        try {
            auto database = _openFile(path);
            co_return std::shared_ptr<AppDatabase>(
                new AppDatabase(std::move(path), std::move(database)));
        } catch (const std::exception &failure) {
            why = QString::fromUtf8(failure.what());
        }
    }
    // Nowhere on disk to keep it: the catalogue lives in memory for this run.
    qCWarning(dusarLog).noquote()
        << QStringLiteral("The catalogue cache is kept in memory for this run (%1).").arg(why);
    dusar::files::reportUnwritable(clean, why);
    auto database = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE);
    configure(*database);
    co_return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(path), std::move(database)));
}

BookDao &AppDatabase::bookDao() {
    // Made on first use and owned by this object, so the returned reference must not be used after
    // it is gone.
    if (!_bookDao)
        _bookDao = std::make_unique<BookDao>(*_database);
    return *_bookDao;
}
