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

// Reads the whole device into one buffer (the texts of the records keep pointing into it).
// Returns the bytes read, fewer than the size when the device ends early.
qsizetype readAll(QIODevice &device, QByteArray &buffer) {
    qsizetype filled = 0;
    while (filled < buffer.size()) {
        const qint64 got = device.read(buffer.data() + filled,
                                       std::min<qint64>(BoxFileReader::ChunkSize,
                                                        buffer.size() - filled));
        if (got < 0)
            throw HiveError(
                QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    return filled;
}
} // namespace

BoxFileContents BoxFileReader::read(QIODevice &device, const TypeRegistry *registry) {
    BoxFileContents contents;
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        throw HiveError(QStringLiteral("The box file is not open for random-access reading."));
    if (!device.seek(0))
        throw HiveError(QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
    contents.fileBytes = device.size();
    auto buffer = std::make_shared<QByteArray>(qsizetype(contents.fileBytes), Qt::Uninitialized);
    preferHugePages(*buffer);
    const qsizetype available = readAll(device, *buffer);
    const char *data = buffer->constData();

    qint64 offset = 0;
    while (offset < contents.fileBytes) {
        const qint64 remaining = contents.fileBytes - offset;
        if (remaining < 4) {
            contents.damage = QStringLiteral("Not enough bytes for a frame length.");
            break;
        }
        if (offset + 4 > available) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(data + offset);
        if (length < Frame::MinLength || qint64(length) > remaining) {
            contents.damage = QStringLiteral("Frame length %1 does not fit.").arg(length);
            break;
        }
        if (offset + length > available) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        QString why;
        std::optional<Frame> frame;
        try {
            frame = Frame::read(data + offset, qsizetype(length), registry, &why, buffer);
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
