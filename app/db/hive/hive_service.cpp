/*
 * Opens, checks, fills, empties and closes the search index boxes of the shared BoxStore, and
 * looks after two companions beside each box file: a set-aside copy and a source record. Opening
 * goes through _openOrSetAside at start-up; refillIfIncomplete then compares an open box with its
 * volume, and every fill passes through _fillOf, which builds the records, and _fill, which writes
 * them. The source record is removed before a box's content changes and written again after a
 * completed fill, so an interrupted fill leaves a box without a source instead of one with a
 * misleading source.
 */
#include "db/hive/hive_service.h"

#include "core/logging.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "engine/platform_folders.h"
#include "utils/files/atomic_file.h"
#include "utils/files/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <exception>

namespace {
// The boxes in the order they are opened, cleared and closed: the collections' order, except that
// the second collection's box comes first (the order the start-up log has always had).
QStringList openOrder() {
    QStringList boxes = collectionBoxes();
    // Boxes a, b, c become b, a, c. The move needs at least two boxes in the list.
    boxes.move(1, 0);
    return boxes;
}
} // namespace

QCoro::Task<> HiveService::init() {
    co_await initIn(dusar::engine::PlatformFolders::documents());
}

QCoro::Task<> HiveService::initIn(QString folder) {
    BoxStore &store = BoxStore::instance();
    store.init(folder);
    // Must come before the first open: stored records are decoded through the adapter of their
    // type number, and a box that cannot be decoded is set aside as unreadable.
    registerAdapters();
    const QStringList names = openOrder();
    // The result is dropped on purpose of the loop: a box that stays closed does not keep the next
    // ones from being opened.
    for (const QString &name : names)
        co_await _openOrSetAside(name);
}

QString HiveService::asidePath(const QString &boxName) {
    return BoxStore::instance().boxPath(boxName) + QStringLiteral(".aside");
}

QString HiveService::sourcePath(const QString &boxName) {
    return BoxStore::instance().boxPath(boxName) + QStringLiteral(".source");
}

// Reads back what _fill wrote, a fingerprint and a newline; trimmed() takes the newline off so
// that the result can be compared with the source passed in. A record that cannot be opened gives
// an empty result, which refillIfIncomplete treats as an unknown origin.
QByteArray HiveService::sourceOf(const QString &boxName) {
    QFile file;
    if (!dusar::files::openRegularFile(file, sourcePath(boxName), QIODevice::ReadOnly))
        return {};
    // A fingerprint is a line of a hundred-odd bytes; anything longer is not one.
    return file.read(1024).trimmed();
}

void HiveService::_forgetSource(const QString &boxName) {
    const QString path = sourcePath(boxName);
    if (dusar::files::entryKind(path) != dusar::files::EntryKind::Missing && !QFile::remove(path))
        qCWarning(dusarLog).noquote()
            << QStringLiteral("The source record %1 could not be removed.").arg(path);
}

void HiveService::_removeCompanions(const QString &boxName) {
    _forgetSource(boxName);
    const QString aside = asidePath(boxName);
    if (dusar::files::entryKind(aside) == dusar::files::EntryKind::Missing)
        return;
    // A link goes, never what it points at; a folder only when nothing is in it.
    const QFileInfo info(aside);
    // isDir() follows links, so it is also true for a link to a folder; the isSymLink() test sends
    // such a link to QFile::remove, which deletes the link itself.
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir().rmdir(aside) : QFile::remove(aside);
    if (!removed)
        qCWarning(dusarLog).noquote()
            << QStringLiteral("The set-aside copy %1 could not be removed.").arg(aside);
}

