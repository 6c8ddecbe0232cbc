/*
 * Reads one fuzz input as a box file, then tests the result against itself: counts and offsets
 * against the byte count, a second read of the valid prefix, and a write-and-read round trip of
 * the live entries. A broken check aborts the process, while a HiveError from the first read only
 * counts the input as unreadable. The counters in g_stats add up over all inputs of the process,
 * and fuzzBoxStats() returns a copy of them.
 */
#include "fuzz_box_reader.h"

#include "db/hive/binary_writer.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/frame.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace {
FuzzBoxStats g_stats;

// Built on the first call and shared by every read and write, so both sides of the round trip know
// the same adapter.
const TypeRegistry &registry() {
    static const TypeRegistry types = [] {
        TypeRegistry r;
        r.registerAdapter(std::make_shared<HiveHadithAdapter>());
        return r;
    }();
    return types;
}

void check(bool holds, const char *invariant) {
    if (!holds) {
        std::fprintf(stderr, "box reader invariant broken: %s\n", invariant);
        std::abort();
    }
}

void repairChecksums(QByteArray &bytes) {
    qsizetype at = 0;
    // Fewer than 8 bytes cannot hold both the 4-byte length and the 4-byte checksum.
    while (bytes.size() - at >= 8) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        // A length of 0 would never advance the loop, and one past the end would write outside the
        // buffer. The rest then stays as the input had it.
        if (length < Frame::MinLength || qint64(length) > bytes.size() - at)
            return;
        // The length counts the whole frame: with 20, bytes 0 to 15 are summed and the result goes
        // into bytes 16 to 19.
        qToLittleEndian(boxCrc32(bytes.constData() + at, qsizetype(length) - 4),
                        bytes.data() + at + length - 4);
        at += length;
    }
}

BoxFileContents readBytes(QByteArray &bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return BoxFileReader::read(buffer, &registry());
}

// Frames for every live entry whose key can be written again (a text key of invalid UTF-8 may
// grow past 255 bytes once its replacement characters are encoded).
QByteArray rewrite(const BoxEntries &entries, qsizetype *written) {
    BinaryWriter writer(&registry());
    *written = 0;
    for (const auto &[key, entry] : entries) {
        // A trial run in a scratch writer, so that a throw halfway cannot leave part of a frame in
        // the real output.
        BinaryWriter single(&registry());
        try {
            Frame::write(single, key, &entry.value);
        } catch (const HiveError &) {
            continue;
        }
        Frame::write(writer, key, &entry.value);
        ++*written;
    }
    return writer.takeBuffer();
}
} // namespace

FuzzBoxStats fuzzBoxStats() {
    return g_stats;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    ++g_stats.inputs;
    // A copy, since the repair writes into it and the input is const. An input of one byte gives
    // an empty file.
    QByteArray file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        repairChecksums(file);

    BoxFileContents contents;
    try {
        contents = readBytes(file);
    } catch (const HiveError &) {
        ++g_stats.unreadable;
        return 0;
    }
    check(contents.fileBytes == file.size(), "file size");
    check(contents.validBytes >= 0 && contents.validBytes <= contents.fileBytes, "valid part");
    check(contents.isDamaged() == !contents.damage.isEmpty(), "damage reported");
    check(qint64(contents.entries.size()) <= contents.frames, "entries come from frames");
    check(contents.superseded <= contents.frames, "superseded frames");
    for (const auto &[key, entry] : contents.entries) {
        check(entry.offset >= 0 && entry.length >= Frame::MinLength &&
                  entry.offset + entry.length <= contents.validBytes,
              "entry inside the valid part");
        if (std::holds_alternative<BoxRecord>(entry.value))
            ++g_stats.records;
    }
    g_stats.frames += contents.frames;
    // Each readable input that passes the checks above counts as exactly one of damaged or whole.
    ++(contents.isDamaged() ? g_stats.damaged : g_stats.whole);

    // What recovery keeps reads again whole, to the same entries.
    QByteArray prefix = file.left(qsizetype(contents.validBytes));
    const BoxFileContents again = readBytes(prefix);
    check(!again.isDamaged(), "valid part reads whole");
    check(again.entries.size() == contents.entries.size() && again.frames == contents.frames &&
              again.superseded == contents.superseded,
          "valid part reads the same");

    // Live entries written again read back whole, and writing what was read gives the same bytes.
    qsizetype written = 0;
    QByteArray rewritten = rewrite(contents.entries, &written);
    const BoxFileContents reread = readBytes(rewritten);
    check(!reread.isDamaged() && reread.superseded == 0, "rewritten entries read whole");
    check(reread.frames == written, "every rewritten frame accepted");
    qsizetype writtenAgain = 0;
    // Compared with the first rewriting, not with the input, which may also hold superseded frames
    // or a damaged tail.
    check(rewrite(reread.entries, &writtenAgain) == rewritten, "rewriting is stable");
    ++g_stats.rewrites;
    return 0;
}
