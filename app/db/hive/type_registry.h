#pragma once

#include "db/hive/type_adapter.h"

#include <array>
#include <memory>

// The type adapters known to a store, by type number.
class TypeRegistry {
public:
    static constexpr int MaxTypeId = 223;

    // Throws HiveError for a type number outside 0..223 or one that is already taken.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    bool isRegistered(int typeId) const;
    // The adapter of a type number, or null.
    const TypeAdapter *adapterForId(int typeId) const;
    // The adapter that writes the record, or null.
    const TypeAdapter *adapterFor(const HiveObject &record) const;

private:
    std::array<std::shared_ptr<const TypeAdapter>, MaxTypeId + 1> _adapters;
};
