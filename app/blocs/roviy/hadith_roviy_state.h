#pragma once

#include "db/hive/hive_hadith.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

// The states without fields carry nothing, so any two states of the same kind are equal.
struct HadithRoviyInitial {
    bool operator==(const HadithRoviyInitial &) const = default;
};
struct HadithRoviyLoading {
    bool operator==(const HadithRoviyLoading &) const = default;
};
// The hadiths of the first collection whose Uzbek text names the narrator, in the order of the
// collection's index (ascending hadith id). indexed is false when the first collection is not in
// the search index (its volume is not downloaded): then nothing could be looked through and the
// list is empty.
struct HadithRoviyLoaded {
    std::int64_t roviyId = 0;
    // The name as the narrator database holds it (empty for a narrator without a name, who is
    // then named in no hadith).
    QString name;
    bool indexed = false;
    QList<HiveHadith> hadiths;
    bool operator==(const HadithRoviyLoaded &) const = default;
};
struct HadithRoviyError {
    bool operator==(const HadithRoviyError &) const = default;
};

using HadithRoviyState =
    std::variant<HadithRoviyInitial, HadithRoviyLoading, HadithRoviyLoaded, HadithRoviyError>;
