#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class SqlRow;

// One narrator: a row of the narrator database's `roviy` table. Equal when id, name and about
// are all equal.
struct Roviy {
    std::int64_t id = 0;
    std::optional<QString> name;
    std::optional<QString> about;

    // Throws RecordFormatError when id is missing, null or not an integer.
    static Roviy fromMap(const SqlRow &row);
    // "Roviy{id: 1, name: ..., about: ...}"; a missing text prints as "null".
    QString toString() const;
    bool operator==(const Roviy &) const = default;
};
