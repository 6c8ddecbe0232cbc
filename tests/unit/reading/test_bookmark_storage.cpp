#include "support/test_env.h"

#include "data/models/bookmark_model.h"
#include "data/repositories/bookmark_store.h"
#include "engine/platform_folders.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/text_list_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

// Where the bookmark list lives: its own file beside the settings, moved over from a settings
// file of an earlier build, never overwritten when what is stored cannot be read.
namespace {
BookmarkModel bookmark(std::optional<qint64> volume, qint64 hadithId) {
    BookmarkModel model;
    model.hadithId = hadithId;
    model.arContent = u"حَدَّثَنَا"_qs;
    model.uzContent = u"<p>Ҳадис матни</p>"_qs;
    model.mainBookId = volume;
    model.hadisNumber = QString::number(hadithId);
    model.bobNumber = 3;
    model.bookTitle = u"Иймон китоби"_qs;
    return model;
}

QString text(const BookmarkModel &model) {
    return QString::fromUtf8(model.toJsonText());
}

const QString kKey = QStringLiteral("bookmarkedHadiths");

// A settings file as the earlier build wrote it: the list under the key, with its marker.
void writeLegacyList(const QString &iniPath, const QStringList &texts) {
    QSettings raw(iniPath, QSettings::IniFormat);
    raw.setValue(kKey, QStringList{"list"} + texts);
    raw.setValue("theme", "t:1");
    raw.sync();
}

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString programIni() {
    return QDir(dusar::engine::PlatformFolders::applicationSupport())
        .filePath(QString::fromLatin1(PreferencesStore::kFileName));
}
} // namespace

class TestBookmarkStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first, before the program's store exists: its settings file holds a bookmark list
    // this build cannot read.
    void unreadableListIsKeptAndEveryWriteRefused();

    void earlierSettingsFileIsMovedOverOnce();
    void moveCutShortBeforeTheListIsStoredLosesNothing();
    void moveCutShortBeforeTheSettingsLetGoDoesNotDuplicate();
    void earlierListJoinsTheStoredBookmarks_data();
    void earlierListJoinsTheStoredBookmarks();
    void otherSettingsWritesLeaveTheListAlone();
    void longListReadsInStoredOrderWithoutWhatDoesNotDecode();
    void damagedListFileIsNeverOverwritten();
    void backgroundReadGivesWhatTheOrdinaryReadGives();
    void digestsBesideTheTextsAlsoInAnEarlierFile();
};

void TestBookmarkStorage::unreadableListIsKeptAndEveryWriteRefused() {
    QDir().mkpath(QFileInfo(programIni()).absolutePath());
    {
        QSettings raw(programIni(), QSettings::IniFormat);
        raw.setValue(kKey, QStringLiteral("written by another program"));
        raw.sync();
    }
    const QByteArray before = bytesOf(programIni());

    PreferencesStore &store = PreferencesStore::instance();
    QVERIFY(!store.isBookmarkListWritable());
    QCOMPARE(store.readStringList(kKey), std::nullopt);
    QVERIFY(store.contains(kKey));

    QSignalSpy failed(&BookmarkStore::notifier(), &BookmarkWriteNotifier::writeFailed);
    QSet<QString> keys = BookmarkStore::loadKeys();
    QVERIFY(keys.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bookmark could not be stored"));
    QCOMPARE(BookmarkStore::toggle(bookmark(236, 1047), keys), BookmarkStore::Outcome::Failed);
    QVERIFY(keys.isEmpty());
    QCOMPARE(failed.count(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bookmark could not be stored"));
    QVERIFY(!BookmarkStore::writeAll({bookmark(236, 1)}));
    QCOMPARE(failed.count(), 2);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\"bookmarkedHadiths\" was not written"));
    QVERIFY(!store.setStringList(kKey, {text(bookmark(365, 2))}));

    // Other settings still work, and the value nobody could read is still there.
    store.setDouble("value", 4.0);
    QVERIFY(store.flush());
    QSettings raw(programIni(), QSettings::IniFormat);
    QCOMPARE(raw.value(kKey).toString(), QStringLiteral("written by another program"));
    QVERIFY(before.contains("written by another program"));

    // Signing out removes it on purpose; bookmarks work again afterwards.
    QVERIFY(store.remove(kKey));
    QVERIFY(store.isBookmarkListWritable());
    QCOMPARE(BookmarkStore::toggle(bookmark(236, 1047), keys), BookmarkStore::Outcome::Added);
    QCOMPARE(store.getStringList(kKey), QStringList{text(bookmark(236, 1047))});
    QVERIFY(store.remove(kKey));
}

void TestBookmarkStorage::earlierSettingsFileIsMovedOverOnce() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    QStringList texts;
    for (int i = 0; i < 50; ++i)
        texts << text(bookmark(236 + i % 3, 1000 + i));
    texts.insert(7, "not json at all");
    writeLegacyList(ini, texts);

    {
        PreferencesStore store(ini);
        QCOMPARE(store.getStringList(kKey), texts);
        QVERIFY(store.contains(kKey));
        QCOMPARE(store.getString("theme"), std::optional<QString>("1"));
    }
    // The settings file no longer holds the list; the list file does, in order, the undecodable
    // entry in its place.
    QSettings raw(ini, QSettings::IniFormat);
    QVERIFY(!raw.contains(kKey));
    QVERIFY(!bytesOf(ini).contains("hadithId"));
    QVERIFY(QFile::exists(dir.filePath(PreferencesStore::kBookmarksFileName)));
    PreferencesStore again(ini);
    QCOMPARE(again.getStringList(kKey), texts);
}