QCoro::Task<bool> HiveService::_openOrSetAside(QString name) {
    BoxStore &store = BoxStore::instance();
    QString why;
    try {
        std::shared_ptr<Box> box = co_await store.openBox(name);
        Q_UNUSED(box);
        co_return true;
    } catch (const BoxLockedError &locked) {
        // Another process holds the box: it is not this one's to touch.
        qCWarning(dusarLog).noquote()
            << QStringLiteral("%1 is not opened: %2").arg(name, locked.message());
        co_return false;
    } catch (const HiveError &failure) {
        // A handler may not contain co_await, so the message is carried out of it and the second
        // open happens after the try block.
        why = failure.message();
    }
    // The box cannot be read: it is derived from its volume, so it is set aside and starts
    // empty, to be filled again. A link, a FIFO or a device is moved itself, never what it
    // points at.
    const QString path = store.boxPath(name);
    QString moveFailure;
    // The record goes before the file does, so that the empty box opened next is not taken for one
    // filled from the old source.
    _forgetSource(name);
    if (dusar::files::entryKind(path) != dusar::files::EntryKind::Missing &&
        !dusar::files::setAside(path, asidePath(name), &moveFailure)) {
        qCWarning(dusarLog).noquote()
            << QStringLiteral("%1 cannot be read (%2) and could not be set aside: %3")
                   .arg(name, why, moveFailure);
        co_return false;
    }
    qCWarning(dusarLog).noquote()
        << QStringLiteral("%1 cannot be read (%2); set aside as %3 and started empty.")
               .arg(name, why, asidePath(name));
    // One more attempt, now with no unreadable file in the way. A second failure is logged and
    // leaves the box closed; there is no further set-aside, so this cannot loop.
    try {
        std::shared_ptr<Box> box = co_await store.openBox(name);
        Q_UNUSED(box);
        co_return true;
    } catch (const HiveError &failure) {
        why = failure.message();
    }
    qCWarning(dusarLog).noquote() << QStringLiteral("%1 is not opened: %2").arg(name, why);
    co_return false;
}

// Picks one of three courses. With 100 hadiths in the volume, a box of 100 whose source matches is
// left alone; a box of 100 with another or no recorded source is cleared in place; a box of 60
// whose source matches, or for which no source was given, is closed, set aside and reopened empty.
// An empty box skips both and is filled directly. A fill cut short recorded no source, so when
// source is given it takes the clearing course whatever its count.
QCoro::Task<> HiveService::refillIfIncomplete(QString boxName, qint64 bookId, qint64 hadithCount,
                                              std::function<QList<HadithModel>()> hadiths,
                                              QByteArray source) {
    BoxStore &store = BoxStore::instance();
    if (!store.isBoxOpen(boxName))
        co_return;
    qint64 held = store.box(boxName)->length();
    if (held > 0 && !source.isEmpty() && sourceOf(boxName) != source) {
        // Filled from another file (the volume was replaced) or from one it cannot name: its
        // texts may not be the volume's. The box itself is sound, so it is emptied, not set
        // aside.
        qCWarning(dusarLog).noquote()
            << QStringLiteral("%1 was not filled from the volume file there now: filled again "
                              "from the volume.")
                   .arg(boxName);
        _forgetSource(boxName);
        try {
            co_await store.box(boxName)->clear();
        } catch (const std::exception &failure) {
            qCWarning(dusarLog).noquote() << QString::fromUtf8(failure.what());
            co_return;
        }
    } else {
        if (held == hadithCount)
            co_return;
        qCWarning(dusarLog).noquote()
            << QStringLiteral("%1 holds %2 entries, its volume %3 hadiths: filled again from the "
                              "volume.")
                   .arg(boxName)
                   .arg(held)
                   .arg(hadithCount);
        if (held > 0) {
            // Closed first, so that no open box is still working on the file while it is moved
            // away.
            co_await store.box(boxName)->close();
            QString why;
            _forgetSource(boxName);
            if (!dusar::files::setAside(store.boxPath(boxName), asidePath(boxName), &why)) {
                qCWarning(dusarLog).noquote() << why;
                // The old file is still in place, so it is opened again and its partial content
                // stays usable. Its source record is already gone, so a later check that is given
                // a source will clear and refill it.
                co_await _openOrSetAside(boxName);
                co_return;
            }
            if (!co_await _openOrSetAside(boxName))
                co_return;
        }
    }
    QList<HadithModel> list;
    // The volume is read only once a refill is certain, which spares complete boxes the cost. If
    // the reading fails the box stays empty, and the next check finds 0 entries against the
    // volume's count and tries again.
    try {
        list = hadiths();
    } catch (const std::exception &failure) {
        qCWarning(dusarLog).noquote() << QStringLiteral("%1 cannot be filled: %2")
                                             .arg(boxName, QString::fromUtf8(failure.what()));
        co_return;
    }
    // The temporary lives until the end of the whole expression, so it outlasts the awaited task.
    // The box is empty by now, which addToBox requires before it fills.
    co_await HiveService().addToBox(boxName, std::move(list), bookId, source);
}

