#pragma once

#include "db/hive/box_key.h"
#include "db/hive/box_value.h"

#include <QByteArray>

class TypeRegistry;

// Builds the stored form of keys and values into a growing buffer (first 4096 bytes). All
// integers little-endian.
class BinaryWriter {
public:
    // The registry is needed only for record values.
    explicit BinaryWriter(const TypeRegistry *registry = nullptr);

    void writeByte(quint8 value);
    void writeUint32(quint32 value);
    void writeDouble(double value);
    // Type-less payloads: a text is its UTF-8 byte count (32 bits) and the bytes.
    void writeText(const QString &text);
    // A value with its type byte. Integers are stored as the double nearest to them. Throws
    // HiveError for a record that no registered adapter writes, or a text over 4 GiB.
    void writeValue(const BoxValue &value);
    // A frame key: type byte 0 and 4 bytes, or type byte 1, a length byte and UTF-8.
    void writeKey(const BoxKey &key);

    // Patches 4 bytes already written at position.
    void overwriteUint32(qsizetype position, quint32 value);

    qsizetype size() const { return _buffer.size(); }
    const QByteArray &buffer() const { return _buffer; }
    QByteArray takeBuffer();

private:
    QByteArray _buffer;
    const TypeRegistry *_registry;
};
