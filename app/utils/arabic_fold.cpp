/*
 * Strips Arabic marks from text for comparison, one 16-bit unit at a time; isMark is the single
 * rule that the other two functions share.
 */
#include "utils/arabic_fold.h"

#include <QChar>

bool ArabicFold::isMark(char16_t unit) {
    return (unit >= 0x0610 && unit <= 0x061A) || (unit >= 0x064B && unit <= 0x065F) ||
           unit == 0x0640 || unit == 0x0670 || (unit >= 0x06D6 && unit <= 0x06DC) ||
           (unit >= 0x06DF && unit <= 0x06E4) || unit == 0x06E7 || unit == 0x06E8 ||
           (unit >= 0x06EA && unit <= 0x06ED) || (unit >= 0x08D3 && unit <= 0x08FF) ||
           (unit >= 0xFE70 && unit <= 0xFE7F);
}

bool ArabicFold::hasLetters(QStringView text) {
    for (QChar c : text) {
        // The mark test is needed besides isLetter, since Unicode classes presentation forms such
        // as U+FE70 as letters.
        if (!isMark(c.unicode()) && c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    }
    return false;
}

QString ArabicFold::fold(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text)
        if (!isMark(c.unicode()))
            folded.append(c);
    // The result can be shorter, so positions in it do not map directly to the source.
    return folded;
}
