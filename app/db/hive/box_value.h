#pragma once

#include "db/hive/hive_object.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>

// A value as a box holds it: null, integer, double, boolean, text, or a record written by a
// registered type adapter. Records are shared, not copied, by whoever holds the value.
using BoxRecord = std::shared_ptr<HiveObject>;
using BoxValue = std::variant<std::monostate, std::int64_t, double, bool, QString, BoxRecord>;

// The type bytes of the value encoding. A record's type byte is its adapter's type number plus
// RecordTypeOffset.
namespace BoxValueType {
constexpr quint8 Null = 0;
constexpr quint8 Integer = 1;
constexpr quint8 Double = 2;
constexpr quint8 Boolean = 3;
constexpr quint8 Text = 4;
// 5 to 12 (byte list, integer list, double list, boolean list, text list, list, map, list of
// record references) are not written by this program and fail to read.
constexpr quint8 RecordTypeOffset = 32;
} // namespace BoxValueType
