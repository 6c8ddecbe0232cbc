#pragma once

#include "db/hive/box_entry.h"

#include <QFile>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class BoxLock;
class BoxStore;
class TypeRegistry;

// One open box: every live entry in memory, in key order, and the box file that receives each
// change as appended frames. Obtained from BoxStore::openBox.
//
// File work runs to completion inside each call, on the calling thread, so the operations on a
// box take effect in the order they are called: a write follows every earlier write, and a
// clear, a compaction or a close follows every earlier operation. The in-memory entries change
// when a write starts; a failed write puts them back.
class Box {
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
    // Where the next frame goes: the length of the valid part of the file.
    qint64 writeOffset() const { return _writeOffset; }

    // Stores one entry.
    QCoro::Task<> put(BoxKey key, BoxValue value);
    // Stores the entries in the given order as one append of one buffer. Later duplicates of a
    // key replace earlier ones. Nothing is changed when the write fails; the error is thrown.
    QCoro::Task<> putAll(QList<std::pair<BoxKey, BoxValue>> entries);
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
    struct Change {
        BoxKey key;
        std::optional<BoxValue> value;
    };

    Box(BoxStore *store, QString name, QString folder, std::shared_ptr<const TypeRegistry> registry);
    void _openNow();
    void _ensureOpen() const;
    void _writeNow(std::vector<Change> changes);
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
    bool _open = false;
};
