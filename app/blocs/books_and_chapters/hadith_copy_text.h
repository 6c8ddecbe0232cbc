#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The plain text of one hadith as the reader copies it (the card's "Nusxa olish", Ctrl+C, and
// `dusarkalvora-cli hadith`): the Arabic text as the card shows it (Arabic-Indic digits), a blank
// line, the Uzbek text in the chosen script, a blank line, and the reference: collection,
// kitaab number and title, baab number (left out for a hadith of no baab) and hadith number.
// No markup and no character entities survive into it.
namespace HadithCopyText {

struct Source {
    HadithModel hadith;
    KitaabModel kitaab;
    // None for a hadith that belongs to its kitaab directly.
    std::optional<KalvoraBaabModel> baab;
    std::int64_t volumeId = 0;
    // The title for a volume that is not one of the three collections (may be empty).
    QString volumeTitle;
};

// The source of a hadith shown in baab of kitaab; a hadith of no baab (it belongs to its kitaab
// directly) names none.
Source sourceIn(const HadithModel &hadith, const KitaabModel &kitaab, const KalvoraBaabModel &baab,
                std::int64_t volumeId);

QString build(const Source &source, bool latin);
// The reference line alone.
QString reference(const Source &source, bool latin);

// Markup removed: tags dropped (line and paragraph ends become line breaks), character
// references decoded (an unknown one dropped), runs of blanks made one space, blank lines
// squeezed to one, the ends trimmed.
QString plainText(const QString &html);
// text in the chosen script, every character kept as text (a "<" in it is not a tag).
QString inScript(const QString &text, bool latin);
// The collection's title (in Latin) for the three collections' ids, none otherwise.
std::optional<QString> collectionTitle(std::int64_t volumeId);

} // namespace HadithCopyText

// Finding a hadith by the number a reader types.
namespace HadithNumber {

// The number typed: digits only after trimming (and not 0); none otherwise.
std::optional<std::int64_t> parse(const QString &typed);
// The number of a stored hadith: the digits its hadis_nr begins with after trimming; none when it
// does not begin with one.
std::optional<std::int64_t> of(const HadithModel &hadith);
// The position of the first hadith in hadiths with that number, or -1.
int indexOf(const QList<HadithModel> &hadiths, std::int64_t number);

} // namespace HadithNumber
