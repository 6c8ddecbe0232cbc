// The catalogue cache "app_database.db" on real SQLite files.
#include "support/test_env.h"

#include "core/wait_for.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "engine/platform_folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

namespace {
// Exercises the catalogue cache on real database files: opening, inserting, listing and deleting
// rows, and starting again when the existing file cannot be used. All tests but the last work on a
// path named after the running test function; the last opens the default location. Each
// asynchronous call is waited for before the next one, and the results are compared as whole rows
// or read from SQLite through the connection the database itself uses. The helpers build
// predictable rows from an id and a title, and count commits so that one transaction can be told
// from several.
BookPayload book(std::int64_t id, const QString &title) {
    BookPayload payload;
    payload.id = id;
    payload.title = title;
    payload.description = title + QStringLiteral(" тўплами. Иккинчи жумла.");
    payload.image = QStringLiteral("http://127.0.0.1/covers/%1.png").arg(id);
    payload.thumb = QStringLiteral("http://127.0.0.1/covers/%1.svg").arg(id);
    payload.lang = QStringLiteral("uz");
    payload.mtype = QStringLiteral("book");
    payload.friendlyUrl = QStringLiteral("volume-%1").arg(id);
    payload.contents = QStringLiteral("{\"parts\": [1, 2]}");
    return payload;
}

// SQLite calls this when a commit is about to take effect. Returning zero lets it go on; any other
// value would turn the commit into a rollback.
int commitHook(void *counter) {
    ++*static_cast<int *>(counter);
    return 0;
}

// Counts the transactions committed on a connection while it lives.
class CommitCounter {
public:
    // The hook is given the address of _commits, so a counter must stay where it was built. A
    // connection has room for one commit hook, so a second counter on the same connection would
    // silence the first.
    explicit CommitCounter(SQLite::Database &database) : _handle(database.getHandle()) {
        sqlite3_commit_hook(_handle, commitHook, &_commits);
    }
    // Takes the hook off, because a later commit would otherwise write into a counter that is
    // gone. The tests declare the counter after the database, so it is destroyed first, while the
    // handle is still open.
    ~CommitCounter() { sqlite3_commit_hook(_handle, nullptr, nullptr); }
    int commits() const { return _commits; }

private:
    sqlite3 *_handle;
    int _commits = 0;
};

// Blocks until the database is open. waitFor passes on an exception from the awaited work, which
// failedBatchLeavesTheTableAsItWas depends on.
std::shared_ptr<AppDatabase> openAt(const QString &path) {
    return dusar::waitFor(AppDatabase::openAt(path));
}
} // namespace

// QTest runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending.
class TestAppDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;
    QString _path;

