#pragma once

#include "utils/content_limits.h"

#include <QString>
#include <QStringView>

#include <functional>

// Book texts cut down to what the layout can take without holding up the interface.
namespace BoundedHtml {

// Shown after a text that was shortened, through the interface-text function.
inline constexpr QStringView kShortenedNotice =
    u"Matn juda uzun, bu yerda faqat uning boshi ko‘rsatilgan";

struct Bounded {
    QString html;
    bool shortened = false;
};

// html with no element nested deeper than ContentLimits::kMaxDepth (deeper tags are left out,
// with the closing tags that match them; their text stays) and at most maxLength characters of
// the source: a longer text ends before the first tag or character reference that would pass the
// length, or in a run of text (after a word when one ends shortly before), never inside a tag, a
// reference or a character's two halves, and then closes the elements it left open. Reading
// stops after 64 x maxLength characters of the source as well (markup left out for its depth).
// The elements are read as Markup reads them; void elements (br, img, hr, ...) and "<.../>" open
// nothing, comments and declarations ("<!...>", "<?...>") neither.
Bounded bound(QStringView html, qsizetype maxLength = ContentLimits::kMaxTextLength);

// The block that follows a shortened text: the notice in the interface script, in italics.
QString noticeHtml();

// bound(html).html, followed by noticeHtml() when it was shortened.
QString shown(QStringView html, qsizetype maxLength = ContentLimits::kMaxTextLength);
// The same with the bounded text passed through convert first (the notice is not).
QString shown(QStringView html, const std::function<QString(const QString &)> &convert);

} // namespace BoundedHtml
