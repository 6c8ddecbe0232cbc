#include "db/hive/box.h"

#include "core/worker_thread.h"

#include "core/logging.h"
#include "db/hive/binary_writer.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/box_lock.h"
#include "db/hive/box_store.h"
#include "db/hive/frame.h"
#include "db/hive/hive_error.h"
#include "db/hive/type_registry.h"
#include "utils/files/atomic_file.h"
#include "utils/files/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <exception>

namespace {
// Puts from in the place of to, replacing it in one step.
void replaceFile(const QString &from, const QString &to) {
    QString why;
    if (!dusar::files::replaceFile(from, to, &why))
        throw HiveError(why);
}

HiveObject *recordOf(const BoxValue &value) {
    if (const auto *record = std::get_if<BoxRecord>(&value))
        return record->get();
    return nullptr;
}

const QIODevice::OpenMode kBoxFileMode = QIODevice::ReadWrite | QIODevice::Unbuffered;
} // namespace

Box::Box(BoxStore *store, QString name, QString folder,
         std::shared_ptr<const TypeRegistry> registry)
    : _store(store), _name(std::move(name)), _folder(std::move(folder)),
      _registry(std::move(registry)) {
    _path = QDir(_folder).filePath(_name.toLower() + QStringLiteral(".hive"));
}

Box::~Box() {
    if (_open) {
        _store = nullptr;
        _closeNow();
    }
}

QString Box::lockPath() const {
    return QDir(_folder).filePath(_name.toLower() + QStringLiteral(".lock"));
}

QString Box::compactionPath() const {
    return QDir(_folder).filePath(_name.toLower() + QStringLiteral(".hivec"));
}

void Box::_openFile() {
    QString why;
    bool notRegular = false;
    if (dusar::files::openRegularFile(_file, _path, kBoxFileMode, &why, &notRegular))
        return;
    if (notRegular)
        throw HiveError(QStringLiteral("The box file %1 is not a regular file.").arg(_path));
    throw HiveError(QStringLiteral("Could not open the box file: %1").arg(why));
}

bool Box::containsKey(const BoxKey &key) const {
    return _entries.find(key) != _entries.end();
}

std::optional<BoxValue> Box::get(const BoxKey &key) const {
    const auto found = _entries.find(key);
    if (found == _entries.end())
        return std::nullopt;
    return found->second.value;
}

QList<BoxKey> Box::keys() const {
    QList<BoxKey> keys;
    keys.reserve(length());
    for (const auto &[key, entry] : _entries)
        keys.append(key);
    return keys;
}

QList<BoxValue> Box::values() const {
    QList<BoxValue> values;
    values.reserve(length());
    for (const auto &[key, entry] : _entries)
        values.append(entry.value);
    return values;
}

void Box::_ensureOpen() const {
    if (!_open)
        throw BoxNotOpenError(_name);
}

void Box::_openNow() {
    // The lock comes first: the compaction file of a box may only be touched by its holder.
    _lock = std::make_unique<BoxLock>(lockPath());
    try {
        const QString compacted = compactionPath();
        const dusar::files::EntryKind kind = dusar::files::entryKind(_path);
        // A link would have the box's writes land in whatever it points at, a FIFO or a device
        // would block the reading or never end it: such a box is not touched at all.
        if (kind == dusar::files::EntryKind::Other)
            throw HiveError(QStringLiteral("The box file %1 is not a regular file.").arg(_path));
        if (kind == dusar::files::EntryKind::RegularFile) {
            if (QFile::exists(compacted))
                QFile::remove(compacted);
        } else if (QFile::exists(compacted)) {
            qCDebug(dusarLog).noquote() << "Restoring compacted file.";
            replaceFile(compacted, _path);
        }
        // Creates a missing box file; refuses whatever is not an ordinary file by now.
        _openFile();
        BoxFileContents contents = BoxFileReader::read(_file, _registry.get());
        if (contents.isDamaged()) {
            qCDebug(dusarLog).noquote() << "Recovering corrupted box.";
            if (!_file.resize(contents.validBytes))
                throw HiveError(QStringLiteral("Could not cut the damaged end of %1: %2")
                                    .arg(_path, _file.errorString()));
        }
        _entries = std::move(contents.entries);
        _changed();
        _superseded = contents.superseded;
        _writeOffset = contents.validBytes;
        _fileEnd = contents.validBytes;
        _open = true;
        _attachAll();
    } catch (...) {
        _file.close();
        _lock.reset();
        throw;
    }
}