private Q_SLOTS:
    // Runs before each data row as well as each function. The rows of one function share a file
    // name, so the file of the row before is removed first; otherwise "over a stored row" would
    // begin with the ids 1, 2 and 3 left by "into an empty table".
    void init() {
        _path = _dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()));
        QFile::remove(_path);
    }

    void newDatabaseHasTheSchemaOfVersionOne() {
        const auto db = openAt(_path);
        QVERIFY(QFile::exists(_path));
        SQLite::Database &connection = db->connection();
        QCOMPARE(connection.execAndGet("PRAGMA user_version").getInt(), 1);
        // SQLite keeps foreign key enforcement per connection and does not store it in the file,
        // so opening has to switch it on each time. The reopening test checks the same value
        // again.
        QCOMPARE(connection.execAndGet("PRAGMA foreign_keys").getInt(), 1);
        // Of the columns that table_info returns, 1 is the name, 2 the declared type, 3 the
        // not-null flag and 5 the place in the primary key, where 0 means outside it.
        SQLite::Statement columns(connection, "PRAGMA table_info('BookPayload')");
        QStringList described;
        while (columns.executeStep())
            described << QStringLiteral("%1 %2 notnull=%3 pk=%4")
                             .arg(QString::fromStdString(columns.getColumn(1).getString()),
                                  QString::fromStdString(columns.getColumn(2).getString()))
                             .arg(columns.getColumn(3).getInt())
                             .arg(columns.getColumn(5).getInt());
        QCOMPARE(described,
                 (QStringList{"id INTEGER notnull=1 pk=1", "title TEXT notnull=1 pk=0",
                              "description TEXT notnull=1 pk=0", "image TEXT notnull=1 pk=0",
                              "thumb TEXT notnull=1 pk=0", "lang TEXT notnull=1 pk=0",
                              "mtype TEXT notnull=1 pk=0", "friendlyUrl TEXT notnull=1 pk=0",
                              "contents TEXT notnull=1 pk=0"}));
        QVERIFY(dusar::waitFor(db->bookDao().getAllBooks()).isEmpty());
    }

    // The third row has an id beyond the 32-bit range and a null title. The title column is
    // declared not null, so the null string has to be stored as empty text; Qt compares a null and
    // an empty QString as equal, so the row still matches.
    void booksRoundTripAndSurviveReopening() {
        const QList<BookPayload> books{book(365, QStringLiteral("Саҳиҳи Толмир")),
                                       book(236, QStringLiteral("Sahihul Sarvona")),
                                       book(9000000000LL, QString())};
        {
            // The inner scope gives up this reference before the path is opened a second time, so
            // the second half depends on what was written to the file.
            const auto db = openAt(_path);
            dusar::waitFor(db->bookDao().insertBooks(books));
            // Rows are expected by ascending id, 236 before 365, although 365 was inserted first.
            QCOMPARE(dusar::waitFor(db->bookDao().getAllBooks()),
                     (QList<BookPayload>{books[1], books[0], books[2]}));
        }
        const auto again = openAt(_path);
        QCOMPARE(again->connection().execAndGet("PRAGMA user_version").getInt(), 1);
        QCOMPARE(again->connection().execAndGet("PRAGMA foreign_keys").getInt(), 1);
        QCOMPARE(dusar::waitFor(again->bookDao().getAllBooks()).size(), 3);
        QCOMPARE(&again->bookDao(), &again->bookDao());
    }

    void insertReplacesRowsWithTheSameIdInOneCommit_data() {
        QTest::addColumn<QList<BookPayload>>("stored");
        QTest::addColumn<QList<BookPayload>>("inserted");
        QTest::addColumn<QList<BookPayload>>("expected");
        const BookPayload a = book(1, QStringLiteral("A"));
        const BookPayload b = book(2, QStringLiteral("B"));
        const BookPayload a2 = book(1, QStringLiteral("A2"));
        const BookPayload c = book(3, QStringLiteral("C"));
        QTest::newRow("into an empty table")
            << QList<BookPayload>{} << QList<BookPayload>{a, b, c} << QList<BookPayload>{a, b, c};
        QTest::newRow("over a stored row") << QList<BookPayload>{a, b} << QList<BookPayload>{a2, c}
                                           << QList<BookPayload>{a2, b, c};
        // Here id 1 occurs twice: A goes in, C goes in, then A2 takes the place of A, which leaves
        // A2 and C.
        QTest::newRow("twice in one list, the later wins")
            << QList<BookPayload>{} << QList<BookPayload>{a, c, a2} << QList<BookPayload>{a2, c};
    }

    void insertReplacesRowsWithTheSameIdInOneCommit() {
        QFETCH(QList<BookPayload>, stored);
        QFETCH(QList<BookPayload>, inserted);
        QFETCH(QList<BookPayload>, expected);
        const auto db = openAt(_path);
        dusar::waitFor(db->bookDao().insertBooks(stored));
        // Attached after the stored rows are in, so that only the commit of the second insert is
        // counted. A commit for each row would give 3 in the first case instead of 1.
        CommitCounter counter(db->connection());
        dusar::waitFor(db->bookDao().insertBooks(inserted));
        QCOMPARE(counter.commits(), 1);
        QList<BookPayload> rows = dusar::waitFor(db->bookDao().getAllBooks());
        // Sorted by id so that the comparison is about the content of the rows and not the order
        // in which they are listed.
        std::sort(rows.begin(), rows.end(),
                  [](const BookPayload &x, const BookPayload &y) { return x.id < y.id; });
        QCOMPARE(rows, expected);
    }

    void emptyInsertDoesNothing() {
        const auto db = openAt(_path);
        dusar::waitFor(db->bookDao().insertBooks({book(1, QStringLiteral("A"))}));
        // This total counts the rows inserted, changed or deleted since the connection was opened.
        // Together with the commit count it shows that an empty list neither writes a row nor
        // opens a transaction that ends in a commit.
        const int changes = sqlite3_total_changes(db->connection().getHandle());
        CommitCounter counter(db->connection());
        dusar::waitFor(db->bookDao().insertBooks({}));
        QCOMPARE(counter.commits(), 0);
        QCOMPARE(sqlite3_total_changes(db->connection().getHandle()), changes);
        QCOMPARE(dusar::waitFor(db->bookDao().getAllBooks()).size(), 1);
    }

    void failedBatchLeavesTheTableAsItWas() {
        const auto db = openAt(_path);
        dusar::waitFor(db->bookDao().insertBooks({book(1, QStringLiteral("A"))}));
        // A trigger refuses the third row: the two before it must not stay.
        db->connection().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON BookPayload "
                              "WHEN NEW.id = 30 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Row 10 is added and row 1 becomes A2 before the trigger raises on row 30. Both an added
        // and a replaced row must therefore be undone, which leaves row 1 with its old title A.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 dusar::waitFor(db->bookDao().insertBooks(
                                     {book(10, QStringLiteral("X")), book(1, QStringLiteral("A2")),
                                      book(30, QStringLiteral("Z"))})));
        QCOMPARE(dusar::waitFor(db->bookDao().getAllBooks()),
                 QList<BookPayload>{book(1, QStringLiteral("A"))});
    }

    void deleteAllEmptiesTheTable() {
        const auto db = openAt(_path);
        dusar::waitFor(db->bookDao().insertBooks(
            {book(1, QStringLiteral("A")), book(2, QStringLiteral("B"))}));
        dusar::waitFor(db->bookDao().deleteAllBooks());
        QVERIFY(dusar::waitFor(db->bookDao().getAllBooks()).isEmpty());
        // The second call meets a table that is already empty and must succeed too.
        dusar::waitFor(db->bookDao().deleteAllBooks());
        QVERIFY(dusar::waitFor(db->bookDao().getAllBooks()).isEmpty());
    }

    // A version of 0 means that the bytes are written to the file as they are. Any other value
    // makes the test build a real database with that version, and the bytes are not used.
    void unusableCacheIsSetAsideAndStartsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("version");
        QTest::newRow("not a database") << QByteArray(4096, '\x5a') << 0;
        // The explicit length of 16 keeps the zero byte that ends the signature. With the 90 bytes
        // after it the file is 106 bytes long, less than SQLite's smallest page of 512.
        QTest::newRow("cut short")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(90, '\0') << 0;
        QTest::newRow("unknown schema version") << QByteArray() << 2;
    }

    void unusableCacheIsSetAsideAndStartsEmpty() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, version);
        if (version) {
            // This file is a readable database and has a table of the expected name, so checking
            // only that it opens would accept it. The connection closes at the end of the block,
            // before the bytes are read for the later comparison.
            SQLite::Database other(_path.toStdString(),
                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("CREATE TABLE BookPayload (id INTEGER PRIMARY KEY, later TEXT)");
            other.exec("INSERT INTO BookPayload VALUES (5, 'a later build')");
            other.exec("PRAGMA user_version = " + std::to_string(version));
        } else {
            QFile file(_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QFile original(_path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        // The expected warning has to be registered before the call that logs it. QTest also fails
        // the test when the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("catalogue cache .* cannot be used"));
        const auto db = openAt(_path);
        QVERIFY(db);
        QVERIFY(dusar::waitFor(db->bookDao().getAllBooks()).isEmpty());
        // The replacement must be a working database with the current schema, so a row is written
        // to it and read back.
        dusar::waitFor(db->bookDao().insertBooks({book(3, QStringLiteral("C"))}));
        QCOMPARE(dusar::waitFor(db->bookDao().getAllBooks()).size(), 1);
        QCOMPARE(db->connection().execAndGet("PRAGMA user_version").getInt(), 1);

        // What was there is kept, byte for byte, beside it.
        QFile aside(AppDatabase::asidePath(_path));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), before);
    }

    void openPutsTheFileInTheApplicationSupportFolder() {
        // The current directory may not be writable: nothing may land there.
        QTemporaryDir current;
        // The current directory belongs to the whole process. It is put back right after the open
        // and before the comparisons, since a failing comparison returns from the function at
        // once.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        const auto db = dusar::waitFor(AppDatabase::open());
        QVERIFY(QDir::setCurrent(previous));
        const QString expected =
            QDir(dusar::engine::PlatformFolders::applicationSupport()).filePath("app_database.db");
        QCOMPARE(db->path(), expected);
        QVERIFY(QFileInfo(expected).isFile());
        QVERIFY(
            QDir(current.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // The count of 1 presumes that the application support folder held no cache with other
        // rows; this test does not clear it.
        dusar::waitFor(db->bookDao().insertBooks({book(7, QStringLiteral("G"))}));
        QCOMPARE(dusar::waitFor(db->bookDao().getAllBooks()).size(), 1);
    }
};

DUSAR_TEST_MAIN(TestAppDatabase, QCoreApplication)
#include "test_app_database.moc"
