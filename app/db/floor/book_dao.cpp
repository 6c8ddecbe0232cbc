/*
 * Reads and rewrites one SQLite table through a database that the caller owns and must keep alive.
 * Both inserting methods open a transaction and pass their rows to one shared prepared statement,
 * so an exception before the commit rolls everything back. Nothing here suspends, so the SQLite
 * work runs on the calling thread.
 */
#include "db/floor/book_dao.h"

#include "data/models/select_all.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

BookDao::BookDao(SQLite::Database &database) : _database(database) {}

QCoro::Task<QList<BookPayload>> BookDao::getAllBooks() {
    co_return selectAll<BookPayload>(_database, "BookPayload", BookPayload::fromMap);
}

QCoro::Task<> BookDao::insertBooks(QList<BookPayload> books) {
    if (books.isEmpty())
        co_return;
    SQLite::Transaction transaction(_database);
    _insert(books);
    transaction.commit();
}

void BookDao::_insert(const QList<BookPayload> &books) {
    SQLite::Statement insert(_database,
                             "INSERT OR REPLACE INTO `BookPayload` (`id`, `title`, `description`, "
                             "`image`, `thumb`, `lang`, `mtype`, `friendlyUrl`, `contents`) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const BookPayload &book : books) {
        insert.bind(1, static_cast<int64_t>(book.id));
        // Binding is by position: the id took 1, so the texts take 2 to 9 and must stay in the
        // column order of the SQL.
        int column = 2;
        for (const QString *text : {&book.title, &book.description, &book.image, &book.thumb,
                                    &book.lang, &book.mtype, &book.friendlyUrl, &book.contents})
            insert.bind(column++, text->toStdString());
        insert.exec();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        insert.reset();
    }
}

QCoro::Task<> BookDao::replaceAllBooks(QList<BookPayload> books) {
    SQLite::Transaction transaction(_database);
    _database.exec("DELETE FROM BookPayload");
    _insert(books);
    transaction.commit();
    co_return;
}

QCoro::Task<> BookDao::deleteAllBooks() {
    _database.exec("DELETE FROM BookPayload");
    co_return;
}
