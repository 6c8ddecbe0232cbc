/*
 * Decodes keys and values from a bounded piece of memory by moving one position forward. Each read
 * checks the remaining bytes before touching them, then advances. Values and keys start with a
 * type byte that picks the decoding; records go to the adapter registered for their type, which
 * gets this same reader and so continues at the shared position and nesting depth.
 */
#include "db/hive/binary_reader.h"

#include "db/hive/hive_error.h"
#include "db/hive/type_registry.h"

#include <QtEndian>

#include <bit>
#include <cmath>

BinaryReader::BinaryReader(const char *data, qsizetype size, const TypeRegistry *registry)
    : _data(data), _size(size), _registry(registry) {}

void BinaryReader::_need(qsizetype count) const {
    // Subtracting avoids the overflow that adding count to the position could cause. With size 10
    // and position 7, a count of 4 exceeds the 3 left and throws. A length that turns negative
    // where qsizetype has 32 bits is caught by the first test.
    if (count < 0 || count > _size - _position)
        throw HiveError(QStringLiteral("Not enough bytes available."));
}

quint8 BinaryReader::readByte() {
    _need(1);
    return quint8(_data[_position++]);
}

quint32 BinaryReader::readUint32() {
    _need(4);
    const quint32 value = qFromLittleEndian<quint32>(_data + _position);
    _position += 4;
    return value;
}

double BinaryReader::readDouble() {
    _need(8);
    const quint64 bits = qFromLittleEndian<quint64>(_data + _position);
    _position += 8;
    return std::bit_cast<double>(bits);
}

std::int64_t BinaryReader::readIntegerPayload() {
    const double value = readDouble();
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    constexpr double lowest = -9223372036854775808.0;
    constexpr double pastHighest = 9223372036854775808.0;
    // Converting such a double to an integer is undefined in C++, so the range is tested before
    // the cast.
    if (!std::isfinite(value) || value < lowest || value >= pastHighest)
        throw HiveError(QStringLiteral("An integer value is out of range."));
    return static_cast<std::int64_t>(value);
}

QString BinaryReader::readText() {
    const quint32 length = readUint32();
    _need(qsizetype(length));
    QString text = QString::fromUtf8(_data + _position, qsizetype(length));
    // fromUtf8 reserves one UTF-16 unit per input byte, twice what Cyrillic and Arabic text
    // needs; an open box holds every text for the life of the process.
    text.squeeze();
    _position += qsizetype(length);
    return text;
}

QByteArrayView BinaryReader::readTextBytes() {
    const quint32 length = readUint32();
    _need(qsizetype(length));
    // Borrows the bytes, so the view is valid only as long as the memory behind the reader.
    const QByteArrayView bytes(_data + _position, qsizetype(length));
    _position += qsizetype(length);
    return bytes;
}

quint8 BinaryReader::peekByte() const {
    _need(1);
    return quint8(_data[_position]);
}

BoxValue BinaryReader::readValue() {
    const quint8 type = readByte();
    switch (type) {
    case BoxValueType::Null:
        return std::monostate();
    case BoxValueType::Integer:
        return readIntegerPayload();
    case BoxValueType::Double:
        return readDouble();
    case BoxValueType::Boolean:
        return readByte() != 0;
    case BoxValueType::Text:
        return readText();
    default:
        break;
    }
    if (type < BoxValueType::RecordTypeOffset)
        throw HiveError(QStringLiteral("Cannot read values of type %1.").arg(type));
    const int typeId = type - BoxValueType::RecordTypeOffset;
    // Without a registry the built-in types still read, while a record fails like one of an
    // unknown type.
    const TypeAdapter *adapter = _registry ? _registry->adapterForId(typeId) : nullptr;
    if (!adapter)
        throw HiveError(QStringLiteral("Cannot read, unknown type number: %1. Did you forget to "
                                       "register an adapter?")
                            .arg(typeId));
    if (_depth >= MaxNesting)
        throw HiveError(QStringLiteral("Records are nested too deeply."));
    ++_depth;
    // Lowers the depth when the adapter throws as well as when it returns, so sibling records do
    // not add up towards the limit.
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{_depth};
    BoxRecord record = adapter->read(*this);
    if (!record)
        throw HiveError(QStringLiteral("The adapter for type number %1 read nothing.").arg(typeId));
    return record;
}

BoxKey BinaryReader::readKey() {
    const quint8 type = readByte();
    if (type == 0)
        return BoxKey(std::in_place_index<0>, readUint32());
    if (type == 1) {
        // One length byte bounds a text key at 255 bytes of UTF-8, unlike the four-byte length of
        // a text value.
        const quint8 length = readByte();
        _need(length);
        QString text = QString::fromUtf8(_data + _position, length);
        _position += length;
        return BoxKey(std::in_place_index<1>, std::move(text));
    }
    throw HiveError(QStringLiteral("Unsupported key type: %1.").arg(type));
}
