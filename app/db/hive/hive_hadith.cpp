/*
 * Builds and compares the hadith records kept in the boxes. The constructor moves the texts into
 * HiveText fields, already decoded, while fromHadith copies a model's fields and adds the volume
 * id given by the caller.
 */
#include "db/hive/hive_hadith.h"

#include "data/models/hadith_model.h"

HiveHadith::HiveHadith(std::int64_t id_, std::int64_t idBaab_,
                       std::optional<std::int64_t> idKitaab_, QString hadisNr_, QString arContent_,
                       QString arContentHarakatsiz_, QString uzContent_, std::int64_t bookId_)
    : id(id_), idBaab(idBaab_), idKitaab(idKitaab_), hadisNr(std::move(hadisNr_)),
      arContent(std::move(arContent_)), arContentHarakatsiz(std::move(arContentHarakatsiz_)),
      uzContent(std::move(uzContent_)), bookId(bookId_) {}

HiveHadith HiveHadith::fromHadith(const HadithModel &hadith, std::int64_t bookId) {
    return HiveHadith(hadith.id, hadith.idBaab, hadith.idKitaab, hadith.hadisNr, hadith.arContent,
                      hadith.arContentHarakatsiz, hadith.uzContent, bookId);
}

// The three leading numbers are compared first, so a mismatch there decodes nothing; after that,
// comparing a text decodes it if it is still pending.
bool HiveHadith::operator==(const HiveHadith &other) const {
    return id == other.id && idBaab == other.idBaab && idKitaab == other.idKitaab &&
           hadisNr == other.hadisNr && arContent == other.arContent &&
           arContentHarakatsiz == other.arContentHarakatsiz && uzContent == other.uzContent &&
           bookId == other.bookId;
}
