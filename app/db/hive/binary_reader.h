#pragma once

#include "db/hive/box_key.h"
#include "db/hive/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class TypeRegistry;

// Reads the stored form of keys and values from a bounded piece of memory. Every read checks
// the bytes that remain first, so a length field can never make it read or allocate beyond the
// piece; running short throws HiveError ("Not enough bytes available.").
class BinaryReader {
public:
    // Records nest at most this deep (a record's field may itself be a record).
    static constexpr int MaxNesting = 16;

    BinaryReader(const char *data, qsizetype size, const TypeRegistry *registry = nullptr);

    // The buffer that holds the piece and outlives the reader, when there is one: records may
    // keep pointing into it instead of copying their bytes.
    void setBacking(std::shared_ptr<const QByteArray> buffer) { _backing = std::move(buffer); }
    const std::shared_ptr<const QByteArray> &backing() const { return _backing; }

    qsizetype position() const { return _position; }
    qsizetype remaining() const { return _size - _position; }

    quint8 readByte();
    quint32 readUint32();
    double readDouble();
    // The payload of an integer value: a double, truncated toward zero. A double that is not a
    // number, infinite or outside the 64-bit range fails.
    std::int64_t readIntegerPayload();
    QString readText();
    // The same stored text as UTF-8 bytes inside the piece, not decoded.
    QByteArrayView readTextBytes();
    // The next byte, not consumed.
    quint8 peekByte() const;
    // A value with its type byte.
    BoxValue readValue();
    BoxKey readKey();

private:
    void _need(qsizetype count) const;

    const char *_data;
    qsizetype _size;
    qsizetype _position = 0;
    int _depth = 0;
    const TypeRegistry *_registry;
    std::shared_ptr<const QByteArray> _backing;
};
