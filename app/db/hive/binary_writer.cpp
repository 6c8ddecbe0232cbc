/*
 * Encodes keys and values by appending to one buffer in memory. A value is a type byte and its
 * payload; for a record the adapter found in the registry writes the payload back through this
 * same writer, so records can nest. An exception leaves the bytes appended so far in the buffer,
 * so the output is then incomplete.
 */
#include "db/hive/binary_writer.h"

#include "db/hive/hive_error.h"
#include "db/hive/type_registry.h"

#include <QtEndian>

#include <bit>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

BinaryWriter::BinaryWriter(const TypeRegistry *registry) : _registry(registry) {
    _buffer.reserve(4096);
}

void BinaryWriter::writeByte(quint8 value) {
    _buffer.append(char(value));
}

void BinaryWriter::writeUint32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    _buffer.append(bytes, 4);
}

void BinaryWriter::writeDouble(double value) {
    char bytes[8];
    // The bit pattern is kept exactly: 1.0 ends in the bytes F0 3F after six zero bytes.
    qToLittleEndian(std::bit_cast<quint64>(value), bytes);
    _buffer.append(bytes, 8);
}

void BinaryWriter::writeText(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // Checked before narrowing, as a larger size would wrap and the stored count would no longer
    // match the bytes.
    if (quint64(utf8.size()) > std::numeric_limits<quint32>::max())
        throw HiveError(
            QStringLiteral("A text of %1 bytes is too long to store.").arg(utf8.size()));
    writeUint32(quint32(utf8.size()));
    _buffer.append(utf8);
}

void BinaryWriter::writeValue(const BoxValue &value) {
    // The cases are positions in the BoxValue variant, so reordering its alternatives changes what
    // is written.
    switch (value.index()) {
    case 0:
        writeByte(BoxValueType::Null);
        return;
    case 1:
        writeByte(BoxValueType::Integer);
        // Beyond 2^53 neighbours merge: 9007199254740993 is stored as 9007199254740992.
        writeDouble(static_cast<double>(std::get<std::int64_t>(value)));
        return;
    case 2:
        writeByte(BoxValueType::Double);
        writeDouble(std::get<double>(value));
        return;
    case 3:
        writeByte(BoxValueType::Boolean);
        writeByte(std::get<bool>(value) ? 1 : 0);
        return;
    case 4:
        writeByte(BoxValueType::Text);
        writeText(std::get<QString>(value));
        return;
    default:
        break;
    }
    const BoxRecord &record = std::get<BoxRecord>(value);
    // An empty record pointer is stored just like a null value.
    if (!record) {
        writeByte(BoxValueType::Null);
        return;
    }
    const HiveObject &object = *record;
    const TypeAdapter *adapter = _registry ? _registry->adapterFor(object) : nullptr;
    if (!adapter)
        throw HiveError(QStringLiteral("Cannot write, unknown type: %1. Did you forget to "
                                       "register an adapter?")
                            .arg(QString::fromLatin1(typeid(object).name())));
    writeByte(quint8(adapter->typeId() + BoxValueType::RecordTypeOffset));
    adapter->write(*this, object);
}

void BinaryWriter::writeKey(const BoxKey &key) {
    if (const auto *number = std::get_if<quint32>(&key)) {
        writeByte(0);
        writeUint32(*number);
        return;
    }
    const QByteArray utf8 = std::get<QString>(key).toUtf8();
    // The length must fit one byte and counts UTF-8 bytes, not characters: 128 letters "é" make
    // 256 and are refused.
    if (utf8.size() > 255)
        throw HiveError(QStringLiteral("Text keys can be at most 255 bytes long."));
    writeByte(1);
    writeByte(quint8(utf8.size()));
    _buffer.append(utf8);
}

// Changes bytes in place, so the size stays the same.
void BinaryWriter::overwriteUint32(qsizetype position, quint32 value) {
    Q_ASSERT(position >= 0 && position + 4 <= _buffer.size());
    qToLittleEndian(value, _buffer.data() + position);
}

QByteArray BinaryWriter::takeBuffer() {
    return std::exchange(_buffer, QByteArray());
}
