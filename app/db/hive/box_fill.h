#pragma once

#include "db/hive/box_entry.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The entries of a fill of an empty box, made ready before the box is touched, on any thread:
// the entries already stand in key order, their records already know their box and key, and the
// frames to write are listed in the given order. Handing a fill to its box (Box::fillIfEmpty)
// therefore costs the same whatever the number of entries, so a whole volume can be built on the
// thread that reads it and handed to the box on the interface thread without holding it up.
//
// Move-only: a fill is one write. A fill that is destroyed without being handed over takes its
// records out of the box they were meant for again.
class BoxFill {
public:
    BoxFill() = default;
    // The entries in the order of their frames. Throws HiveError when a key occurs twice (the
    // caller decides which value a repeated key keeps).
    BoxFill(const QString &boxName, QList<std::pair<BoxKey, BoxValue>> entries);
    ~BoxFill();
    BoxFill(BoxFill &&other) noexcept;
    BoxFill &operator=(BoxFill &&other) noexcept;
    BoxFill(const BoxFill &) = delete;
    BoxFill &operator=(const BoxFill &) = delete;

    // The name of the box the records were made to know.
    QString boxName() const { return _boxName; }
    qsizetype size() const { return qsizetype(_frames.size()); }
    bool isEmpty() const { return _frames.empty(); }

private:
    friend class Box;
    void _detachAll();

    QString _boxName;
    // Which write the fill is: every entry is marked with it.
    quint64 _write = 0;
    BoxEntries _entries;
    // The frames in file order (never a deletion).
    std::vector<std::pair<BoxKey, std::optional<BoxValue>>> _frames;
};
