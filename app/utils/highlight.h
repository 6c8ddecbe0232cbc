#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Underlining of the last search in a hadith's Uzbek text (the hadith view, the global search).
namespace Highlight {

// The element that wraps each occurrence; the occurrence itself follows, then "</u>".
inline constexpr QStringView kOpenTag =
    u"<u style='color: orange; font-weight: bold;text-decoration: underline;font-family: "
    u"MeQuran; text-decoration-thickness: 20px;'>";
inline constexpr QStringView kCloseTag = u"</u>";

// The element that wraps each occurrence of the query in the global search's result cards.
inline constexpr QStringView kSearchOpenTag = u"<span style=\"font-weight: bold; color: orange;\">";
inline constexpr QStringView kSearchCloseTag = u"</span>";

// The same look as kSearchOpenTag ... kSearchCloseTag (bold, orange) in markup that the rich-text
// reader takes without parsing a style rule for each mark. The result cards are laid out anew on
// every keystroke, and a one-letter query marks hundreds of letters in a card.
inline constexpr QStringView kSearchDrawOpenTag = u"<b><font color=\"orange\">";
inline constexpr QStringView kSearchDrawCloseTag = u"</font></b>";

// html with every occurrence of needle wrapped in open ... close. Occurrences are found left to
// right without overlap, letter case ignored and "э" read as "е" (as the searches read them),
// needle taken literally (no pattern
// characters). Only text between markup is searched: a tag ("<" up to the next ">"; a "<" with
// no ">" after it is ordinary text) and a character reference such as "&nbsp;" or "&#1081;" are
// never cut or wrapped, and no occurrence spans one. An empty needle changes nothing.
QString wrap(const QString &html, const QString &needle, QStringView open, QStringView close);

// The same for Arabic text: every occurrence of needle (Arabic letters without marks, as
// ArabicFold::fold gives them) in html, its vowel signs and the other marks and tatweel of the
// text left out when comparing (a needle with marks is folded first). An occurrence begins at a
// letter and takes the marks that follow its last letter, so the wrapped text draws whole.
QString wrapArabic(const QString &html, const QString &needle, QStringView open, QStringView close);

// wrap with kOpenTag and kCloseTag (the hadith view).
QString underline(const QString &html, const QString &needle);

// wrap with kSearchOpenTag and kSearchCloseTag (the global search).
QString emphasise(const QString &html, const QString &needle);
// wrapArabic with kSearchOpenTag and kSearchCloseTag (the global search's Arabic text).
QString emphasiseArabic(const QString &html, const QString &needle);

// The card's rule: when highlight is present and at least 2 characters long, underline its
// converted form, toShown(*highlight) (the interface-text function in the reading screens; the
// highlight as it is when toShown is empty); otherwise html unchanged.
QString highlightHtml(const QString &html, const std::optional<QString> &highlight,
                      const std::function<QString(const QString &)> &toShown = {});

} // namespace Highlight
