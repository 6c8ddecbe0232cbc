#pragma once

#include "db/hive/box_key.h"
#include "db/hive/box_value.h"

#include <map>

// A live entry of a box and where its frame lies in the box file.
struct BoxEntry {
    BoxValue value;
    qint64 offset = 0;
    quint32 length = 0;
    // Which write made the entry (0: read from the file). A write whose file work fails puts
    // back only the entries that are still its own.
    quint64 write = 0;
};

// The live entries of a box in key order.
using BoxEntries = std::map<BoxKey, BoxEntry>;
