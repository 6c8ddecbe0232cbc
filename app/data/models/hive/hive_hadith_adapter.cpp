/*
 * Stores a hadith as a count byte followed by pairs of a field number byte and a typed value, and
 * reads that form back. Reading first gathers the values into slots by number, then checks and
 * converts each slot, so the pairs may come in any order. The numbers used in write() and read()
 * must agree, and changing one makes existing boxes unreadable.
 */
#include "data/models/hive/hive_hadith_adapter.h"

#include "data/models/hive/hive_hadith.h"
#include "db/hive/binary_reader.h"
#include "db/hive/binary_writer.h"
#include "db/hive/hive_error.h"

#include <array>

namespace {
// One slot per known field number; a later occurrence of a number replaces an earlier one.
using Fields = std::array<std::optional<BoxValue>, HiveHadithAdapter::FieldCount>;

[[noreturn]] void fail(int number, const char *expected) {
    throw HiveError(QStringLiteral("HiveHadith field %1: expected %2.")
                        .arg(number)
                        .arg(QLatin1String(expected)));
}

// An empty slot means the field never occurred in the record; it fails just like a value of the
// wrong type.
std::int64_t integer(const Fields &fields, int number) {
    const auto &value = fields[size_t(number)];
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        fail(number, "an integer");
    return std::get<std::int64_t>(*value);
}

// A stored null arrives as std::monostate and gives no value. A field that is absent altogether is
// still an error, which is why write() always stores field 2.
std::optional<std::int64_t> optionalInteger(const Fields &fields, int number) {
    const auto &value = fields[size_t(number)];
    if (value && std::holds_alternative<std::monostate>(*value))
        return std::nullopt;
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        fail(number, "an integer or null");
    return std::get<std::int64_t>(*value);
}

QString text(const Fields &fields, int number) {
    const auto &value = fields[size_t(number)];
    if (!value || !std::holds_alternative<QString>(*value))
        fail(number, "a text");
    return std::get<QString>(*value);
}
} // namespace

bool HiveHadithAdapter::handles(const HiveObject &record) const {
    return dynamic_cast<const HiveHadith *>(&record) != nullptr;
}

void HiveHadithAdapter::write(BinaryWriter &writer, const HiveObject &record) const {
    // The reference cast throws std::bad_cast for another record type, so handles() should be
    // asked first.
    const auto &hadith = dynamic_cast<const HiveHadith &>(record);
    // This count must equal the number of pairs written below, because read() loops exactly that
    // many times.
    writer.writeByte(FieldCount);
    writer.writeByte(0);
    writer.writeValue(hadith.id);
    writer.writeByte(1);
    writer.writeValue(hadith.idBaab);
    writer.writeByte(2);
    writer.writeValue(hadith.idKitaab ? BoxValue(*hadith.idKitaab) : BoxValue(std::monostate()));
    writer.writeByte(3);
    writer.writeValue(hadith.hadisNr);
    writer.writeByte(4);
    writer.writeValue(hadith.arContent);
    writer.writeByte(5);
    writer.writeValue(hadith.arContentHarakatsiz);
    writer.writeByte(6);
    writer.writeValue(hadith.uzContent);
    writer.writeByte(7);
    writer.writeValue(hadith.bookId);
}

BoxRecord HiveHadithAdapter::read(BinaryReader &reader) const {
    Fields fields;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const quint8 number = reader.readByte();
        // The value is read even when its number is unknown, so that the reader moves past it to
        // the next pair; only then is it dropped.
        BoxValue value = reader.readValue();
        if (number < FieldCount)
            fields[number] = std::move(value);
    }
    auto hadith = std::make_shared<HiveHadith>();
    hadith->id = integer(fields, 0);
    hadith->idBaab = integer(fields, 1);
    hadith->idKitaab = optionalInteger(fields, 2);
    hadith->hadisNr = text(fields, 3);
    hadith->arContent = text(fields, 4);
    hadith->arContentHarakatsiz = text(fields, 5);
    hadith->uzContent = text(fields, 6);
    hadith->bookId = integer(fields, 7);
    return hadith;
}
