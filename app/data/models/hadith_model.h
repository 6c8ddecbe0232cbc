#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class SqlRow;

// One hadith of a volume: a row of kalvora_hadith.
struct HadithModel {
    std::int64_t id = 0;
    // 0 for a hadith that belongs to its kitaab directly.
    std::int64_t idBaab = 0;
    std::optional<std::int64_t> idKitaab;
    QString hadisNr;
    QString arContent;
    QString arContentHarakatsiz;
    QString uzContent;

    static HadithModel fromMap(const SqlRow &row);
    QString toString() const;
    bool operator==(const HadithModel &) const = default;
};
