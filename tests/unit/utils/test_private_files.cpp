// Every file the program writes (settings, bookmarks, reading places, the databases and their
// journals, the index boxes, the narrator copy, files replaced in one step) is its owner's alone,
// and so is every folder it makes: files 0600, folders 0700, whatever the umask lets through.
#include "../network/scripted_server.h"
#include "support/test_env.h"
#include "support/volume_file.h"

#include "core/wait_for.h"
#include "data/models/book_payload.h"
#include "data/models/bookmark_model.h"
#include "data/models/hadith_model.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/singleton.h"
#include "db/database_service.h"
#include "db/db_helper_desktop.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "utils/files/atomic_file.h"
#include "utils/network/http_client.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/reading_places.h"
#include "utils/settings/shared_pref.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// The folders the test environment made itself; everything below them is the program's.
QStringList environmentFolders(const QString &root) {
    return {root,
            root + "/home",
            root + "/config",
            root + "/data",
            root + "/cache",
            root + "/state",
            root + "/runtime"};
}

QString modeOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("(gone)");
    return QString::number(status.st_mode & 07777, 8);
}
} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyFileAndFolderIsTheOwnersAlone();
};

void TestPrivateFiles::everyFileAndFolderIsTheOwnersAlone() {
    // A umask that lets others read what is made with the usual modes.
    ::umask(022);
    const QString root = QDir(qEnvironmentVariable("HOME") + "/..").canonicalPath();
    QVERIFY(environmentFolders(root).contains(QDir(root).filePath("home")));

    // An earlier build left the program's folder open to others, with a file in it.
    const QString earlierFolder = root + "/data/VorunNashr/dusarkalvora";
    QVERIFY(QDir().mkpath(earlierFolder));
    QVERIFY(::chmod(QFile::encodeName(earlierFolder).constData(), 0755) == 0);
    const QString earlierFile = earlierFolder + "/left-by-an-earlier-build";
    QVERIFY(QFile(earlierFile).open(QIODevice::WriteOnly));
    QCOMPARE(modeOf(earlierFile), QStringLiteral("644"));

    // Settings, with a name of the reader's in them.
    dusar::waitFor(SharedPref::save("first_name", QStringLiteral("Reader")));
    QVERIFY(PreferencesStore::instance().flush());
    // A bookmark (the list's own database, its write-ahead log) and a reading place.
    BookmarkModel bookmark;
    bookmark.hadithId = 1021;
    bookmark.mainBookId = 365;
    bookmark.arContent = "ar";
    bookmark.uzContent = "uz";
    bookmark.hadisNumber = "1";
    bookmark.bookTitle = "Kitob";
    QSet<QString> keys;
    QCOMPARE(BookmarkStore::toggle(bookmark, keys), BookmarkStore::Outcome::Added);
    QVERIFY(ReadingPlaces::instance().remember(365, ReadingPlace{1, 2, 3}));
    // The bookmark database and the catalogue cache, with a row (a journal on the way).
    dusar::waitFor(DbHelperDesktop::openDbs());
    QVERIFY(DbHelperDesktop::bookmarkDbOpen());
    auto cache = dusar::waitFor(AppDatabase::open());
    BookPayload book;
    book.id = 236;
    book.title = "Sarvona";
    dusar::waitFor(cache->bookDao().insertBooks({book}));
    // The narrator database's working copy.
    DatabaseService narrators;
    QVERIFY(dusar::waitFor(narrators.database()) != nullptr);
    // An index box in the documents folder, with its lock.
    dusar::waitFor(HiveService::init());
    HadithModel hadith;
    hadith.id = 7;
    hadith.idBaab = 1;
    hadith.hadisNr = "1";
    hadith.arContent = hadith.arContentHarakatsiz = "ar";
    hadith.uzContent = "uz";
    dusar::waitFor(HiveService().addToBox(HiveService::sarvonaBox, {hadith}, 236));
    // A volume downloaded into the documents folder.
    ScriptedServer server;
    QByteArray volume;
    {
        // A whole volume database (a download takes the volume's name only when it is one),
        // made outside the reader's folders.
        QTemporaryDir elsewhere;
        const QString made = elsewhere.filePath("365.db");
        test_volume::create(made);
        QFile madeFile(made);
        QVERIFY(madeFile.open(QIODevice::ReadOnly));
        volume = madeFile.readAll();
    }
    server.answer(200, volume);
    HttpClient client;
    const QString volumeFile = dusar::engine::PlatformFolders::documents() + "/365.db";
    dusar::waitFor(Singleton::instance()->download(client, server.url("/files/365.db"), volumeFile,
                                                   CancelToken(), {}));
    QVERIFY(QFile::exists(volumeFile));
    // A file replaced in one step.
    const QString support = dusar::engine::PlatformFolders::applicationSupport();
    QVERIFY(dusar::files::writeFileAtomically(support + "/replaced.json", "{}"));

    QStringList seen;
    QStringList open;
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info(path);
        if (environmentFolders(root).contains(path) || path.startsWith(root + "/runtime/") ||
            path == earlierFile || path == root + "/data/VorunNashr")
            continue;
        const QString expected = info.isDir() ? QStringLiteral("700") : QStringLiteral("600");
        const QString mode = modeOf(path);
        seen << QDir(root).relativeFilePath(path);
        if (mode != expected)
            open << QStringLiteral("%1 %2").arg(mode, QDir(root).relativeFilePath(path));
    }
    // What was looked at: the files of each writer above.
    for (const QString &name :
         {QStringLiteral("shared_preferences.ini"), QStringLiteral("bookmarked_hadiths.db"),
          QStringLiteral("bookmarked_hadiths.db-wal"), QStringLiteral("reading_places.json"),
          QStringLiteral("bookmark_v1.db"), QStringLiteral("app_database.db"),
          QStringLiteral("sarvona_with_roviys.db"), QStringLiteral("replaced.json")})
        QVERIFY2(seen.contains(QDir(root).relativeFilePath(support + "/" + name)),
                 qPrintable(name + " not written; seen: " + seen.join(", ")));
    QVERIFY2(!seen.filter(".hive").isEmpty(), qPrintable(seen.join(", ")));
    QVERIFY2(seen.contains("home/Documents/365.db"), qPrintable(seen.join(", ")));
    QVERIFY2(open.isEmpty(), qPrintable(open.join("\n")));
    // The earlier build's file is behind the closed folder.
    QCOMPARE(modeOf(earlierFolder), QStringLiteral("700"));
}

DUSAR_TEST_MAIN(TestPrivateFiles, QCoreApplication)
#include "test_private_files.moc"
