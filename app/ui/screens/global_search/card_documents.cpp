/*
 * Builds the text documents of the result cards, with search matches drawn bold and orange. Marked
 * text first gets its tags from Highlight::wrap; if HTML would leave the text unchanged, the tags
 * are turned into format ranges over plain text, otherwise the tagged string goes to the HTML
 * reader. Both ways start from the same empty document, so font and margin agree. The width is
 * left for the caller to set.
 */
#include "ui/screens/global_search/card_documents.h"

#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "utils/highlight.h"
#include "utils/scale/screen_util.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

namespace {

std::unique_ptr<QTextDocument> emptyCardDocument() {
    auto document = std::make_unique<ContentDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(fonts::interfaceFont(du::sp(16)));
    return document;
}

// Whether HTML reads text as written: no markup or character reference, no control character,
// and no whitespace it folds (a leading space, a run of spaces, any other kind of space).
bool readsAsWritten(QStringView text) {
    if (text.startsWith(u' '))
        return false;
    char16_t before = 0;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // Refusing everything below 0x20 also keeps out line breaks, which plain text would turn
        // into further blocks.
        if (unit == u'<' || unit == u'>' || unit == u'&' || unit < 0x20)
            return false;
        // A space is refused only after another space, and any other kind of space at once: "a b"
        // passes, "a  b" fails at its second space.
        if (unit == u' ' ? before == u' ' : c.isSpace())
            return false;
        before = unit;
    }
    return true;
}

} // namespace

std::unique_ptr<QTextDocument> uzbekCardDocument(const QString &html) {
    auto document = emptyCardDocument();
    document->setHtml(html);
    return document;
}

std::unique_ptr<QTextDocument> markedUzbekCardDocument(const QString &shown,
                                                       const QString &highlight) {
    const QStringView open = Highlight::kSearchDrawOpenTag;
    const QStringView close = Highlight::kSearchDrawCloseTag;
    const QString marked = Highlight::wrap(shown, highlight, open, close);
    // The test is made on the text before wrapping, since the marks' own tags would always fail
    // it.
    if (!readsAsWritten(shown))
        return uzbekCardDocument(marked);
    // The text between the marks' elements, and where each occurrence stands in it.
    QString plain;
    plain.reserve(shown.size());
    QList<QTextLayout::FormatRange> ranges;
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(u"orange"));
    const QStringView text = marked;
    qsizetype i = 0;
    // Each turn copies the text before a mark, then the marked text, and skips both tags. If wrap
    // marks both "ab" in "abcab", plain ends as "abcab" with the ranges (0, 2) and (3, 2).
    while (i < text.size()) {
        const qsizetype at = text.indexOf(open, i);
        if (at < 0) {
            plain += text.mid(i);
            break;
        }
        plain += text.mid(i, at - i);
        const qsizetype from = at + open.size();
        const qsizetype to = text.indexOf(close, from);
        // An opening tag without its closing one cannot be turned into a range, so the whole text
        // goes to the HTML reader instead.
        if (to < 0)
            return uzbekCardDocument(marked);
        // Positions are counted in plain, where the tags are absent, because the ranges apply to
        // that text.
        const qsizetype start = plain.size();
        plain += text.mid(from, to - from);
        ranges.append({int(start), int(plain.size() - start), format});
        i = to + close.size();
    }
    auto document = emptyCardDocument();
    document->setPlainText(plain);
    // One block holds the whole text, so its layout can take all the ranges. They are set after
    // setPlainText, which replaces the document's content.
    document->begin().layout()->setFormats(ranges);
    return document;
}
