#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The two script conversions of Uzbek text. Both are pure and may run on any thread.
//
// toLatin: Cyrillic letters become Latin (see Transliterator); everything else is kept.
// toCyrilic: Latin letters become Cyrillic, outside markup only: tags and character references
// ("&nbsp;", "&#1081;") are copied as they are, read as Markup reads them. The result is the one
// that the ordered literal substitutions below give when applied one after the other to each
// stretch of text between them: the digraphs and h (sh, yu, ya, ch in three casings, then h, H),
// the o/g + apostrophe-like mark forms and q, the rows of the four tables in order (upper-case pair
// before lower-case pair), and the clean-up йо → ё, Йо/ЙО → Ё, йе → е, Йе/ЙЕ → Е, Ь/ь → ъ. So y is
// й unless it starts yu/ya/ye/yo, every lone e is э, ts is тс, YE is ЙЭ, and c, w and U+02BC stay
// as they are. The two conversions are not inverses of each other.
class Transleyt {
public:
    static QString toLatin(const QString &text);
    static QString toCyrilic(const QString &text);

    // Latin → Cyrillic substitutions by row; row i maps lat_up[i] to rus_up[i] and lat_low[i]
    // to rus_low[i].
    static const std::array<QStringView, 33> lat_up;
    static const std::array<QStringView, 33> rus_up;
    static const std::array<QStringView, 33> lat_low;
    static const std::array<QStringView, 33> rus_low;

private:
    // Converts the text from `position` up to the next "<", "&" or `end` and leaves `position`
    // there; writes at `out` and returns the new output end. `outBegin` is where the whole
    // output starts: a letter may join the й or Й written just before it.
    static char16_t *_transliterateText(const char16_t *&position, const char16_t *end,
                                        char16_t *out, const char16_t *outBegin);
};
