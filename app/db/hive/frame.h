#pragma once

#include "db/hive/box_key.h"
#include "db/hive/box_value.h"

#include <QByteArray>

#include <memory>
#include <optional>

class BinaryWriter;
class TypeRegistry;

// One record of a box file: the 32-bit length L (the whole frame), the key, the value (absent
// in a deletion frame) and the CRC-32 of the first L - 4 bytes.
struct Frame {
    // The smallest length a frame may claim: its length field and its checksum.
    static constexpr quint32 MinLength = 8;

    BoxKey key;
    // None for a deletion frame.
    std::optional<BoxValue> value;

    bool isDeletion() const { return !value.has_value(); }

    // Appends the frame for key and value (null: a deletion frame) and returns its length.
    // Throws HiveError when the key or value cannot be written or the frame would pass 4 GiB;
    // the writer is then left with a partial frame at its end.
    static quint32 write(BinaryWriter &writer, const BoxKey &key, const BoxValue *value);

    // Decodes the frame that fills exactly size bytes at data (size being the frame's own
    // length field, already checked to be at least MinLength). None when the frame is damaged
    // (wrong length field, checksum mismatch); error then says why. A frame whose length and
    // checksum are right but whose key or value this build cannot decode to exactly the bytes
    // between length and checksum (an unknown type or adapter, a value out of range) throws
    // HiveError: it is what was written, so it must not be taken for damage. backing, when
    // given, is the buffer holding data, which the decoded value may keep pointing into.
    static std::optional<Frame> read(const char *data, qsizetype size, const TypeRegistry *registry,
                                     QString *error = nullptr,
                                     std::shared_ptr<const QByteArray> backing = {});
};

// The common CRC-32 (zlib, PNG) of a byte range.
quint32 boxCrc32(const char *data, qsizetype size);
