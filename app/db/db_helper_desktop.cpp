#include "db/db_helper_desktop.h"

#include "core/logging.h"
#include "data/models/select_all.h"
#include "data/models/sql_row.h"
#include "db/hive/box_key.h"
#include "engine/asset_loader.h"
#include "engine/platform_folders.h"
#include "utils/files/local_files.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <stdexcept>

namespace {
std::unique_ptr<SQLite::Database> g_volume;
bool g_volumeClosed = false;
std::unique_ptr<SQLite::Database> g_bookmarks;
bool g_bookmarkDbOpened = false;

SQLite::Database &openVolume() {
    if (!g_volume)
        throw std::runtime_error(g_volumeClosed ? "the volume database is closed"
                                                : "no volume database is open");
    return *g_volume;
}
} // namespace

QCoro::Task<> DbHelperDesktop::openDbs() {
    if (g_bookmarkDbOpened)
        throw std::logic_error("the bookmark database is already open");
    g_bookmarkDbOpened = true;
    const QString path = QDir::cleanPath(
        QDir(dusar::engine::PlatformFolders::applicationSupport()).filePath("bookmark_v1.db"));
    // Nothing is kept in it: a file that cannot be made or opened (a read-only folder, a folder
    // of that name) is reported and the program goes on without it.
    try {
        QString error;
        if (!dusar::files::createPrivateFile(path, &error))
            throw std::runtime_error(error.toStdString());
        g_bookmarks = std::make_unique<SQLite::Database>(
            QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (const std::exception &error) {
        dusar::files::reportUnwritable(path, QString::fromUtf8(error.what()));
    }
    co_return;
}

bool DbHelperDesktop::bookmarkDbOpen() {
    return g_bookmarks != nullptr;
}

QString DbHelperDesktop::volumePath(qint64 id) {
    return dusar::engine::PlatformFolders::documents() + QLatin1Char('/') + QString::number(id) +
           QStringLiteral(".db");
}

QCoro::Task<> DbHelperDesktop::openBbById(qint64 id) {
    openVolumeFile(volumePath(id));
    co_return;
}

void DbHelperDesktop::openVolumeFile(const QString &path) {
    // Opened into a local first: if this throws, the former volume stays open and usable. Without
    // OPEN_CREATE a missing file is an error instead of a new empty database.
    auto db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                 SQLite::OPEN_READWRITE);
    g_volume = std::move(db);
    g_volumeClosed = false;
}

QList<KitaabModel> DbHelperDesktop::getkitab() {
    return selectAll<KitaabModel>(openVolume(), "kalvora_kitaab", KitaabModel::fromMap);
}

QList<KalvoraBaabModel> DbHelperDesktop::getSections() {
    return selectAll<KalvoraBaabModel>(openVolume(), "kalvora_baab", KalvoraBaabModel::fromMap);
}

QList<HadithModel> DbHelperDesktop::getHadisList() {
    return selectAll<HadithModel>(openVolume(), "kalvora_hadith", HadithModel::fromMap);
}

qint64 DbHelperDesktop::hadithCountOfVolumeFile(const QString &path) {
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    // Only the hadiths an index box can hold a key for are counted.
    SQLite::Statement count(
        db, "SELECT count(DISTINCT id) FROM kalvora_hadith WHERE id BETWEEN 0 AND ?");
    count.bind(1, static_cast<int64_t>(kLargestIntegerKey));
    count.executeStep();
    return count.getColumn(0).getInt64();
}

QList<Muqaddima> DbHelperDesktop::getBookMuqaddima() {
    return selectAll<Muqaddima>(openVolume(), "kalvora_muqaddima", Muqaddima::fromMap);
}

QList<HadithModel> DbHelperDesktop::readVolumeHadiths(const QString &path) {
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    return selectAll<HadithModel>(db, "kalvora_hadith", HadithModel::fromMap);
}

QCoro::Task<QString> DbHelperDesktop::getDbPath() {
    // Found under the installation, not the current directory, so that a start from any
    // folder finds it.
    co_return QDir::toNativeSeparators(
        dusar::engine::AssetLoader::path("assets/kalvora.muqaddima.encrypted.db"));
}

// The template body is in this file, so a record type used only from another file would need an
// explicit instantiation here.
template <typename Record>
QCoro::Task<QList<Record>>
DbHelperDesktop::_queryDatabase(QString table, std::function<Record(const SqlRow &)> mapping) {
    try {
        const QString path = co_await getDbPath();
        SQLite::Database db(QFile::encodeName(QDir::fromNativeSeparators(path)).toStdString(),
                            SQLite::OPEN_READWRITE);
        // The temporary from toUtf8() lives until selectAll() has returned, so the table name
        // stays valid for the whole query.
        co_return selectAll<Record>(db, table.toUtf8().constData(), mapping);
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote() << "Database error: " + QString::fromUtf8(error.what());
    }
    // Reached only after a failure. An empty table gives an empty list too, so only the debug log
    // tells the two apart.
    co_return QList<Record>();
}

QCoro::Task<QList<Muqaddima>> DbHelperDesktop::getMuqaddimaAsync() {
    co_return co_await _queryDatabase<Muqaddima>(QStringLiteral("kalvora_muqaddima"),
                                                 Muqaddima::fromMap);
}

QCoro::Task<QList<TaqrizModel>> DbHelperDesktop::getTaqriz() {
    co_return co_await _queryDatabase<TaqrizModel>(QStringLiteral("kalvora_muqaddima_taqriz"),
                                                   TaqrizModel::fromMap);
}

QCoro::Task<> DbHelperDesktop::closeDatabase() {
    try {
        if (!g_volume && !g_volumeClosed)
            throw std::runtime_error("no volume database was ever opened");
        // The file is released; the next reading screen opens its volume again.
        g_volume.reset();
        g_volumeClosed = true;
        qCDebug(dusarLog).noquote() << "Database connection closed.";
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote()
            << "Error closing the database: " + QString::fromUtf8(error.what());
    }
    co_return;
}
