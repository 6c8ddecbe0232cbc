#pragma once

#include "db/hive/hive_object.h"

#include <QString>

#include <cstdint>
#include <optional>

struct HadithModel;

// One hadith of the search index, stored under its id in the box of its collection. The
// numbers are the field numbers of the stored form.
class HiveHadith : public HiveObject {
public:
    std::int64_t id = 0;                     // 0
    std::int64_t idBaab = 0;                 // 1
    std::optional<std::int64_t> idKitaab;    // 2
    QString hadisNr;                         // 3
    QString arContent;                       // 4
    QString arContentHarakatsiz;             // 5
    QString uzContent;                       // 6
    // The volume id of the box: 236, 365 or 366.
    std::int64_t bookId = 0;                 // 7

    HiveHadith() = default;
    HiveHadith(std::int64_t id, std::int64_t idBaab, std::optional<std::int64_t> idKitaab,
               QString hadisNr, QString arContent, QString arContentHarakatsiz, QString uzContent,
               std::int64_t bookId);
    // The seven fields of a volume's hadith with the volume id of its box.
    static HiveHadith fromHadith(const HadithModel &hadith, std::int64_t bookId);

    // Compares the stored fields; the box and key are not part of a record's value.
    bool operator==(const HiveHadith &other) const;
};
