#pragma once

#include "db/hive/hive_object.h"
#include "db/hive/hive_text.h"

#include <QString>

#include <cstdint>
#include <optional>

struct HadithModel;

// One hadith of the search index, stored under its id in the box of its collection. The
// numbers are the field numbers of the stored form. Texts read from a box are decoded on first
// use (HiveText).
class HiveHadith : public HiveObject {
public:
    std::int64_t id = 0;                  // 0
    std::int64_t idBaab = 0;              // 1
    std::optional<std::int64_t> idKitaab; // 2
    HiveText hadisNr;                     // 3
    HiveText arContent;                   // 4
    HiveText arContentHarakatsiz;         // 5
    HiveText uzContent;                   // 6
    // The volume id of the box's collection.
    std::int64_t bookId = 0; // 7

    HiveHadith() = default;
    HiveHadith(std::int64_t id, std::int64_t idBaab, std::optional<std::int64_t> idKitaab,
               QString hadisNr, QString arContent, QString arContentHarakatsiz, QString uzContent,
               std::int64_t bookId);
    // The seven fields of a volume's hadith with the volume id of its box.
    static HiveHadith fromHadith(const HadithModel &hadith, std::int64_t bookId);

    // Compares the stored fields; the box and key are not part of a record's value.
    bool operator==(const HiveHadith &other) const;
};
