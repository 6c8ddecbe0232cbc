#pragma once

#include "data/models/hadith_model.h"
#include "data/models/hive/hive_hadith.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// The program's access point to the three search index boxes, one per collection, each holding
// one HiveHadith per hadith of the downloaded volume, keyed by the hadith's id. Stateless: it
// works on BoxStore::instance(), so any number of HiveService objects may be made.
class HiveService {
public:
    static inline const QString sarvonaBox = QStringLiteral("sarvonaBox"); // volume 236
    static inline const QString tolmirBox = QStringLiteral("tolmirBox");   // volume 365
    static inline const QString kamrabodBox = QStringLiteral("kamrabodBox"); // volume 366

    // Makes the documents folder the store's folder, registers HiveHadithAdapter and opens
    // "tolmirBox", "sarvonaBox" and "kamrabodBox", in this order. Throws HiveError when a box
    // cannot be opened (for instance while another process holds its lock); the boxes opened
    // before it stay open.
    static QCoro::Task<> init();
    // The same with the boxes in folder.
    static QCoro::Task<> initIn(QString folder);
    // Registers HiveHadithAdapter with the program's store unless it is registered already.
    static void registerAdapters();

    // Fills the box, when it holds no entries, with one HiveHadith per hadith (a later hadith
    // with an id already seen replaces the earlier one in its place), all in one append. A box
    // that holds entries is left as it is ("<boxName> is already loaded." in the debug log).
    // Every failure is written to the debug log and not thrown.
    QCoro::Task<> addToBox(QString boxName, QList<HadithModel> hadiths, qint64 bookId);
    // Clears the box; throws BoxNotOpenError when it is not open.
    QCoro::Task<> deleteBox(QString boxName);
    // Clears "tolmirBox", "sarvonaBox" and "kamrabodBox", then closes them in the same order.
    // The first failure writes "HIVE LIST CLEARING ERROR" to the debug log and ends the steps.
    QCoro::Task<> deleteAllBoxes();
    // Opens again the boxes that are closed (after deleteAllBoxes), so that downloads later in the
    // same run can fill the index. Failures are written to the debug log and not thrown.
    QCoro::Task<> reopenBoxes();
    // The box's records in ascending hadith id; empty when the box cannot be read (not open, or
    // holding something other than HiveHadith records).
    QList<HiveHadith> getHiveHadiths(const QString &boxName) const;
};
