/*
 * Sets and clears a record's box name and key together.
 */
#include "db/hive/hive_object.h"

HiveObject::~HiveObject() = default;

void HiveObject::_attach(const QString &boxName, const BoxKey &key) {
    _boxName = boxName;
    _key = key;
}

void HiveObject::_detach() {
    _boxName.clear();
    _key.reset();
}
