#pragma once

#include <QtGlobal>

// How much of a text from a volume (a hadith, an introduction, a baab's preface, a title) the
// reading screens hand to Qt's layout, which runs on the interface thread: Qt takes time that
// grows with the square of the nesting of elements, and its layout of a long text cannot be
// interrupted. bench_content_limits measures what the worst text within these bounds costs.
namespace ContentLimits {

// Elements open inside each other at once. Deeper tags are dropped, the text inside them kept.
inline constexpr int kMaxDepth = 48;

// Characters of one text, markup included. A longer text is shown up to there, followed by a
// notice that it was shortened (BoundedHtml::kShortenedNotice).
inline constexpr qsizetype kMaxTextLength = 60'000;

} // namespace ContentLimits
