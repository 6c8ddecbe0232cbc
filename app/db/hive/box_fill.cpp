/*
 * Prepares the content of an empty box in full before the box sees it. The constructor builds the
 * sorted map and the frame list side by side, marks each entry with one write number and attaches
 * the records to their box and key. From then on the fill is responsible for those attachments:
 * destruction, overwriting or a failed construction detaches whatever its map still holds.
 */
#include "db/hive/box_fill.h"

#include "db/hive/box.h"
#include "db/hive/hive_error.h"

BoxFill::BoxFill(const QString &boxName, QList<std::pair<BoxKey, BoxValue>> entries)
    : _boxName(boxName), _write(Box::_newWriteId()) {
    _frames.reserve(size_t(entries.size()));
    for (auto &[key, value] : entries) {
        // Keys usually come in ascending order: then each one goes in at the end at once.
        const size_t before = _entries.size();
        const auto placed =
            _entries.emplace_hint(_entries.end(), key, BoxEntry{value, 0, 0, _write});
        // An unchanged size means the key was already there. The destructor does not run for a
        // constructor that throws, so the records attached so far are detached here.
        if (_entries.size() == before) {
            _detachAll();
            throw HiveError(
                QStringLiteral("The key %1 occurs twice in one fill.").arg(boxKeyToString(key)));
        }
        if (const auto *record = std::get_if<BoxRecord>(&placed->second.value))
            (*record)->_attach(_boxName, placed->first);
        _frames.emplace_back(std::move(key), std::move(value));
    }
    entries.clear();
}

BoxFill::~BoxFill() {
    _detachAll();
}

BoxFill::BoxFill(BoxFill &&other) noexcept
    : _boxName(std::move(other._boxName)), _write(std::exchange(other._write, 0)),
      _entries(std::move(other._entries)), _frames(std::move(other._frames)) {
    // A moved-from map need not be empty; clearing it keeps the other fill's destructor from
    // detaching records that now belong here.
    other._entries.clear();
    other._frames.clear();
}

BoxFill &BoxFill::operator=(BoxFill &&other) noexcept {
    if (this != &other) {
        _detachAll();
        _boxName = std::move(other._boxName);
        _write = std::exchange(other._write, 0);
        _entries = std::move(other._entries);
        _frames = std::move(other._frames);
        other._entries.clear();
        other._frames.clear();
    }
    return *this;
}

void BoxFill::_detachAll() {
    for (auto &[key, entry] : _entries)
        if (const auto *record = std::get_if<BoxRecord>(&entry.value))
            (*record)->_detach();
}
