#pragma once

#include "db/hive/box_entry.h"

#include <QString>

class QIODevice;
class TypeRegistry;

// What the frames of a box file say, read without changing the file.
struct BoxFileContents {
    BoxEntries entries;
    // Frames that replaced a live entry or deleted one.
    qint64 superseded = 0;
    // Accepted frames, deletions included.
    qint64 frames = 0;
    // The end of the last accepted frame; everything after it is damaged.
    qint64 validBytes = 0;
    qint64 fileBytes = 0;
    // Why the frame at validBytes was not accepted; empty when the whole file is valid.
    QString damage;

    bool isDamaged() const { return validBytes < fileBytes; }
};

// Parses a box file from offset 0 up to the first damaged frame. The file is read in segments,
// which the records' texts keep pointing into until they are decoded; a frame's length is
// trusted only after it is checked against the bytes that remain, and a frame longer than a
// segment is read whole only once its checksum is found right, so no length field can cause an
// allocation or a read beyond the file, and memory follows the valid frames, not the file's size.
class BoxFileReader {
public:
    // The largest single read from the device.
    static constexpr qsizetype ChunkSize = qsizetype(1) << 20;
    // The most read ahead of the frames found so far.
    static constexpr qsizetype SegmentSize = qsizetype(8) << 20;

    // Reads a random-access device from position 0. Throws HiveError when the device reports a
    // read error (a device that simply ends early counts as a damaged tail) and when a frame with
    // a right length and checksum holds a key or value this build cannot decode: such a file is
    // not damaged, only unreadable here, and nothing of it may be cut.
    static BoxFileContents read(QIODevice &device, const TypeRegistry *registry);
};
