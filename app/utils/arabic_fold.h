#pragma once

#include <QString>
#include <QStringView>

// How Arabic text is compared when it is searched and when a match is marked: without its vowel
// signs and the other Arabic combining marks (harakat, tanwin, shadda, sukun, the dagger alif,
// Quranic annotation signs and their presentation forms) and without tatweel, so that a text
// with or without vowel signs matches a query typed with or without them.
namespace ArabicFold {

// Whether unit is such a mark (or tatweel): left out of both sides of a comparison.
bool isMark(char16_t unit);
// Whether text holds a letter of the Arabic script (marks alone do not count).
bool hasLetters(QStringView text);
// text without its Arabic marks and tatweel; everything else unchanged.
QString fold(QStringView text);

} // namespace ArabicFold
