#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class SqlRow;

// One kitaab (book) of a volume: a row of kalvora_kitaab.
struct KitaabModel {
    std::int64_t id = 0;
    std::optional<QString> uzTitlePlain;
    std::optional<QString> content;
    std::int64_t kitaabNumber = 0;

    // Throws RecordFormatError when the row does not fit.
    static KitaabModel fromMap(const SqlRow &row);
    bool operator==(const KitaabModel &) const = default;
};
