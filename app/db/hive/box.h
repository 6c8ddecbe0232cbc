#pragma once

#include "db/hive/box_entry.h"
#include "db/hive/box_fill.h"

#include <QFile>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BoxLock;
class QThread;
class BoxStore;
class TypeRegistry;

// One open box: every live entry in memory, in key order, and the box file that receives each
// change as appended frames. Obtained from BoxStore::openBox.
//
// The in-memory entries change when a write is called, on the calling thread; the write's file
// work (encoding the frames, the append, the flush to disk) runs on a worker thread, so a large
// fill does not hold up the interface thread. The file work of a box takes effect in the order
// the operations are called: a write follows every earlier write, and a clear, a compaction or
// a close first waits for every earlier write. A write's task ends once its frames are on the
// disk; a failed write puts back the entries it changed (those no later write has replaced).
class Box : public std::enable_shared_from_this<Box> {
public:
    // Compaction runs after a write when more than this many frames are superseded...
    static constexpr qint64 CompactionMinSuperseded = 60;
    // ...and they are more than this share of the live entries.
    static constexpr double CompactionRatio = 0.15;
    static constexpr qsizetype CompactionBufferSize = 64000;

    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    // The name as it was passed to BoxStore::openBox.
    QString name() const { return _name; }
    QString path() const { return _path; }
    QString lockPath() const;
    QString compactionPath() const;
    bool isOpen() const { return _open; }

    qsizetype length() const { return qsizetype(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    bool containsKey(const BoxKey &key) const;
    std::optional<BoxValue> get(const BoxKey &key) const;
    // In key order: integer keys ascending, then text keys by code unit.
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    const BoxEntries &entries() const { return _entries; }
    // Frames in the file that replaced or deleted a live entry since the last compaction.
    qint64 supersededCount() const { return _superseded; }
    // Where the next frame goes: the length of the valid part of the file, once the writes
    // under way have ended.
    qint64 writeOffset() const { return _writeOffset; }
    // True while the file work of a write is under way.
    bool isWriting() const { return _writesUnderWay > 0; }
    // Changes whenever the entries may have changed (opening, every write and its undoing,
    // clearing, closing), and is never the same for two boxes: equal stamps, equal entries.
    quint64 changeStamp() const { return _changeStamp; }

    // Stores one entry.
    QCoro::Task<> put(BoxKey key, BoxValue value);
    // Stores the entries in the given order as one append of one buffer. Later duplicates of a
    // key replace earlier ones. Nothing is changed when the write fails; the error is thrown.
    QCoro::Task<> putAll(QList<std::pair<BoxKey, BoxValue>> entries);
    // Fills the box with a fill made ready beforehand, when the box holds no entries: the entries
    // change at once (the fill's map takes the place of the empty one; nothing is copied) and
    // its frames follow as one append of one buffer, like putAll. The emptiness test and the
    // start of the write are one step. False, with nothing changed, when the box holds entries.
    // A failed write puts the box back to empty (but for later writes) and throws.
    QCoro::Task<bool> fillIfEmpty(BoxFill fill);
    // Deletes entries by appending deletion frames; keys that are not present write nothing.
    QCoro::Task<> remove(BoxKey key);
    QCoro::Task<> removeAll(QList<BoxKey> keys);
    // Cuts the file to zero length and drops every entry. No deletion frames are written.
    QCoro::Task<> clear();
    // Rewrites the file with the live frames only (through the compaction file).
    QCoro::Task<> compact();
    // Closes the file, releases and deletes the lock file and forgets the box in its store.
    // Every later operation fails with BoxNotOpenError; reading gives nothing.
    QCoro::Task<> close();

private:
    friend class BoxStore;
    friend class BoxFill;
    struct Change {
        BoxKey key;
        std::optional<BoxValue> value;
    };
    struct FileWork;

    Box(BoxStore *store, QString name, QString folder,
        std::shared_ptr<const TypeRegistry> registry);
    void _openNow();
    // Opens the box file for reading and writing (creating it when missing), only when it is an
    // ordinary file; throws HiveError otherwise.
    void _openFile();
    void _ensureOpen() const;
    // A number that names one write among every write of the process (BoxEntry::write).
    static quint64 _newWriteId();
    QCoro::Task<> _write(std::vector<Change> changes);
    // The file work of a write whose entries have changed already, and its end: the frames'
    // places on success; on failure the entries the write changed (those still its own) are put
    // back as previous lists them (empty: there were none) and the failure is thrown.
    QCoro::Task<> _writeFrames(quint64 write, std::shared_ptr<FileWork> work,
                               std::vector<std::optional<BoxEntry>> previous,
                               qint64 supersededAdded);
    // A write's file work, on its worker: encodes the frames, appends them in one write and
    // flushes them to the disk; a failed write leaves the file as it was.
    void _fileWork(FileWork &work);
    // Waits, without blocking, until the file work of every earlier write has ended.
    QCoro::Task<> _writesDone();
    // The same, blocking (for the steps that cannot wait: closing at destruction).
    void _waitForWrites();
    void _compactIfNeeded();
    void _compactNow();
    void _clearNow();
    void _closeNow();
    void _attachAll();
    void _detachAll();

    BoxStore *_store;
    QString _name;
    QString _folder;
    QString _path;
    std::shared_ptr<const TypeRegistry> _registry;
    std::unique_ptr<BoxLock> _lock;
    QFile _file;
    BoxEntries _entries;
    qint64 _superseded = 0;
    qint64 _writeOffset = 0;
    // The end of the valid part of the file as the file work sees it; only the write's worker
    // touches it (and the file) while a write is under way.
    qint64 _fileEnd = 0;
    int _writesUnderWay = 0;
    // The worker of the latest write; the next write's worker waits for it.
    std::shared_ptr<QThread> _lastWorker;
    // Keys that a write under way has deleted, with the write (to put them back if it fails).
    std::map<BoxKey, quint64> _deletedBy;
    std::vector<std::coroutine_handle<>> _waitingForWrites;
    bool _open = false;
    quint64 _changeStamp = 0;
    void _changed();
};
