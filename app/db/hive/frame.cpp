/*
 * Turns one key and optional value into a checksummed byte frame and back. Writing reserves the
 * length field, appends key and value, patches the length and ends with the checksum. Reading
 * checks length and checksum before a BinaryReader touches the payload, so damage comes back as
 * none, while intact bytes that do not decode throw.
 */
#include "db/hive/frame.h"

#include "db/hive/binary_reader.h"
#include "db/hive/binary_writer.h"
#include "db/hive/hive_error.h"

#include <QtEndian>

#include <zlib.h>

#include <limits>

quint32 boxCrc32(const char *data, qsizetype size) {
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef *>(data), size_t(size)));
}

quint32 Frame::write(BinaryWriter &writer, const BoxKey &key, const BoxValue *value) {
    const qsizetype start = writer.size();
    writer.writeUint32(0);
    writer.writeKey(key);
    if (value)
        writer.writeValue(*value);
    // The 4 added bytes are the checksum still to be written: a 12-byte key without a value gives
    // 4 + 12 + 4 = 20.
    const qsizetype length = writer.size() - start + 4;
    if (quint64(length) > std::numeric_limits<quint32>::max())
        throw HiveError(QStringLiteral("A frame of %1 bytes is too long to store.").arg(length));
    writer.overwriteUint32(start, quint32(length));
    // Must follow the patching of the length, because the checksum covers the length field too.
    writer.writeUint32(boxCrc32(writer.buffer().constData() + start, length - 4));
    return quint32(length);
}

std::optional<Frame> Frame::read(const char *data, qsizetype size, const TypeRegistry *registry,
                                 QString *error, std::shared_ptr<const QByteArray> backing) {
    const auto reject = [error](const QString &why) -> std::optional<Frame> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The size test comes first so that the reads of both 4-byte fields stay inside the data.
    if (size < qsizetype(MinLength) || qFromLittleEndian<quint32>(data) != quint64(size))
        return reject(QStringLiteral("Wrong frame length."));
    const quint32 stored = qFromLittleEndian<quint32>(data + size - 4);
    if (stored != boxCrc32(data, size - 4))
        return reject(QStringLiteral("Wrong checksum."));
    // The checksum says these are the bytes that were written: a key or value this build cannot
    // decode is not damage, and the frame is not dropped; the reading fails instead.
    BinaryReader reader(data + 4, size - 8, registry);
    reader.setBacking(std::move(backing));
    Frame frame{reader.readKey(), std::nullopt};
    if (reader.remaining() > 0) {
        frame.value = reader.readValue();
        if (reader.remaining() != 0)
            throw HiveError(QStringLiteral("The value does not fill its frame."));
    }
    return frame;
}
