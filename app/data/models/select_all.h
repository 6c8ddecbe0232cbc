#pragma once

#include "data/models/sql_row.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <QList>

#include <memory>
#include <string>

// Reads every row of table with "SELECT * FROM <table>" (no filter, no order), in the order
// SQLite returns them, mapping each with map. Throws SQLite::Exception when the statement fails
// and whatever map throws for a row that does not fit its record.
template <typename Record, typename Map>
QList<Record> selectAll(SQLite::Database &db, const char *table, Map map) {
    const std::string sql = std::string("SELECT * FROM ") + table;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.getHandle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw SQLite::Exception(db.getHandle(), sqlite3_errcode(db.getHandle()));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);
    QList<Record> records;
    const StatementRow row(raw);
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw SQLite::Exception(db.getHandle(), rc);
        records.append(map(row));
    }
    return records;
}
