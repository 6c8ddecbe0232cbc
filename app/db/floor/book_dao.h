#pragma once

#include "data/models/book_payload.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace SQLite {
class Database;
}

// The catalogue cache's access to its one table, BookPayload. Failures of SQLite are thrown
// (SQLite::Exception; RecordFormatError for a row that does not fit the record).
class BookDao {
public:
    explicit BookDao(SQLite::Database &database);

    // Every row, in the order SQLite returns them.
    QCoro::Task<QList<BookPayload>> getAllBooks();
    // One row per record, replacing a row with the same id, all in one transaction committed
    // once. An empty list does nothing; a failure leaves the table as it was.
    QCoro::Task<> insertBooks(QList<BookPayload> books);
    QCoro::Task<> deleteAllBooks();
    // deleteAllBooks then insertBooks, committed together: when the insert fails the old rows
    // stay, so a failed refresh never leaves the cache empty.
    QCoro::Task<> replaceAllBooks(QList<BookPayload> books);

private:
    void _insert(const QList<BookPayload> &books);

    SQLite::Database &_database;
};