QCoro::Task<> Box::put(BoxKey key, BoxValue value) {
    std::vector<Change> changes;
    changes.push_back(Change{std::move(key), std::move(value)});
    co_await _write(std::move(changes));
}

QCoro::Task<> Box::putAll(QList<std::pair<BoxKey, BoxValue>> entries) {
    std::vector<Change> changes;
    changes.reserve(size_t(entries.size()));
    for (auto &[key, value] : entries)
        changes.push_back(Change{std::move(key), std::move(value)});
    entries.clear();
    co_await _write(std::move(changes));
}

QCoro::Task<> Box::remove(BoxKey key) {
    QList<BoxKey> keys{std::move(key)};
    co_await removeAll(std::move(keys));
}

QCoro::Task<> Box::removeAll(QList<BoxKey> keys) {
    _ensureOpen();
    std::vector<Change> changes;
    for (BoxKey &key : keys)
        if (containsKey(key))
            changes.push_back(Change{std::move(key), std::nullopt});
    co_await _write(std::move(changes));
}

QCoro::Task<> Box::clear() {
    _ensureOpen();
    co_await _writesDone();
    _clearNow();
}

QCoro::Task<> Box::compact() {
    _ensureOpen();
    co_await _writesDone();
    _compactNow();
}

QCoro::Task<> Box::close() {
    co_await _writesDone();
    _closeNow();
}

// What a write hands its worker, and what the worker hands back.
struct Box::FileWork {
    std::vector<std::pair<BoxKey, std::optional<BoxValue>>> frames;
    std::shared_ptr<const TypeRegistry> registry;
    QString path;
    // The worker of the write before, which this one waits for.
    std::shared_ptr<QThread> previous;
    // Where the first frame went, each frame's length and the end of the valid file after it.
    qint64 start = 0;
    std::vector<quint32> lengths;
    qint64 end = 0;
    std::exception_ptr failure;
};

namespace {
// Wakes the coroutines waiting for a box's writes to end, from the event loop (not from inside
// the write that ended).
void wake(std::vector<std::coroutine_handle<>> waiting) {
    for (const std::coroutine_handle<> handle : waiting)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}
} // namespace

void Box::_fileWork(FileWork &work) {
    if (work.previous)
        work.previous->wait();
    work.start = _fileEnd;
    work.end = _fileEnd;
    try {
        // Every frame into one buffer first: a key or value that cannot be written writes
        // nothing.
        BinaryWriter writer(work.registry.get());
        work.lengths.reserve(work.frames.size());
        for (const auto &[key, value] : work.frames)
            work.lengths.push_back(Frame::write(writer, key, value ? &*value : nullptr));
        const QByteArray bytes = writer.takeBuffer();
        // The frames count once they are on the disk, not when the system has them in memory.
        QString why;
        const bool written = _file.seek(work.start) && _file.write(bytes) == bytes.size() &&
                             dusar::files::syncToDisk(_file, &why, work.path);
        if (!written) {
            if (why.isEmpty())
                why = _file.errorString();
            // Whatever part of the buffer reached the file must not survive as valid frames.
            _file.resize(work.start);
            _file.seek(work.start);
            throw HiveError(
                QStringLiteral("Could not write to the box file %1: %2").arg(work.path, why));
        }
        _fileEnd = work.start + bytes.size();
        work.end = _fileEnd;
    } catch (...) {
        work.failure = std::current_exception();
    }
}

quint64 Box::_newWriteId() {
    static std::atomic<quint64> last{0};
    return ++last;
}

