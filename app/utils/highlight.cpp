/*
 * Wraps occurrences of a search text in markup without disturbing the HTML around them. wrap and
 * wrapArabic fold the needle once and pass it to wrapRuns, which cuts the HTML at tags and
 * character references, copies those, and hands each run of text between them to a run wrapper.
 * The wrapper compares folded characters but copies the original ones, so the shown text keeps its
 * case and marks. The remaining functions only choose the markup or decide whether to mark at all.
 */
#include "utils/highlight.h"

#include "utils/arabic_fold.h"

#include <QChar>

namespace {

// Maps one UTF-16 unit to exactly one unit, so a position in the folded needle and a position in
// the text advance together. Needle and text must both pass through it, or equal letters would no
// longer compare equal.
char16_t fold(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    const auto folded = char16_t(QChar::toCaseFolded(char32_t(c)));
    // The searches read "э" as "е"; what they found is marked the same way.
    return folded == u'э' ? u'е' : folded;
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The length of the character reference that starts at text[at] ("&name;", "&#digits;" or
// "&#xhex;"), or 0 when none starts there.
qsizetype referenceLength(QStringView text, qsizetype at) {
    const qsizetype size = text.size();
    qsizetype i = at + 1;
    if (i < size && text[i] == u'#') {
        ++i;
        const bool hex = i < size && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype first = i;
        while (i < size && i - first < 8 && (hex ? isHexDigit(text[i]) : isAsciiDigit(text[i])))
            ++i;
        // "&#;" and "&#x;" have no digits and are not references.
        if (i == first)
            return 0;
    } else {
        const qsizetype first = i;
        if (i >= size || !isAsciiLetter(text[i]))
            return 0;
        while (i < size && i - first < 32 && (isAsciiLetter(text[i]) || isAsciiDigit(text[i])))
            ++i;
    }
    return (i < size && text[i] == u';') ? i + 1 - at : 0;
}

// Appends the run with every occurrence of needle (marks left out on both sides) wrapped.
void wrapArabicRun(QStringView run, const std::u16string &needle, QStringView open,
                   QStringView close, QString &out) {
    const auto length = qsizetype(needle.size());
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < run.size()) {
        // A match may not begin at a mark; it stays in the uncopied stretch and goes out with the
        // text around it.
        if (ArabicFold::isMark(run[i].unicode())) {
            ++i;
            continue;
        }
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
    const QStringView text(html);
    QString out;
    out.reserve(html.size() + 64);
    qsizetype runStart = 0;
    qsizetype i = 0;
    // Once a "<" has no ">" after it, no later one has either.
    bool closeAhead = true;
    // Splits the text into runs separated by tags and character references, which are copied.
    while (i < text.size()) {
        // Length of the markup starting at i, or 0 for ordinary text. In "a<b>c" the "<" at 1
        // gives 3: "a" goes to the wrapper, "<b>" is copied and the next run starts at 4.
        qsizetype atom = 0;
        if (text[i] == u'<' && closeAhead) {
            const qsizetype close = text.indexOf(u'>', i + 1);
            if (close >= 0)
                atom = close + 1 - i;
            else
                closeAhead = false;
        } else if (text[i] == u'&') {
            atom = referenceLength(text, i);
        }
        if (atom == 0) {
            ++i;
            continue;
        }
        wrapRun(text.mid(runStart, i - runStart), folded, open, close, out);
        out += text.mid(i, atom);
        i += atom;
        runStart = i;
    }
    // The text after the last markup, or the whole of html when it has none.
    wrapRun(text.mid(runStart), folded, open, close, out);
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
    // Tested after the marks are dropped, so a needle made only of marks also leaves html
    // unchanged.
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
    // The length is that of the highlight before conversion; should toShown return an empty text,
    // wrap leaves html as it is.
    if (!highlight || highlight->size() < 2)
        return html;
    return underline(html, toShown ? toShown(*highlight) : *highlight);
}
