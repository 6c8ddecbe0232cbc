/*
 * Stores a HiveHadith as a count byte followed by pairs of field number and value, and builds it
 * again from them. Writing emits the pairs in number order; reading takes them in whatever order
 * they come, sorts them into two arrays indexed by field number, and checks presence and type only
 * after the last pair. The four texts stay undecoded: they share one byte source, and each is
 * described by an offset and a length in it.
 */
#include "db/hive/hive_hadith_adapter.h"

#include "db/hive/binary_reader.h"
#include "db/hive/binary_writer.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith.h"

#include <array>

namespace {
// One slot per known field number; a later occurrence of a number replaces an earlier one.
using Fields = std::array<std::optional<BoxValue>, HiveHadithAdapter::FieldCount>;
// The text fields, kept as UTF-8 until they are used.
constexpr int kFirstText = 3;
constexpr int kLastText = 6;
using TextBytes = std::array<std::optional<QByteArrayView>, HiveHadithAdapter::FieldCount>;

[[noreturn]] void fail(int number, const char *expected) {
    throw HiveError(QStringLiteral("HiveHadith field %1: expected %2.")
                        .arg(number)
                        .arg(QLatin1String(expected)));
}

std::int64_t integer(const Fields &fields, int number) {
    const auto &value = fields[size_t(number)];
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        fail(number, "an integer");
    return std::get<std::int64_t>(*value);
}

// A stored null gives nullopt, but a field that did not occur at all fails.
std::optional<std::int64_t> optionalInteger(const Fields &fields, int number) {
    const auto &value = fields[size_t(number)];
    if (value && std::holds_alternative<std::monostate>(*value))
        return std::nullopt;
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        fail(number, "an integer or null");
    return std::get<std::int64_t>(*value);
}

} // namespace

bool HiveHadithAdapter::handles(const HiveObject &record) const {
    return dynamic_cast<const HiveHadith *>(&record) != nullptr;
}

void HiveHadithAdapter::write(BinaryWriter &writer, const HiveObject &record) const {
    // The reference cast throws std::bad_cast for another record type, so handles() must be true
    // for the record.
    const auto &hadith = dynamic_cast<const HiveHadith &>(record);
    // read() loops this many times, so the count has to match the pairs written below.
    writer.writeByte(FieldCount);
    writer.writeByte(0);
    writer.writeValue(hadith.id);
    writer.writeByte(1);
    writer.writeValue(hadith.idBaab);
    writer.writeByte(2);
    writer.writeValue(hadith.idKitaab ? BoxValue(*hadith.idKitaab) : BoxValue(std::monostate()));
    writer.writeByte(3);
    writer.writeValue(hadith.hadisNr.text());
    writer.writeByte(4);
    writer.writeValue(hadith.arContent.text());
    writer.writeByte(5);
    writer.writeValue(hadith.arContentHarakatsiz.text());
    writer.writeByte(6);
    writer.writeValue(hadith.uzContent.text());
    writer.writeByte(7);
    writer.writeValue(hadith.bookId);
}

BoxRecord HiveHadithAdapter::read(BinaryReader &reader) const {
    Fields fields;
    TextBytes texts;
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        const quint8 number = reader.readByte();
        const bool isTextField = number >= kFirstText && number <= kLastText;
        // The type byte is only peeked at, so a text field holding another type is left whole for
        // readValue() and fails the text check later.
        if (isTextField && reader.peekByte() == BoxValueType::Text) {
            reader.readByte();
            texts[number] = reader.readTextBytes();
            // Clearing the other array lets the last occurrence win: a text 4 followed by a null 4
            // leaves no text 4, and the record is refused.
            fields[number].reset();
            continue;
        }
        BoxValue value = reader.readValue();
        // The value of an unknown number has been consumed to reach the next pair and is dropped
        // here; the test also keeps the index inside the arrays.
        if (number < FieldCount) {
            fields[number] = std::move(value);
            texts[number].reset();
        }
    }
    auto hadith = std::make_shared<HiveHadith>();
    hadith->id = integer(fields, 0);
    hadith->idBaab = integer(fields, 1);
    hadith->idKitaab = optionalInteger(fields, 2);
    // The texts point into the buffer the record is read from when it outlives the reading
    // (the box file read at opening); otherwise into one copy of their bytes.
    std::shared_ptr<const QByteArray> bytes = reader.backing();
    std::array<qsizetype, FieldCount> offsets{};
    // The code below dereferences all four views, so a missing one must fail first.
    for (int number = kFirstText; number <= kLastText; ++number)
        if (!texts[size_t(number)])
            fail(number, "a text");
    const auto inside = [&bytes](QByteArrayView view) {
        return view.data() >= bytes->constData() &&
               view.data() + view.size() <= bytes->constData() + bytes->size();
    };
    // One text outside the buffer rules it out for all four, as they share a source. Testing bytes
    // first ends the loop before inside() could use the null pointer.
    for (int number = kFirstText; bytes && number <= kLastText; ++number)
        if (!inside(*texts[size_t(number)]))
            bytes.reset();
    if (bytes) {
        const char *begin = bytes->constData();
        for (int number = kFirstText; number <= kLastText; ++number)
            offsets[size_t(number)] = texts[size_t(number)]->data() - begin;
    } else {
        // Texts of 2, 10, 8 and 5 bytes get the offsets 0, 2, 12 and 20 in a copy of 25 bytes.
        qsizetype total = 0;
        for (int number = kFirstText; number <= kLastText; ++number)
            total += texts[size_t(number)]->size();
        auto copy = std::make_shared<QByteArray>();
        copy->reserve(total);
        for (int number = kFirstText; number <= kLastText; ++number) {
            offsets[size_t(number)] = copy->size();
            copy->append(*texts[size_t(number)]);
        }
        bytes = std::move(copy);
    }
    const auto source = std::make_shared<HiveText::Source>(std::move(bytes));
    const auto field = [&](int number) {
        return HiveText::fromUtf8(source, offsets[size_t(number)], texts[size_t(number)]->size());
    };
    hadith->hadisNr = field(3);
    hadith->arContent = field(4);
    hadith->arContentHarakatsiz = field(5);
    hadith->uzContent = field(6);
    hadith->bookId = integer(fields, 7);
    return hadith;
}
