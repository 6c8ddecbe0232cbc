/*
 * Brings texts and queries to one comparable form, so that a plain substring search can match
 * them. Queries are converted to Cyrillic before folding, so an "э" that the conversion produces
 * still becomes "е". Single units come from a table filled through the same lower-casing that
 * foldText applies to whole strings. A query in mixed scripts is split at spaces, and each word
 * goes to either the Arabic or the Uzbek needle.
 */
#include "blocs/search/search_fold.h"

#include "utils/arabic_fold.h"
#include "utils/transliteration/transleyt.h"

#include <QChar>
#include <QStringList>

#include <array>

namespace {

constexpr char16_t kSmallE = u'е';
constexpr char16_t kSmallReversedE = u'э';

std::array<char16_t, 65536> makeTable() {
    std::array<char16_t, 65536> table{};
    for (char32_t c = 0; c < 65536; ++c) {
        // Half a surrogate pair has no lower case alone, so its entry keeps the initial 0.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString lower = QString(QChar(char16_t(c))).toLower();
        if (lower.size() != 1)
            continue;
        const char16_t unit = lower[0].unicode();
        // Tested after lower-casing, so "Э" and "э" both end as "е".
        table[c] = unit == kSmallReversedE ? kSmallE : unit;
    }
    // NUL folds to itself but 0 means "not alone"; no text of the index holds it anyway.
    return table;
}

const std::array<char16_t, 65536> &table() {
    // Filled on the first call; concurrent first callers wait until it is complete.
    static const std::array<char16_t, 65536> folded = makeTable();
    return folded;
}

} // namespace

char16_t SearchFold::foldUnit(char16_t unit) {
    return table()[unit];
}

QString SearchFold::foldText(QStringView text) {
    // Lower-casing comes first: the replacement below looks only for the small "э" and would miss
    // "Э".
    QString folded = text.toString().toLower();
    folded.replace(QChar(kSmallReversedE), QChar(kSmallE));
    return folded;
}

QString SearchFold::globalNeedle(const QString &query) {
    return foldText(Transleyt::toCyrilic(query.toLower()));
}

QString SearchFold::volumeNeedle(const QString &query) {
    return foldText(Transleyt::toCyrilic(query));
}

bool SearchFold::isArabicMark(char16_t unit) {
    return ArabicFold::isMark(unit);
}

bool SearchFold::hasArabicLetters(QStringView text) {
    return ArabicFold::hasLetters(text);
}

QString SearchFold::arabicFold(QStringView text) {
    return ArabicFold::fold(text);
}

namespace {
// One Arabic letter makes the whole word Arabic, while a word of marks alone counts as non-Arabic.
QStringList queryWords(const QString &query, bool arabic) {
    QStringList words;
    for (const QString &word : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (SearchFold::hasArabicLetters(word) == arabic)
            words.append(word);
    return words;
}
} // namespace

QString SearchFold::arabicNeedle(const QString &query) {
    if (!hasArabicLetters(query))
        return {};
    return arabicFold(queryWords(query, true).join(QLatin1Char(' ')));
}

QString SearchFold::nonArabicPart(const QString &query) {
    return queryWords(query, false).join(QLatin1Char(' '));
}