void TestBookmarkStorage::moveCutShortBeforeTheListIsStoredLosesNothing() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    const QStringList texts{text(bookmark(236, 1)), text(bookmark(365, 2))};
    writeLegacyList(ini, texts);
    // The list file cannot be made (a folder stands in its place): the move cannot happen.
    const QString listFile = dir.filePath(PreferencesStore::kBookmarksFileName);
    QVERIFY(QDir().mkpath(listFile));
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be opened"));
        PreferencesStore store(ini);
    }
    QSettings raw(ini, QSettings::IniFormat);
    QCOMPARE(raw.value(kKey).toStringList(), QStringList{"list"} + texts);

    // Once the file can be made, the next start moves the list.
    QVERIFY(QDir(listFile).removeRecursively());
    PreferencesStore store(ini);
    QCOMPARE(store.getStringList(kKey), texts);
    raw.sync();
    QVERIFY(!raw.contains(kKey));
}

void TestBookmarkStorage::moveCutShortBeforeTheSettingsLetGoDoesNotDuplicate() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    const QStringList texts{text(bookmark(236, 1)), text(bookmark(365, 2))};
    writeLegacyList(ini, texts);
    {
        PreferencesStore store(ini);
        QCOMPARE(store.getStringList(kKey), texts);
    }
    // The list was stored, but the settings file still holds it (its rewrite never happened).
    writeLegacyList(ini, texts);
    PreferencesStore store(ini);
    QCOMPARE(store.getStringList(kKey), texts);
    QSettings raw(ini, QSettings::IniFormat);
    QVERIFY(!raw.contains(kKey));

    // A list in the settings file that differs from the one moved (an earlier build wrote it
    // since) is moved again: it joins what is stored.
    const QStringList newer{text(bookmark(366, 3))};
    writeLegacyList(ini, newer);
    PreferencesStore third(ini);
    QCOMPARE(third.getStringList(kKey), texts + newer);
}

void TestBookmarkStorage::earlierListJoinsTheStoredBookmarks_data() {
    QTest::addColumn<bool>("byIdentity");
    QTest::newRow("told apart by identity") << true;
    QTest::newRow("told apart by text") << false;
}

