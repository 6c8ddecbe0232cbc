#pragma once

#include <QString>
#include <QStringView>

// How the searches compare Uzbek text: in lower case, with "э" read as "е". The Latin-to-Cyrillic
// conversion writes "э" for every Latin "e" outside "ye", while the texts mostly have "е" (келди,
// дедилар), so without the second rule a query typed in Latin could never reach most words with an
// "e". Both sides of every comparison go through the same folding.
namespace SearchFold {

// The folded form of one UTF-16 unit, as far as it can be folded alone: its lower case, "э" as
// "е". Returns 0 for a unit whose lower case is not one unit of its own (a surrogate, U+0130);
// a text holding one is folded with foldText.
char16_t foldUnit(char16_t unit);

// text in lower case (QString::toLower), then every "э" as "е".
QString foldText(QStringView text);

// What the global search looks for in the folded Uzbek texts: the query in lower case, converted
// from Latin to Cyrillic script, then folded.
QString globalNeedle(const QString &query);

// What the in-volume search looks for in the folded Uzbek texts: the query converted to Cyrillic
// script, then folded.
QString volumeNeedle(const QString &query);

// The Arabic comparison, shared by the in-volume and the global search: the texts and the query
// are compared without their vowel signs and other Arabic combining marks (harakat, shadda,
// sukun, the dagger alif, Quranic annotation signs) and without tatweel, so a query matches a text
// with or without vowel signs, typed with or without them.
//
// Whether unit is such a mark (or tatweel): left out of both sides.
bool isArabicMark(char16_t unit);
// Whether text holds a letter of the Arabic script (marks alone do not count).
bool hasArabicLetters(QStringView text);
// text without its Arabic marks and tatweel; everything else unchanged.
QString arabicFold(QStringView text);
// What the global search looks for in the Arabic texts: the Arabic words of the query (those
// holding an Arabic letter), in order, joined by single spaces, without their marks. Empty when
// the query holds no Arabic letter.
QString arabicNeedle(const QString &query);
// The rest of the query (its words without an Arabic letter, in order, joined by single spaces):
// what a query holding Arabic letters looks for in the Uzbek texts, as the query does.
QString nonArabicPart(const QString &query);

} // namespace SearchFold
