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
    // folder. Throws when the file cannot be opened or holds another schema version.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open();
    // The same for a database file at path.
    static QCoro::Task<std::shared_ptr<AppDatabase>> openAt(QString path);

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

    QString _path;
    std::unique_ptr<SQLite::Database> _database;
    std::unique_ptr<BookDao> _bookDao;
};