void TestBookmarkStorage::earlierListJoinsTheStoredBookmarks() {
    QFETCH(bool, byIdentity);
    const TextListStore::Identity identity =
        byIdentity ? TextListStore::Identity(BookmarkStore::identityOfText)
                   : TextListStore::Identity();
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    QStringList stored;
    for (int i = 0; i < 201; ++i)
        stored << text(bookmark(236 + i % 3, 5000 + i));
    {
        PreferencesStore store(ini, identity);
        QVERIFY(store.setStringList(kKey, stored));
    }
    // An earlier build's settings file (restored, or written by a downgrade) with two bookmarks:
    // one stored already, one new, and the new one twice.
    BookmarkModel again = bookmark(237, 5001);
    if (byIdentity)
        again.bookTitle = u"Ўзгача номланган китоб"_qs; // the same bookmark, another text
    const QString fresh = text(bookmark(365, 77));
    writeLegacyList(ini, {text(again), fresh, fresh});

    PreferencesStore store(ini, identity);
    QCOMPARE(store.getStringList(kKey), stored + QStringList{fresh});
    QSettings raw(ini, QSettings::IniFormat);
    QVERIFY(!raw.contains(kKey));
    // What the program's readers see.
    QCOMPARE(store.bookmarkList().texts()->size(), 202);
}

void TestBookmarkStorage::otherSettingsWritesLeaveTheListAlone() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    PreferencesStore store(ini);
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts << text(bookmark(365, i));
    QVERIFY(store.setStringList(kKey, texts));
    store.setDouble("value", 4.2);
    store.setString("theme", "1");
    QVERIFY(store.flush());
    QVERIFY(!bytesOf(ini).contains("hadithId"));
    QVERIFY(bytesOf(ini).size() < 200);
    QCOMPARE(store.getStringList(kKey), texts);
    QCOMPARE(store.getDouble("value"), 4.2);
}

// Long enough to be decoded in several parts: the parts come back in stored order, and what does
// not decode (not JSON, a field of the wrong kind) is left out wherever it lies.
void TestBookmarkStorage::longListReadsInStoredOrderWithoutWhatDoesNotDecode() {
    PreferencesStore &store = PreferencesStore::instance();
    QVERIFY(store.isBookmarkListWritable());
    QStringList texts;
    QList<qint64> expected;
    for (qint64 i = 0; i < 2603; ++i) {
        if (i % 97 == 5) {
            texts << QStringLiteral("{\"hadithId\": %1, not json").arg(i);
        } else if (i % 89 == 7) {
            texts << QStringLiteral("{\"hadithId\": \"%1\"}").arg(i);
        } else {
            texts << text(bookmark(i % 3 == 0 ? std::nullopt : std::optional<qint64>(236), i));
            expected << i;
        }
    }
    // The last one in stored order, the first ones too.
    QVERIFY(expected.first() == 0 && expected.last() == 2602);
    QVERIFY(store.setStringList(kKey, texts));
    const QList<BookmarkModel> read = BookmarkStore::readAll();
    QList<qint64> ids;
    for (const BookmarkModel &model : read)
        ids << model.hadithId;
    QCOMPARE(ids, expected);
    QCOMPARE(read[1].uzContent, bookmark(236, 1).uzContent);
    QCOMPARE(read[0].mainBookId, std::optional<qint64>());
    QVERIFY(store.setStringList(kKey, {}));
}

