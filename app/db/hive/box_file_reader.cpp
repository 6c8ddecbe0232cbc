#include "db/hive/box_file_reader.h"

#include "db/hive/frame.h"
#include "db/hive/hive_error.h"

#include <QIODevice>
#include <QtEndian>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <zlib.h>

namespace {
// A whole collection is tens of megabytes read into fresh memory at start-up; in small pages
// that is thousands of page faults, each of them expensive on a virtual machine. Asking for huge
// pages (where the system grants them on request) makes it a few dozen.
void preferHugePages(QByteArray &buffer) {
#ifdef __linux__
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (buffer.size() < qsizetype(2 * hugePage))
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (begin + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t last = (begin + std::uintptr_t(buffer.size())) & ~(hugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

// Reads up to size bytes at the device's position into buffer; returns the bytes read, fewer
// when the device ends early.
qsizetype readInto(QIODevice &device, char *buffer, qsizetype size) {
    qsizetype filled = 0;
    while (filled < size) {
        const qint64 got =
            device.read(buffer + filled, std::min<qint64>(BoxFileReader::ChunkSize, size - filled));
        if (got < 0)
            throw HiveError(
                QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    return filled;
}

// The part of the file held in memory: the frames read from it keep it alive (their texts point
// into it) for as long as they need it.
struct Segment {
    std::shared_ptr<QByteArray> bytes;
    qint64 start = 0;
    qsizetype filled = 0;

    bool holds(qint64 offset, qint64 length) const {
        return bytes && offset >= start && offset + length <= start + filled;
    }
    const char *at(qint64 offset) const { return bytes->constData() + (offset - start); }
};

// Whether the frame of length bytes at offset carries the checksum of its bytes, read through a
// small buffer; for a frame too long to be read whole before it is known to be one.
bool checksumHolds(QIODevice &device, qint64 offset, quint32 length) {
    if (!device.seek(offset))
        throw HiveError(
            QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
    QByteArray buffer(BoxFileReader::ChunkSize, Qt::Uninitialized);
    uLong crc = crc32_z(0L, nullptr, 0);
    qint64 left = qint64(length) - 4;
    while (left > 0) {
        const qsizetype piece = qsizetype(std::min<qint64>(left, buffer.size()));
        if (readInto(device, buffer.data(), piece) != piece)
            return false;
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(buffer.constData()), size_t(piece));
        left -= piece;
    }
    char stored[4];
    if (readInto(device, stored, 4) != 4)
        return false;
    return qFromLittleEndian<quint32>(stored) == quint32(crc);
}
} // namespace

BoxFileContents BoxFileReader::read(QIODevice &device, const TypeRegistry *registry) {
    BoxFileContents contents;
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        throw HiveError(QStringLiteral("The box file is not open for random-access reading."));
    if (!device.seek(0))
        throw HiveError(
            QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
    contents.fileBytes = device.size();

    // The file is read a segment at a time, never more than the frames found so far plus one
    // segment (or one frame whose checksum has been found right): a file whose size says more
    // than its frames hold (a sparse file, a length field of garbage) costs no more memory
    // than its valid part.
    Segment segment;
    // Makes [offset, offset + length) of the file readable in segment; false when the device
    // ends before.
    const auto load = [&](qint64 offset, qint64 length) {
        if (segment.holds(offset, length))
            return true;
        const qint64 size =
            std::min(contents.fileBytes - offset, std::max<qint64>(length, SegmentSize));
        segment.bytes = std::make_shared<QByteArray>(qsizetype(size), Qt::Uninitialized);
        preferHugePages(*segment.bytes);
        segment.start = offset;
        if (!device.seek(offset))
            throw HiveError(
                QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
        segment.filled = readInto(device, segment.bytes->data(), qsizetype(size));
        return segment.holds(offset, length);
    };

    qint64 offset = 0;
    while (offset < contents.fileBytes) {
        const qint64 remaining = contents.fileBytes - offset;
        if (remaining < 4) {
            contents.damage = QStringLiteral("Not enough bytes for a frame length.");
            break;
        }
        if (!load(offset, 4)) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(segment.at(offset));
        if (length < Frame::MinLength || qint64(length) > remaining) {
            contents.damage = QStringLiteral("Frame length %1 does not fit.").arg(length);
            break;
        }
        if (!segment.holds(offset, length) && length > SegmentSize &&
            !checksumHolds(device, offset, length)) {
            contents.damage = QStringLiteral("Wrong checksum.");
            break;
        }
        if (!load(offset, length)) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        QString why;
        std::optional<Frame> frame;
        try {
            frame =
                Frame::read(segment.at(offset), qsizetype(length), registry, &why, segment.bytes);
        } catch (const HiveError &undecodable) {
            throw HiveError(QStringLiteral("The frame at offset %1 cannot be read: %2")
                                .arg(offset)
                                .arg(undecodable.message()));
        }
        if (!frame) {
            contents.damage = why;
            break;
        }
        // Keys usually arrive in ascending order: then the entry goes at the end, unsearched.
        BoxEntries &entries = contents.entries;
        auto found = (entries.empty() || entries.rbegin()->first < frame->key)
                         ? entries.end()
                         : entries.lower_bound(frame->key);
        const bool exists = found != entries.end() && found->first == frame->key;
        if (frame->isDeletion()) {
            if (exists) {
                entries.erase(found);
                ++contents.superseded;
            }
        } else if (exists) {
            found->second = BoxEntry{std::move(*frame->value), offset, length};
            ++contents.superseded;
        } else {
            entries.emplace_hint(found, std::move(frame->key),
                                 BoxEntry{std::move(*frame->value), offset, length});
        }
        ++contents.frames;
        offset += length;
    }
    contents.validBytes = offset;
    return contents;
}
