#include "db/hive/hive_service.h"

#include "data/models/hive/hive_hadith_adapter.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_error.h"
#include "engine/platform_folders.h"
#include "utils/logging.h"

#include <QHash>
#include <QStringList>

#include <exception>

QCoro::Task<> HiveService::init() {
    co_await initIn(dusar::engine::PlatformFolders::documents());
}

QCoro::Task<> HiveService::initIn(QString folder) {
    BoxStore &store = BoxStore::instance();
    store.init(folder);
    registerAdapters();
    const QStringList names{tolmirBox, sarvonaBox, kamrabodBox};
    for (const QString &name : names) {
        std::shared_ptr<Box> box = co_await store.openBox(name);
        Q_UNUSED(box);
    }
}

void HiveService::registerAdapters() {
    BoxStore &store = BoxStore::instance();
    if (!store.isAdapterRegistered(HiveHadithAdapter::TypeId))
        store.registerAdapter(std::make_shared<HiveHadithAdapter>());
}

QCoro::Task<> HiveService::addToBox(QString boxName, QList<HadithModel> hadiths, qint64 bookId) {
    try {
        std::shared_ptr<Box> box = BoxStore::instance().box(boxName);
        if (!box->isEmpty()) {
            qCDebug(dusarLog).noquote() << boxName + QStringLiteral(" is already loaded.");
            co_return;
        }
        QList<std::pair<BoxKey, BoxValue>> entries;
        entries.reserve(hadiths.size());
        QHash<qint64, qsizetype> placeOfId;
        placeOfId.reserve(hadiths.size());
        for (const HadithModel &hadith : hadiths) {
            BoxValue value(std::make_shared<HiveHadith>(HiveHadith::fromHadith(hadith, bookId)));
            const auto place = placeOfId.constFind(hadith.id);
            if (place != placeOfId.constEnd()) {
                entries[*place].second = std::move(value);
                continue;
            }
            placeOfId.insert(hadith.id, entries.size());
            entries.append({boxKeyFromInt(hadith.id), std::move(value)});
        }
        hadiths.clear();
        // The emptiness test above and the start of this write happen without a suspension in
        // between, so two fills of one box cannot both pass it.
        co_await box->putAll(std::move(entries));
    } catch (const std::exception &failure) {
        qCDebug(dusarLog).noquote() << QString::fromUtf8(failure.what());
    }
}

QCoro::Task<> HiveService::deleteBox(QString boxName) {
    const std::shared_ptr<Box> box = BoxStore::instance().box(boxName);
    co_await box->clear();
}

QCoro::Task<> HiveService::deleteAllBoxes() {
    BoxStore &store = BoxStore::instance();
    const QStringList names{tolmirBox, sarvonaBox, kamrabodBox};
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
    const QStringList names{tolmirBox, sarvonaBox, kamrabodBox};
    for (const QString &name : names) {
        if (store.isBoxOpen(name))
            continue;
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
        if (!hadith)
            return {};
        hadiths.append(*hadith);
    }
    return hadiths;
}