void HiveService::registerAdapters() {
    BoxStore &store = BoxStore::instance();
    // registerAdapter throws for a number already taken, so without this test a second initIn in
    // the same process would fail.
    if (!store.isAdapterRegistered(HiveHadithAdapter::TypeId))
        store.registerAdapter(std::make_shared<HiveHadithAdapter>());
}

// Ids 7, 9, 7 give two entries: the third hadith overwrites entry 0 and 9 stays at entry 1. Keys
// are therefore unique, and the number of entries is the number of different usable ids, the
// figure refillIfIncomplete compares with the volume's count.
BoxFill HiveService::_fillOf(const QString &boxName, QList<HadithModel> hadiths, qint64 bookId,
                             qsizetype *leftOut) {
    QList<std::pair<BoxKey, BoxValue>> entries;
    entries.reserve(hadiths.size());
    QHash<qint64, qsizetype> placeOfId;
    placeOfId.reserve(hadiths.size());
    qsizetype outside = 0;
    for (const HadithModel &hadith : hadiths) {
        // No box key holds it: the hadith is left out, not the collection.
        if (!fitsIntegerKey(hadith.id)) {
            ++outside;
            continue;
        }
        BoxValue value(std::make_shared<HiveHadith>(HiveHadith::fromHadith(hadith, bookId)));
        const auto place = placeOfId.constFind(hadith.id);
        if (place != placeOfId.constEnd()) {
            entries[*place].second = std::move(value);
            continue;
        }
        // The size before the append is the index the new entry is about to get.
        placeOfId.insert(hadith.id, entries.size());
        entries.append({boxKeyFromInt(hadith.id), std::move(value)});
    }
    hadiths.clear();
    if (leftOut)
        *leftOut = outside;
    return BoxFill(boxName, std::move(entries));
}

HiveService::PreparedHadiths HiveService::prepareHadiths(QString boxName,
                                                         QList<HadithModel> hadiths, qint64 bookId,
                                                         QByteArray source) {
    PreparedHadiths prepared;
    prepared.boxName = boxName;
    prepared.source = std::move(source);
    try {
        prepared.fill = _fillOf(boxName, std::move(hadiths), bookId, &prepared.leftOut);
    } catch (...) {
        // Kept instead of thrown, because the caller may be on another thread; addToBox rethrows
        // it inside its own try block, where it is logged.
        prepared.failure = std::current_exception();
    }
    return prepared;
}

QCoro::Task<> HiveService::_fill(QString boxName, BoxFill fill, QByteArray source,
                                 qsizetype leftOut) {
    // The shared pointer keeps the Box alive while this coroutine is suspended in the write.
    std::shared_ptr<Box> box = BoxStore::instance().box(boxName);
    if (leftOut > 0)
        qCWarning(dusarLog).noquote()
            << QStringLiteral("%1: %2 hadiths have an id outside 0 - 4294967295 and are left "
                              "out of the index.")
                   .arg(boxName)
                   .arg(leftOut);
    // What the box held before is not what it will hold: its old source no longer names it.
    _forgetSource(boxName);
    // The emptiness test of the caller and the start of this write happen without a suspension
    // in between, so two fills of one box cannot both pass it.
    if (!co_await box->fillIfEmpty(std::move(fill)) || source.isEmpty())
        co_return;
    // Reached only after the entries are written. If recording the source fails, the fill stands,
    // but the next check given a source sees an unknown origin and fills the box again.
    QString why;
    if (!dusar::files::writeFileAtomically(sourcePath(boxName), source + '\n', &why))
        qCWarning(dusarLog).noquote() << why;
}

