#pragma once

#include "data/models/collections.h"
#include "data/models/hadith_model.h"
#include "db/hive/box_fill.h"
#include "db/hive/hive_hadith.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

// The program's access point to the three search index boxes, one per collection, each holding
// one HiveHadith per hadith of the downloaded volume, keyed by the hadith's id. Stateless: it
// works on BoxStore::instance(), so any number of HiveService objects may be made.
class HiveService {
public:
    static inline const QString sarvonaBox = kCollectionTable[0].boxName();
    static inline const QString tolmirBox = kCollectionTable[1].boxName();
    static inline const QString kamrabodBox = kCollectionTable[2].boxName();

    // Makes the documents folder the store's folder, registers HiveHadithAdapter and opens
    // the collections' boxes, the second collection's first. Never fails, so the program
    // always starts: a box file that cannot be read (a frame this build cannot decode, a read
    // error) is set aside under asidePath() and the box starts empty, to be filled again; a box
    // whose lock another process holds stays closed (reads give nothing, fills are logged).
    // Each of these writes a line to the debug log.
    static QCoro::Task<> init();
    // The same with the boxes in folder.
    static QCoro::Task<> initIn(QString folder);
    // Where a box that cannot be used is set aside (an earlier one there is replaced, so each
    // box has at most one). Emptying the box (deleteBox, deleteAllBoxes) removes it.
    static QString asidePath(const QString &boxName);
    // Beside the box file: the fingerprint of the volume file the box was filled from, written
    // once a fill is on the disk and removed whenever the box is emptied or set aside.
    static QString sourcePath(const QString &boxName);
    // The fingerprint recorded for the box; empty when none is (the box is empty, or was filled
    // without one).
    static QByteArray sourceOf(const QString &boxName);

    // The recovery after a fill cut short: a box is derived from its volume, so when it does not
    // hold hadithCount entries (the number of different hadith ids in the volume) it is set aside
    // and filled again with hadiths() (one line in the debug log). A box holding exactly that many
    // is left alone; a box that is not open is skipped.
    // With source (the volume file's fingerprint) given, a box recorded as filled from another
    // file, or from none it knows, is emptied and filled again from hadiths() whatever it holds;
    // the new fill records source.
    static QCoro::Task<> refillIfIncomplete(QString boxName, qint64 bookId, qint64 hadithCount,
                                            std::function<QList<HadithModel>()> hadiths,
                                            QByteArray source = {});

    // Registers HiveHadithAdapter with the program's store unless it is registered already.
    static void registerAdapters();

    // Fills the box, when it holds no entries, with one HiveHadith per hadith (a later hadith
    // with an id already seen replaces the earlier one in its place), all in one append. A
    // hadith whose id no box key can hold (below 0 or above 4,294,967,295) is left out, and the
    // fill says once how many were. A box that holds entries is left as it is ("<boxName> is
    // already loaded." in the debug log). Every failure is written to the debug log and not
    // thrown. source, when given, is recorded as the box's source once the fill is written.
    QCoro::Task<> addToBox(QString boxName, QList<HadithModel> hadiths, qint64 bookId,
                           QByteArray source = {});
    // The records addToBox would store, built ahead (on any thread: the thread that reads the
    // volume), so that handing them to the box does not hold up the interface thread. Never
    // throws: a list that cannot be stored carries its failure, which addToBox logs as it logs
    // its own.
    struct PreparedHadiths {
        QString boxName;
        BoxFill fill;
        std::exception_ptr failure;
        // The fingerprint of the volume file the hadiths were read from (taken before the
        // reading); empty when not known.
        QByteArray source;
        // Hadiths left out for an id outside the key range.
        qsizetype leftOut = 0;
    };
    static PreparedHadiths prepareHadiths(QString boxName, QList<HadithModel> hadiths,
                                          qint64 bookId, QByteArray source = {});
    // addToBox with the records built ahead: the same tests, logging and one append.
    QCoro::Task<> addToBox(PreparedHadiths prepared);
    // Clears the box; throws BoxNotOpenError when it is not open. Its set-aside copy and its
    // recorded source are removed first, open or not.
    QCoro::Task<> deleteBox(QString boxName);
    // Clears the collections' boxes (in the order init() opens them), then closes them in that
    // order.
    // The first failure writes "HIVE LIST CLEARING ERROR" to the debug log and ends the steps.
    // The set-aside copies and recorded sources of all three are removed first.
    QCoro::Task<> deleteAllBoxes();
    // Opens again the boxes that are closed (after deleteAllBoxes), so that downloads later in the
    // same run can fill the index. Failures are written to the debug log and not thrown.
    QCoro::Task<> reopenBoxes();
    // The box's records in ascending hadith id; empty when the box cannot be read (not open, or
    // holding something other than HiveHadith records).
    QList<HiveHadith> getHiveHadiths(const QString &boxName) const;

private:
    // One record per hadith, keyed by its id; a later hadith with an id already seen replaces
    // the earlier one in its place. Hadiths with an id outside the key range are left out and
    // counted in leftOut.
    static BoxFill _fillOf(const QString &boxName, QList<HadithModel> hadiths, qint64 bookId,
                           qsizetype *leftOut);
    // Fills the box with fill (when empty) and records source once it is written; logs what
    // was left out.
    static QCoro::Task<> _fill(QString boxName, BoxFill fill, QByteArray source, qsizetype leftOut);
    // Removes the set-aside copy and the recorded source of the box; failures are logged.
    static void _removeCompanions(const QString &boxName);
    static void _forgetSource(const QString &boxName);
    // Opens the box, setting an unreadable box file aside first; false when it stays closed.
    static QCoro::Task<bool> _openOrSetAside(QString name);
};