void TestBookmarkStorage::damagedListFileIsNeverOverwritten() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("shared_preferences.ini");
    const QString listFile = dir.filePath(PreferencesStore::kBookmarksFileName);
    QByteArray garbage(8192, 'x');
    {
        QFile file(listFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    PreferencesStore store(ini);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be opened"));
    QCOMPARE(store.readStringList(kKey), std::nullopt);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be opened"));
    QVERIFY(!store.setStringList(kKey, {text(bookmark(236, 1))}));
    QCOMPARE(bytesOf(listFile), garbage);
}

// The read on a worker answers on this thread, after it has returned, with the same records
// as the ordinary read; a receiver gone by then gets nothing.
void TestBookmarkStorage::backgroundReadGivesWhatTheOrdinaryReadGives() {
    PreferencesStore &store = PreferencesStore::instance();
    QVERIFY(store.isBookmarkListWritable());
    QStringList texts;
    for (qint64 i = 0; i < 1207; ++i)
        texts << (i % 101 == 3
                      ? QStringLiteral("{not json")
                      : text(bookmark(
                            i % 4 == 0 ? std::nullopt : std::optional<qint64>(236 + i % 3), i)));
    QVERIFY(store.setStringList(kKey, texts));
    QCOMPARE(BookmarkStore::storedCount(), std::optional<qsizetype>(texts.size()));
    const QList<BookmarkModel> expected = BookmarkStore::readAll();
    QCOMPARE(expected.size(), texts.size() - 12);

    QObject receiver;
    std::optional<QList<BookmarkModel>> answer;
    int answers = 0;
    auto gone = std::make_unique<QObject>();
    bool goneAnswered = false;
    BookmarkStore::readAllInBackground(
        gone.get(), [&goneAnswered](QList<BookmarkModel>) { goneAnswered = true; });
    gone.reset();
    BookmarkStore::readAllInBackground(&receiver, [&](QList<BookmarkModel> read) {
        QCOMPARE(QThread::currentThread(), receiver.thread());
        answer = std::move(read);
        ++answers;
    });
    QVERIFY(!answer);
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, expected);
    // Both workers are done and whatever they posted is handled: the receiver that is gone
    // got nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(answers, 1);
    QVERIFY(!goneAnswered);
    QVERIFY(store.setStringList(kKey, {}));
    QCOMPARE(BookmarkStore::storedCount(), std::optional<qsizetype>(0));
}

DUSAR_TEST_MAIN(TestBookmarkStorage, QCoreApplication)
// A file an earlier build made (no digest column) gains the column when opened; entries written
// without a digest (there, and by such a build afterwards) get theirs made from their texts, and
// entries written with one keep it.
void TestBookmarkStorage::digestsBesideTheTextsAlsoInAnEarlierFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("earlier.db");
    const QByteArray first =
        BookmarkModel::fromJsonText(
            QStringLiteral("{\"hadithId\":1,\"arContent\":\"a\",\"uzContent\":\"b\","
                           "\"mainBookId\":236,\"hadisNumber\":\"1\","
                           "\"bobNumber\":2,\"bookTitle\":\"t\"}"))
            ->toJsonText();
    {
        SQLite::Database db(QFile::encodeName(path).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE entry (position INTEGER PRIMARY KEY, text TEXT NOT NULL, tag TEXT, "
                "tagged INTEGER NOT NULL)");
        db.exec("CREATE TABLE state (name TEXT PRIMARY KEY, value BLOB NOT NULL)");
        db.exec("PRAGMA user_version = 1");
        SQLite::Statement insert(db, "INSERT INTO entry (text, tag, tagged) VALUES (?, NULL, 0)");
        insert.bind(1, first.toStdString());
        insert.exec();
        insert.reset();
        insert.bind(1, std::string("not a bookmark"));
        insert.exec();
    }
    TextListStore list(path);
    int made = 0;
    const auto digestOf = [&made](const QByteArray &text) {
        ++made;
        return BookmarkStore::digestOf(text);
    };
    std::optional<QList<TextListStore::Digested>> digests = list.digests(digestOf);
    QVERIFY(digests);
    QCOMPARE(digests->size(), 2);
    QCOMPARE(made, 2);
    QCOMPARE(digests->at(0).digest, BookmarkStore::digestOf(first));
    QVERIFY(digests->at(0).digest.startsWith("S "));
    QCOMPARE(digests->at(1).digest, QByteArray("X"));
    QCOMPARE(list.utf8TextAt(digests->at(0).position), std::optional<QByteArray>(first));
    QCOMPARE(list.utf8TextAt(12345), std::nullopt);

    QVERIFY(list.append(QString::fromUtf8(first), "236_1", "S 1 1 stored"));
    {
        // The earlier build goes on writing the file, naming its own columns.
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO entry (text, tag, tagged) VALUES ('later', NULL, 0)");
    }
    made = 0;
    digests = list.digests(digestOf);
    QVERIFY(digests);
    QCOMPARE(digests->size(), 4);
    QCOMPARE(digests->at(2).digest, QByteArray("S 1 1 stored"));
    QCOMPARE(digests->at(3).digest, QByteArray("X"));
    QCOMPARE(made, 3);
    QCOMPARE(list.texts()->size(), 4);
}

#include "test_bookmark_storage.moc"
