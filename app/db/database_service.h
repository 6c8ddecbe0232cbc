#pragma once

#include "data/models/roviy.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace SQLite {
class Database;
}

// The narrator database. On first use it makes a working copy of the shipped asset
// "assets/sarvona_with_roviys.db" in the per-user application-support folder and opens it; the
// connection is shared by every DatabaseService of the process and stays open to the end.
//
// The working copy is made once and never replaced, also when a later program ships another
// asset. It is written to a temporary file in the same folder and renamed into place, so a copy
// that was interrupted never becomes the working copy.
class DatabaseService {
public:
    // The process-wide connection, opened (and the working copy made) on the first request.
    QCoro::Task<std::shared_ptr<SQLite::Database>> database();
    // Every row of the `roviy` table, in the order SQLite returns them. Throws when the
    // database cannot be made or read, or a row's id is missing or not an integer.
    QCoro::Task<QList<Roviy>> getAllRoviys();

    // The asset name of the shipped master copy and the working copy's file name.
    static constexpr const char *kAssetName = "assets/sarvona_with_roviys.db";
    static constexpr const char *kFileName = "sarvona_with_roviys.db";

    // Closes the process-wide connection, so that the next request starts over as a freshly
    // started program would. The program itself never calls it; tests do.
    static void releaseConnection();

private:
    QCoro::Task<std::shared_ptr<SQLite::Database>> _initDatabase();
    QCoro::Task<QString> _getDatabasePath();
    QCoro::Task<> _copyDatabaseFromAssets(QString path);
};
