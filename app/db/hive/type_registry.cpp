/*
 * Keeps adapters in an array indexed by type number, so finding one by number is a direct access,
 * while finding one for a record asks the adapters in turn. A filled slot is not replaced or
 * cleared, so the raw pointers handed out stay valid as long as the registry.
 */
#include "db/hive/type_registry.h"

#include "db/hive/hive_error.h"

void TypeRegistry::registerAdapter(std::shared_ptr<const TypeAdapter> adapter) {
    if (!adapter)
        throw HiveError(QStringLiteral("Cannot register an empty type adapter."));
    const int id = adapter->typeId();
    if (id < 0 || id > MaxTypeId)
        throw HiveError(QStringLiteral("Type numbers must be in the range 0 - %1, not %2.")
                            .arg(MaxTypeId)
                            .arg(id));
    if (_adapters[size_t(id)])
        throw HiveError(
            QStringLiteral("There is already a type adapter for type number %1.").arg(id));
    _adapters[size_t(id)] = std::move(adapter);
}

bool TypeRegistry::isRegistered(int typeId) const {
    return adapterForId(typeId) != nullptr;
}

const TypeAdapter *TypeRegistry::adapterForId(int typeId) const {
    if (typeId < 0 || typeId > MaxTypeId)
        return nullptr;
    return _adapters[size_t(typeId)].get();
}

const TypeAdapter *TypeRegistry::adapterFor(const HiveObject &record) const {
    // Goes by ascending type number: if two adapters handle a record, the lower number wins.
    for (const auto &adapter : _adapters)
        if (adapter && adapter->handles(record))
            return adapter.get();
    return nullptr;
}
