#pragma once

#include "db/hive/box_key.h"

#include <QString>

#include <optional>

// Base of the records that a box stores through a type adapter. A stored record knows the box
// and the key under which it is stored: the store sets both when it stores or reads the record
// and clears them when the entry is removed. They are not part of the stored form.
class HiveObject {
public:
    virtual ~HiveObject();

    // The name of the box that holds the record; empty when it is in no box.
    QString boxName() const { return _boxName; }
    std::optional<BoxKey> key() const { return _key; }
    bool isInBox() const { return _key.has_value(); }

protected:
    HiveObject() = default;
    HiveObject(const HiveObject &) = default;
    HiveObject &operator=(const HiveObject &) = default;

private:
    friend class Box;
    friend class BoxFill;
    void _attach(const QString &boxName, const BoxKey &key);
    void _detach();

    QString _boxName;
    std::optional<BoxKey> _key;
};
