#pragma once

#include "db/hive/box_value.h"

#include <memory>

class BinaryReader;
class BinaryWriter;

// Converts one record type to and from its stored form. Registered with the store under a type
// number from 0 to 223; the record's type byte in a file is that number plus 32.
class TypeAdapter {
public:
    virtual ~TypeAdapter() = default;
    virtual int typeId() const = 0;
    // Whether this adapter writes the given record.
    virtual bool handles(const HiveObject &record) const = 0;
    // Writes the payload after the type byte.
    virtual void write(BinaryWriter &writer, const HiveObject &record) const = 0;
    // Reads the payload after the type byte; throws HiveError on a malformed payload.
    virtual BoxRecord read(BinaryReader &reader) const = 0;
};
