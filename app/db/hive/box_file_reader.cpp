#include "db/hive/box_file_reader.h"

#include "db/hive/frame.h"
#include "db/hive/hive_error.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {
// A window over the device: the unread bytes buffer[begin, end) start at the current frame.
class FrameWindow {
public:
    FrameWindow(QIODevice &device, qint64 fileBytes) : _device(device) {
        _buffer.resize(qsizetype(std::min<qint64>(BoxFileReader::ChunkSize, fileBytes)));
    }

    const char *data() const { return _buffer.constData() + _begin; }
    void consume(qsizetype count) { _begin += count; }

    // Makes at least count bytes available; false when the device ends first. The caller
    // never asks for more than the file holds past the current frame.
    bool ensure(qsizetype count) {
        if (_end - _begin >= count)
            return true;
        if (_begin > 0) {
            std::memmove(_buffer.data(), _buffer.constData() + _begin, size_t(_end - _begin));
            _end -= _begin;
            _begin = 0;
        }
        if (_buffer.size() < count)
            _buffer.resize(count);
        while (_end < count) {
            const qint64 got = _device.read(_buffer.data() + _end, _buffer.size() - _end);
            if (got < 0)
                throw HiveError(QStringLiteral("Could not read the box file: %1")
                                    .arg(_device.errorString()));
            if (got == 0)
                return false;
            _end += qsizetype(got);
        }
        return true;
    }

private:
    QIODevice &_device;
    QByteArray _buffer;
    qsizetype _begin = 0;
    qsizetype _end = 0;
};
} // namespace

BoxFileContents BoxFileReader::read(QIODevice &device, const TypeRegistry *registry) {
    BoxFileContents contents;
    if (!device.isOpen() || !device.isReadable() || device.isSequential())
        throw HiveError(QStringLiteral("The box file is not open for random-access reading."));
    if (!device.seek(0))
        throw HiveError(QStringLiteral("Could not read the box file: %1").arg(device.errorString()));
    contents.fileBytes = device.size();
    FrameWindow window(device, contents.fileBytes);

    qint64 offset = 0;
    while (offset < contents.fileBytes) {
        const qint64 remaining = contents.fileBytes - offset;
        if (remaining < 4) {
            contents.damage = QStringLiteral("Not enough bytes for a frame length.");
            break;
        }
        if (!window.ensure(4)) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(window.data());
        if (length < Frame::MinLength || qint64(length) > remaining) {
            contents.damage = QStringLiteral("Frame length %1 does not fit.").arg(length);
            break;
        }
        if (!window.ensure(qsizetype(length))) {
            contents.damage = QStringLiteral("The file ended early.");
            break;
        }
        QString why;
        std::optional<Frame> frame = Frame::read(window.data(), qsizetype(length), registry, &why);
        if (!frame) {
            contents.damage = why;
            break;
        }

        const auto found = contents.entries.find(frame->key);
        if (frame->isDeletion()) {
            if (found != contents.entries.end()) {
                contents.entries.erase(found);
                ++contents.superseded;
            }
        } else if (found != contents.entries.end()) {
            found->second = BoxEntry{std::move(*frame->value), offset, length};
            ++contents.superseded;
        } else {
            contents.entries.emplace(std::move(frame->key),
                                     BoxEntry{std::move(*frame->value), offset, length});
        }
        ++contents.frames;
        window.consume(qsizetype(length));
        offset += length;
    }
    contents.validBytes = offset;
    return contents;
}