QCoro::Task<> Box::_write(std::vector<Change> changes) {
    _ensureOpen();
    if (changes.empty())
        co_return;
    const quint64 write = _newWriteId();

    // The entries change now, so that what follows (a read, the next write's emptiness test)
    // sees them; the file work follows on the worker.
    auto work = std::make_shared<FileWork>();
    work->frames.reserve(changes.size());
    std::vector<std::optional<BoxEntry>> previous;
    previous.reserve(changes.size());
    qint64 supersededAdded = 0;
    for (Change &change : changes) {
        work->frames.emplace_back(change.key, change.value);
        const auto found = _entries.find(change.key);
        previous.push_back(found != _entries.end() ? std::optional<BoxEntry>(found->second)
                                                   : std::nullopt);
        if (found != _entries.end()) {
            if (HiveObject *old = recordOf(found->second.value))
                old->_detach();
            ++_superseded;
            ++supersededAdded;
        }
        if (!change.value) {
            if (found != _entries.end()) {
                _entries.erase(found);
                _deletedBy[change.key] = write;
            }
        } else {
            _deletedBy.erase(change.key);
            if (HiveObject *record = recordOf(*change.value))
                record->_attach(_name, change.key);
            BoxEntry entry{std::move(*change.value), 0, 0, write};
            if (found != _entries.end())
                found->second = std::move(entry);
            else
                _entries.emplace(change.key, std::move(entry));
        }
    }
    changes.clear();
    _changed();
    co_await _writeFrames(write, std::move(work), std::move(previous), supersededAdded);
}

QCoro::Task<bool> Box::fillIfEmpty(BoxFill fill) {
    _ensureOpen();
    if (!_entries.empty())
        co_return false;
    if (fill.isEmpty())
        co_return true;
    // Made for a box of another name (or spelling): the records learn this one's.
    if (fill._boxName != _name)
        for (auto &[key, entry] : fill._entries)
            if (HiveObject *record = recordOf(entry.value))
                record->_attach(_name, key);
    // A key deleted by a write still under way is no longer that write's to put back.
    if (!_deletedBy.empty())
        for (const auto &frame : fill._frames)
            _deletedBy.erase(frame.first);
    const quint64 write = fill._write;
    _entries.swap(fill._entries);
    _changed();
    auto work = std::make_shared<FileWork>();
    work->frames = std::move(fill._frames);
    co_await _writeFrames(write, std::move(work), {}, 0);
    co_return true;
}

QCoro::Task<> Box::_writeFrames(quint64 write, std::shared_ptr<FileWork> work,
                                std::vector<std::optional<BoxEntry>> previous,
                                qint64 supersededAdded) {
    // The box stays alive until the write has ended, whoever drops it meanwhile.
    const std::shared_ptr<Box> self = shared_from_this();
    work->registry = _registry;
    work->path = _path;
    work->previous = _lastWorker;
    std::shared_ptr<QThread> worker(QThread::create([this, work] {
        dusar::lowerCurrentThreadPriority();
        _fileWork(*work);
    }));
    _lastWorker = worker;
    ++_writesUnderWay;
    co_await dusar::startAndAwait{worker.get()};
    work->previous.reset();
    if (_lastWorker == worker)
        _lastWorker.reset();

    // Counted down last, whatever happens below, waking those who wait for the writes to end.
    struct Ended {
        Box *box;
        ~Ended() {
            if (--box->_writesUnderWay == 0) {
                box->_deletedBy.clear();
                wake(std::exchange(box->_waitingForWrites, {}));
            }
        }
    } ended{this};

    // Closed meanwhile (only a destruction closes without waiting): nothing is left to update.
    if (!_open) {
        if (work->failure)
            std::rethrow_exception(work->failure);
        co_return;
    }
    _writeOffset = work->end;
    const auto &frames = work->frames;
    if (work->failure) {
        for (size_t i = frames.size(); i-- > 0;) {
            const BoxKey &key = frames[i].first;
            const auto found = _entries.find(key);
            // An entry that a later write has replaced or deleted stays as that write left it.
            if (found != _entries.end()) {
                if (found->second.write != write)
                    continue;
                if (HiveObject *record = recordOf(found->second.value))
                    record->_detach();
                _entries.erase(found);
            } else {
                const auto deleted = _deletedBy.find(key);
                if (deleted == _deletedBy.end() || deleted->second != write)
                    continue;
                _deletedBy.erase(deleted);
            }
            if (i < previous.size() && previous[i]) {
                if (HiveObject *record = recordOf(previous[i]->value))
                    record->_attach(_name, key);
                _entries.emplace(key, std::move(*previous[i]));
            }
        }
        _superseded -= supersededAdded;
        _changed();
        std::rethrow_exception(work->failure);
    }
    qint64 offset = work->start;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto found = _entries.find(frames[i].first);
        if (found != _entries.end() && found->second.write == write) {
            found->second.offset = offset;
            found->second.length = work->lengths[i];
        }
        offset += work->lengths[i];
    }
    if (_writesUnderWay == 1)
        _compactIfNeeded();
}

