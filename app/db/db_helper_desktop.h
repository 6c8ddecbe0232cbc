#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "data/models/muqaddima.h"
#include "data/models/taqriz_model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class SqlRow;

// The one access point to the book databases. It keeps two process-wide connections: the open
// volume (the last one opened by any caller) and the bookmark database.
class DbHelperDesktop {
public:
    DbHelperDesktop() = delete;

    // Opens (creating it if needed) "bookmark_v1.db" in the application-support folder. A file
    // that cannot be made or opened is reported (dusar::files::reportUnwritable) and left out:
    // nothing is kept in it. Opening it a second time throws std::logic_error.
    static QCoro::Task<> openDbs();
    // Opens "<documents>/<id>.db" read-write without creating it; it becomes the open volume.
    static QCoro::Task<> openBbById(qint64 id);
    // Opens a volume file by path (tools and the benchmarks).
    static void openVolumeFile(const QString &path);

    // All rows of the open volume's tables. Throw when no volume is open, a table is missing or
    // a row does not fit its record.
    static QList<KitaabModel> getkitab();
    static QList<KalvoraBaabModel> getSections();
    static QList<HadithModel> getHadisList();
    static QList<Muqaddima> getBookMuqaddima();

    // How many different hadith ids the volume file at path holds that an index box can hold a
    // key for (0 to 4,294,967,295), read through a read-only connection of its own (the open
    // volume stays as it is). Throws when the file cannot be read.
    static qint64 hadithCountOfVolumeFile(const QString &path);
    // Every hadith of the volume file at path, read through a read-only connection of its own
    // that is closed before returning: the open volume is left as it is. Safe on any thread.
    // Throws when the file cannot be opened or its table read.
    static QList<HadithModel> readVolumeHadiths(const QString &path);

    // The edition's introduction and reviews; every failure is logged and gives an empty list.
    static QCoro::Task<QList<Muqaddima>> getMuqaddimaAsync();
    static QCoro::Task<QList<TaqrizModel>> getTaqriz();

    // Closes the open volume; failures are logged, never thrown.
    static QCoro::Task<> closeDatabase();

    // The path of the introduction database inside the installed assets.
    static QCoro::Task<QString> getDbPath();
    // The documents-folder path of volume id.
    static QString volumePath(qint64 id);
    // Whether the bookmark database has been opened.
    static bool bookmarkDbOpen();

private:
    template <typename Record>
    static QCoro::Task<QList<Record>> _queryDatabase(QString table,
                                                     std::function<Record(const SqlRow &)> mapping);
};
