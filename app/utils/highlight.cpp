/*
 * Marks the occurrences of a search text in HTML. wrap and wrapArabic fold the needle once, then
 * wrapRuns splits the HTML with Markup::Scanner and sends only the text pieces to wrapRun or
 * wrapArabicRun. Those compare folded characters but copy the original ones, so the output keeps
 * its letter case and marks.
 */
#include "utils/highlight.h"

#include "utils/arabic_fold.h"
#include "utils/markup/markup.h"

#include <QChar>

namespace {

// Gives exactly one unit for each unit, so positions in folded and original text agree. ASCII
// capitals move by 32 ('A' 65 to 'a' 97); "Э" becomes "э" and then "е".
char16_t fold(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    const auto folded = char16_t(QChar::toCaseFolded(char32_t(c)));
    // The searches read "э" as "е"; what they found is marked the same way.
    return folded == u'э' ? u'е' : folded;
}

// Appends the run with every occurrence of needle (marks left out on both sides) wrapped.
void wrapArabicRun(QStringView run, const std::u16string &needle, QStringView open,
                   QStringView close, QString &out) {
    // needle must not be empty, or i would stop advancing at the first letter; wrapArabic returns
    // early in that case. copied marks the end of what out already holds.
    const auto length = qsizetype(needle.size());
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < run.size()) {
        if (ArabicFold::isMark(run[i].unicode())) {
            ++i;
            continue;
        }
        // j walks the text and k the needle; marks move j alone. For letters AB in A, mark, B,
        // mark, j ends at 3 and the loop after the match takes it to 4, so four units are wrapped
        // for a needle of two.
        qsizetype j = i;
        qsizetype k = 0;
        while (k < length && j < run.size()) {
            if (ArabicFold::isMark(run[j].unicode())) {
                ++j;
                continue;
            }
            if (fold(run[j].unicode()) != needle[size_t(k)])
                break;
            ++j;
            ++k;
        }
        if (k < length) {
            // Moves on by one unit only, as a match may begin inside the failed attempt: "aab" in
            // "aaab" fails at 0 and matches at 1.
            ++i;
            continue;
        }
        while (j < run.size() && ArabicFold::isMark(run[j].unicode()))
            ++j;
        out += run.mid(copied, i - copied);
        out += open;
        out += run.mid(i, j - i);
        out += close;
        i = j;
        copied = j;
    }
    out += run.mid(copied);
}

// Appends the run with every occurrence of folded (the case-folded needle) wrapped.
void wrapRun(QStringView run, const std::u16string &folded, QStringView open, QStringView close,
             QString &out) {
    const qsizetype length = qsizetype(folded.size());
    qsizetype copied = 0;
    qsizetype i = 0;
    // The bound keeps run[i + k] inside the run; a needle longer than the run skips the loop and
    // the run is copied whole. folded must not be empty here either.
    while (i + length <= run.size()) {
        qsizetype k = 0;
        while (k < length && fold(run[i + k].unicode()) == folded[size_t(k)])
            ++k;
        if (k < length) {
            ++i;
            continue;
        }
        out += run.mid(copied, i - copied);
        out += open;
        out += run.mid(i, length);
        out += close;
        // Skips the whole occurrence, so "aa" in "aaa" is wrapped once.
        i += length;
        copied = i;
    }
    out += run.mid(copied);
}

using RunWrapper = void (*)(QStringView, const std::u16string &, QStringView, QStringView,
                            QString &);

// html with every run of text between markup passed through wrapRun; markup copied.
QString wrapRuns(const QString &html, const std::u16string &folded, QStringView open,
                 QStringView close, RunWrapper wrapRun) {
    QString out;
    out.reserve(html.size() + 64);
    Markup::Scanner scanner(html);
    for (Markup::Piece piece; scanner.next(piece);) {
        // The parameter hides the function of the same name, so this calls whichever wrapper the
        // caller passed.
        if (piece.kind == Markup::Piece::Text)
            wrapRun(piece.text, folded, open, close, out);
        else
            out += piece.text;
    }
    return out;
}

} // namespace

QString Highlight::wrap(const QString &html, const QString &needle, QStringView open,
                        QStringView close) {
    if (needle.isEmpty() || html.isEmpty())
        return html;
    std::u16string folded;
    folded.reserve(size_t(needle.size()));
    for (QChar c : needle)
        folded.push_back(fold(c.unicode()));
    return wrapRuns(html, folded, open, close, wrapRun);
}

QString Highlight::wrapArabic(const QString &html, const QString &needle, QStringView open,
                              QStringView close) {
    std::u16string folded;
    folded.reserve(size_t(needle.size()));
    for (QChar c : needle)
        if (!ArabicFold::isMark(c.unicode()))
            folded.push_back(fold(c.unicode()));
    // Tested after folding, since a needle made only of marks ends up empty.
    if (folded.empty() || html.isEmpty())
        return html;
    return wrapRuns(html, folded, open, close, wrapArabicRun);
}

QString Highlight::underline(const QString &html, const QString &needle) {
    return wrap(html, needle, kOpenTag, kCloseTag);
}

QString Highlight::emphasise(const QString &html, const QString &needle) {
    return wrap(html, needle, kSearchOpenTag, kSearchCloseTag);
}

QString Highlight::emphasiseArabic(const QString &html, const QString &needle) {
    return wrapArabic(html, needle, kSearchOpenTag, kSearchCloseTag);
}

QString Highlight::highlightHtml(const QString &html, const std::optional<QString> &highlight,
                                 const std::function<QString(const QString &)> &toShown) {
    // The length is that of the highlight before conversion, in UTF-16 units. Should toShown
    // return an empty text, wrap gives html back unchanged.
    if (!highlight || highlight->size() < 2)
        return html;
    return underline(html, toShown ? toShown(*highlight) : *highlight);
}
