#pragma once

#include <QString>

// Helpers that prepare content text for display.
namespace StringExtensions {

// Every ASCII digit becomes the Arabic-Indic digit of the same value (U+0660..U+0669).
QString toArNum(const QString &text);
// The Arabic text as every card shows it (hadith cards, baab titles, bookmarks): each run of
// ASCII digits of the text wrapped in <span class="numbers">...</span> and turned into
// Arabic-Indic digits. The markup (tags, character references) is copied as it is.
QString arabicCardText(const QString &arContent);
// First character upper case, the rest lower case; an empty text stays empty.
QString toTitleCase(const QString &text);
// Removes every "N-БОБ." prefix with the white space after it, then trims both ends.
QString removeBob(const QString &text);
// Wraps the text in html/body/div, drops "p" tags and turns "arabic" and "arabicnum" elements
// into right-to-left paragraphs.
QString replaceHtmlTags(const QString &text);

} // namespace StringExtensions