QCoro::Task<> HiveService::addToBox(QString boxName, QList<HadithModel> hadiths, qint64 bookId,
                                    QByteArray source) {
    try {
        std::shared_ptr<Box> box = BoxStore::instance().box(boxName);
        // Tested before the records are built, to spare that work for a loaded box. Asking the
        // store for a box that is not open throws, and the handler below logs it.
        if (!box->isEmpty()) {
            qCDebug(dusarLog).noquote() << boxName + QStringLiteral(" is already loaded.");
            co_return;
        }
        qsizetype leftOut = 0;
        BoxFill fill = _fillOf(boxName, std::move(hadiths), bookId, &leftOut);
        co_await _fill(boxName, std::move(fill), std::move(source), leftOut);
    } catch (const std::exception &failure) {
        qCDebug(dusarLog).noquote() << QString::fromUtf8(failure.what());
    }
}

QCoro::Task<> HiveService::addToBox(PreparedHadiths prepared) {
    try {
        std::shared_ptr<Box> box = BoxStore::instance().box(prepared.boxName);
        if (!box->isEmpty()) {
            qCDebug(dusarLog).noquote() << prepared.boxName + QStringLiteral(" is already loaded.");
            co_return;
        }
        // Comes after the emptiness test, so a loaded box reports that it is loaded even when the
        // preparation failed, as in the other overload.
        if (prepared.failure)
            std::rethrow_exception(prepared.failure);
        co_await _fill(prepared.boxName, std::move(prepared.fill), std::move(prepared.source),
                       prepared.leftOut);
    } catch (const std::exception &failure) {
        qCDebug(dusarLog).noquote() << QString::fromUtf8(failure.what());
    }
}

QCoro::Task<> HiveService::deleteBox(QString boxName) {
    _removeCompanions(boxName);
    const std::shared_ptr<Box> box = BoxStore::instance().box(boxName);
    co_await box->clear();
}

QCoro::Task<> HiveService::deleteAllBoxes() {
    BoxStore &store = BoxStore::instance();
    const QStringList names = openOrder();
    // Without a folder the companions have no place to be looked for.
    if (!store.folder().isEmpty())
        for (const QString &name : names)
            _removeCompanions(name);
    // All boxes are cleared before the first is closed. If the second clear throws, the first box
    // is empty, the third keeps its entries and none is closed.
    try {
        for (const QString &name : names) {
            const std::shared_ptr<Box> box = store.box(name);
            co_await box->clear();
        }
        for (const QString &name : names) {
            const std::shared_ptr<Box> box = store.box(name);
            co_await box->close();
        }
    } catch (const std::exception &) {
        qCDebug(dusarLog).noquote() << "HIVE LIST CLEARING ERROR";
    }
}

QCoro::Task<> HiveService::reopenBoxes() {
    BoxStore &store = BoxStore::instance();
    // Never opened in this process (no folder yet): nothing to open again.
    if (store.folder().isEmpty())
        co_return;
    const QStringList names = openOrder();
    for (const QString &name : names) {
        if (store.isBoxOpen(name))
            continue;
        // The try block is inside the loop, so one failure does not stop the others. Unlike
        // _openOrSetAside, this leaves an unreadable file where it is and the box closed.
        try {
            std::shared_ptr<Box> box = co_await store.openBox(name);
            Q_UNUSED(box);
        } catch (const std::exception &failure) {
            qCDebug(dusarLog).noquote() << QString::fromUtf8(failure.what());
        }
    }
}

QList<HiveHadith> HiveService::getHiveHadiths(const QString &boxName) const {
    BoxStore &store = BoxStore::instance();
    if (!store.isBoxOpen(boxName))
        return {};
    const std::shared_ptr<Box> box = store.box(boxName);
    QList<HiveHadith> hadiths;
    hadiths.reserve(box->length());
    for (const auto &[key, entry] : box->entries()) {
        const auto *record = std::get_if<BoxRecord>(&entry.value);
        const auto *hadith = record ? dynamic_cast<const HiveHadith *>(record->get()) : nullptr;
        // All or nothing: a single entry of another kind empties the result, so callers do not get
        // a partial list that looks complete.
        if (!hadith)
            return {};
        hadiths.append(*hadith);
    }
    return hadiths;
}
