#pragma once

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QString>

// Volume files for tests: the four tables of a volume as the reader reads them, empty, at a path
// of the test's choosing. Tests add their own rows.
namespace test_volume {

inline constexpr const char *kSchema = R"(
CREATE TABLE kalvora_kitaab (id INTEGER, ar_title TEXT, uz_title TEXT, uz_title_plain TEXT,
                             content TEXT, kitaab_number INTEGER);
CREATE TABLE kalvora_baab (id INTEGER, id_kitaab INTEGER, ar_title TEXT, uz_title TEXT,
                           uz_title_plain TEXT, content TEXT, baab_number INTEGER);
CREATE TABLE kalvora_hadith (id INTEGER, id_baab INTEGER, id_kitaab INTEGER, hadis_nr TEXT,
                             ar_content TEXT, ar_content_harakatsiz TEXT, uz_content TEXT);
CREATE TABLE kalvora_muqaddima (id INTEGER, uz_title TEXT, content TEXT);
)";

// Creates a volume at path (replacing a file that is there) with the empty tables, then runs sql.
inline SQLite::Database create(const QString &path, const QString &sql = {}) {
    QFile::remove(path);
    SQLite::Database db(QFile::encodeName(path).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kSchema);
    if (!sql.isEmpty())
        db.exec(sql.toStdString());
    return db;
}

} // namespace test_volume
