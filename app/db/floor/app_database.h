#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace SQLite {
class Database;
}
class BookDao;

// The catalogue cache "app_database.db": the last catalogue list, for the library to show at
// once and without a connection. Schema version 1 (SQLite's user_version), one table
// BookPayload with the record's fields as columns; foreign keys are enforced on the connection.
// Built once at start-up and handed to BooksBloc, which alone reads and writes it.
class AppDatabase {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr const char *kFileName = "app_database.db";

    // Opens (creating it on first use) "app_database.db" in the per-user application-support
    // folder. Never fails: the cache is disposable, so a file that cannot be read or holds a
    // schema version this build does not know is set aside under asidePath() (with its journal
    // files) and an empty cache is made in its place, with a line in the debug log; when no file
    // can be made there, the cache lives in memory for this run.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open();
    // The same for a database file at path.
    static QCoro::Task<std::shared_ptr<AppDatabase>> openAt(QString path);
    // Where a cache file at path that cannot be used is set aside.
    static QString asidePath(const QString &path);

    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    // Created on first use and kept with the database.
    BookDao &bookDao();

    const QString &path() const { return _path; }
    // The connection itself, for tools and tests.
    SQLite::Database &connection() { return *_database; }

private:
    AppDatabase(QString path, std::unique_ptr<SQLite::Database> database);
    // Opens and configures the file; throws when it cannot be used.
    static std::unique_ptr<SQLite::Database> _openFile(const QString &path);

    QString _path;
    std::unique_ptr<SQLite::Database> _database;
    std::unique_ptr<BookDao> _bookDao;
};
