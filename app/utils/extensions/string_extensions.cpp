/*
 * Text conversions for display: digits, capitals, chapter prefixes and the markup of book texts.
 * Each function builds a new string and leaves its argument as it was. arabicCardText relies on
 * Markup::Scanner to tell text from markup, whereas replaceHtmlTags matches exact tag spellings.
 */
#include "utils/extensions/string_extensions.h"

#include "utils/markup/markup.h"

#include <QRegularExpression>

namespace StringExtensions {

QString toArNum(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // The Arabic-Indic digits run in order from U+0660, so the offset from '0' carries over:
        // '7' gives U+0667. Other characters stay.
        if (u >= u'0' && u <= u'9')
            c = QChar(char16_t(0x0660 + (u - u'0')));
    }
    return result;
}

QString toTitleCase(const QString &text) {
    if (text.isEmpty())
        return text;
    // The first character may be a surrogate pair; take whole code points.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength).toLower();
}

QString removeBob(const QString &text) {
    // The pattern is not anchored, so each match is removed wherever it stands: "12-БОБ. Matn"
    // gives "Matn". The full stop is required.
    static const QRegularExpression bob(QStringLiteral(u"[0-9]+-БОБ\\.\\s*"));
    QString result = text;
    result.remove(bob);
    return result.trimmed();
}

QString replaceHtmlTags(const QString &text) {
    QString html =
        QStringLiteral("<html><body><div>") + text + QStringLiteral("</div></body></html>");
    // The source's own paragraph tags go first; removed after the replacements below, they would
    // take the closing tags of the new right-to-left paragraphs with them.
    html.remove(QStringLiteral("<p>"));
    html.remove(QStringLiteral("</p>"));
    html.replace(QStringLiteral("<arabicnum>"), QStringLiteral("<p dir='rtl'><span>"));
    html.replace(QStringLiteral("</arabicnum>"), QStringLiteral("</span></p>"));
    html.replace(QStringLiteral("<arabic>"), QStringLiteral("<p dir='rtl'><span>"));
    html.replace(QStringLiteral("</arabic>"), QStringLiteral("</span></p>"));
    return html;
}

QString arabicCardText(const QString &arContent) {
    QString wrapped;
    wrapped.reserve(arContent.size() + 64);
    Markup::Scanner scanner(arContent);
    for (Markup::Piece piece; scanner.next(piece);) {
        if (piece.kind != Markup::Piece::Text) {
            wrapped += piece.text;
            continue;
        }
        const QStringView run = piece.text;
        qsizetype i = 0;
        // Each pass consumes one whole run, of digits or of other characters, so the loop always
        // advances. "ab12c" is copied as "ab", one span holding both converted digits, then "c".
        while (i < run.size()) {
            if (run[i] < u'0' || run[i] > u'9') {
                const qsizetype start = i;
                while (i < run.size() && (run[i] < u'0' || run[i] > u'9'))
                    ++i;
                wrapped += run.mid(start, i - start);
                continue;
            }
            const qsizetype start = i;
            while (i < run.size() && run[i] >= u'0' && run[i] <= u'9')
                ++i;
            // Only the digits of the text become Arabic-Indic: those of the markup (sizes,
            // addresses, character references) stay as they are.
            wrapped += QLatin1String("<span class=\"numbers\">");
            wrapped += toArNum(run.mid(start, i - start).toString());
            wrapped += QLatin1String("</span>");
        }
    }
    return wrapped;
}

} // namespace StringExtensions
