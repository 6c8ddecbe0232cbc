/*
 * Finds collections by scanning the constant table in its order; a returned pointer leads into
 * that table, so it stays valid for the whole run and must not be freed.
 */
#include "data/models/collections.h"

#include <QStringList>

const Collection *collectionById(std::int64_t id) {
    for (const Collection &collection : kCollectionTable) {
        if (collection.id == id)
            return &collection;
    }
    return nullptr;
}

const Collection *collectionByBox(QStringView box) {
    for (const Collection &collection : kCollectionTable) {
        if (box == QLatin1StringView(collection.box))
            return &collection;
    }
    return nullptr;
}

QStringList collectionBoxes() {
    QStringList boxes;
    for (const Collection &collection : kCollectionTable)
        boxes << collection.boxName();
    return boxes;
}
