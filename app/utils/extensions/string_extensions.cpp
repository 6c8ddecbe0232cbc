/*
 * Text helpers that convert digits, change case and prepare content for display as HTML. Each
 * works on a copy and leaves its argument as it was.
 */
#include "utils/extensions/string_extensions.h"

#include <QRegularExpression>

namespace StringExtensions {

QString toArNum(const QString &text) {
    QString result = text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // Only ASCII digits are mapped, by their distance from 0: the digit 7 becomes U+0660 + 7 =
        // U+0667.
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
    // Everything after the first character is lowered, so hELLO wORLD becomes Hello world.
    return text.left(firstLength).toUpper() + text.mid(firstLength).toLower();
}

QString removeBob(const QString &text) {
    // Removes each number with this heading word, its full stop and the blanks after it, wherever
    // they occur.
    static const QRegularExpression bob(QStringLiteral(u"[0-9]+-БОБ\\.\\s*"));
    QString result = text;
    result.remove(bob);
    return result.trimmed();
}

QString replaceHtmlTags(const QString &text) {
    QString html = QStringLiteral("<html><body><div>") + text + QStringLiteral("</div></body></html>");
    // Plain paragraph tags must go before the Arabic tags are replaced, because the replacements
    // bring in paragraph tags of their own that have to stay.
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
    qsizetype i = 0;
    while (i < arContent.size()) {
        if (arContent[i] < u'0' || arContent[i] > u'9') {
            wrapped += arContent[i++];
            continue;
        }
        // A whole run of digits shares one span, so 125 is wrapped once and not three times.
        const qsizetype start = i;
        while (i < arContent.size() && arContent[i] >= u'0' && arContent[i] <= u'9')
            ++i;
        wrapped += QLatin1String("<span class=\"numbers\">");
        wrapped += QStringView(arContent).mid(start, i - start);
        wrapped += QLatin1String("</span>");
    }
    // Converted last, since the scan above looks for ASCII digits. The added span tags contain
    // none, so they pass through unchanged.
    return toArNum(wrapped);
}

} // namespace StringExtensions
