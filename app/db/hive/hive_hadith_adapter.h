#pragma once

#include "db/hive/type_adapter.h"

// Stores HiveHadith under type number 1 (type byte 33): the field count 8, then each field's
// number and value, in field-number order.
class HiveHadithAdapter : public TypeAdapter {
public:
    static constexpr int TypeId = 1;
    static constexpr quint8 FieldCount = 8;

    int typeId() const override { return TypeId; }
    bool handles(const HiveObject &record) const override;
    void write(BinaryWriter &writer, const HiveObject &record) const override;
    // Reads the field count and that many numbered values; extra field numbers are ignored,
    // a missing or mistyped field fails with HiveError.
    BoxRecord read(BinaryReader &reader) const override;
};