namespace {
struct WritesDone {
    bool ready;
    std::vector<std::coroutine_handle<>> *waiting;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> Box::_writesDone() {
    const std::shared_ptr<Box> self = shared_from_this();
    while (_writesUnderWay > 0)
        co_await WritesDone{false, &_waitingForWrites};
}

void Box::_waitForWrites() {
    if (_lastWorker)
        _lastWorker->wait();
}

void Box::_compactIfNeeded() {
    if (_superseded <= CompactionMinSuperseded)
        return;
    if (!_entries.empty() && double(_superseded) / double(_entries.size()) <= CompactionRatio)
        return;
    // The write before has succeeded and stays; a failed compaction leaves the file as it was.
    try {
        _compactNow();
    } catch (const HiveError &failure) {
        qCDebug(dusarLog).noquote() << failure.message();
    }
}

void Box::_compactNow() {
    _ensureOpen();
    if (_superseded == 0)
        return;

    std::vector<BoxEntry *> live;
    live.reserve(_entries.size());
    for (auto &[key, entry] : _entries)
        live.push_back(&entry);
    std::sort(live.begin(), live.end(),
              [](const BoxEntry *a, const BoxEntry *b) { return a->offset < b->offset; });

    // The live frames go to the compaction file, which then replaces the box file in one step.
    dusar::files::AtomicFile out(_path, compactionPath());
    {
        QFile source(_path);
        const auto fail = [&](const QString &message) {
            out.discard();
            throw HiveError(message);
        };
        if (!source.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Could not compact box: %1").arg(source.errorString()));
        if (!out.open())
            fail(QStringLiteral("Could not compact box: %1").arg(out.errorString()));
        QByteArray buffer;
        buffer.resize(CompactionBufferSize);
        for (const BoxEntry *entry : live) {
            if (!source.seek(entry->offset))
                fail(QStringLiteral("Could not compact box: Unexpected EOF."));
            qint64 left = entry->length;
            while (left > 0) {
                const qint64 chunk = std::min<qint64>(left, CompactionBufferSize);
                if (source.read(buffer.data(), chunk) != chunk)
                    fail(QStringLiteral("Could not compact box: Unexpected EOF."));
                if (out.device().write(buffer.constData(), chunk) != chunk)
                    fail(QStringLiteral("Could not compact box: %1")
                             .arg(out.device().errorString()));
                left -= chunk;
            }
        }
    }

    // The box file is closed while it is replaced (Windows renames no open file). The compaction
    // file reaches the disk before it takes the box file's place.
    _file.close();
    if (!out.commit()) {
        const QString why = out.errorString();
        if (!dusar::files::openRegularFile(_file, _path, kBoxFileMode))
            _closeNow();
        throw HiveError(QStringLiteral("Could not compact box: %1").arg(why));
    }
    QString why;
    if (!dusar::files::openRegularFile(_file, _path, kBoxFileMode, &why)) {
        _closeNow();
        throw HiveError(
            QStringLiteral("Could not reopen the compacted box %1: %2").arg(_path, why));
    }
    qint64 offset = 0;
    for (BoxEntry *entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    _writeOffset = offset;
    _fileEnd = offset;
    _superseded = 0;
}

void Box::_clearNow() {
    _ensureOpen();
    _waitForWrites();
    if (!_file.resize(0))
        throw HiveError(
            QStringLiteral("Could not clear the box file %1: %2").arg(_path, _file.errorString()));
    _file.seek(0);
    _detachAll();
    _entries.clear();
    _changed();
    _superseded = 0;
    _writeOffset = 0;
    _fileEnd = 0;
}

void Box::_changed() {
    static std::atomic<quint64> stamps{0};
    _changeStamp = ++stamps;
}

void Box::_closeNow() {
    if (!_open)
        return;
    // The file is the worker's until its write has ended.
    _waitForWrites();
    _file.close();
    _lock.reset();
    _open = false;
    _detachAll();
    _entries.clear();
    _changed();
    _superseded = 0;
    _writeOffset = 0;
    if (_store)
        _store->_forget(this);
}

void Box::_attachAll() {
    for (auto &[key, entry] : _entries)
        if (HiveObject *record = recordOf(entry.value))
            record->_attach(_name, key);
}

void Box::_detachAll() {
    for (auto &[key, entry] : _entries)
        if (HiveObject *record = recordOf(entry.value))
            record->_detach();
}
