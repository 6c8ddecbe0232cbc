/*
 * Builds the text that is copied for a hadith and finds hadiths by number. plainText turns stored
 * HTML into clean lines, inScript converts those to Latin or Cyrillic, and reference and build put
 * the pieces together from a Source filled by sourceIn. Markup has to be removed before the script
 * conversion, which would read angle brackets as tags. The number helpers work apart from this:
 * parse checks what a user typed, and indexOf compares such a number with the leading digits of
 * the stored ones.
 */
#include "blocs/books_and_chapters/hadith_copy_text.h"

#include "data/models/collections.h"
#include "utils/extensions/string_extensions.h"
#include "utils/transliteration/transleyt.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Placeholders that carry "<" and ">" through the script conversion, which reads them as tags.
constexpr QChar kLessStandIn(0xE000);
constexpr QChar kGreaterStandIn(0xE001);

// Keys are in lower case because decodeEntity lowers the name before the lookup. A non-breaking
// space becomes a plain blank and a soft hyphen disappears.
const QHash<QString, QString> &namedEntities() {
    static const QHash<QString, QString> entities{
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("shy"), QString()},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("laquo"), QString(QChar(0x00AB))},
        {QStringLiteral("raquo"), QString(QChar(0x00BB))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))},
        {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))},
        {QStringLiteral("bdquo"), QString(QChar(0x201E))},
        {QStringLiteral("zwnj"), QString(QChar(0x200C))},
        {QStringLiteral("zwj"), QString(QChar(0x200D))},
        {QStringLiteral("lrm"), QString(QChar(0x200E))},
        {QStringLiteral("rlm"), QString(QChar(0x200F))},
    };
    return entities;
}

// Takes the part between "&" and ";". "#x2013" is read from its third character in base 16 and
// "#8211" from its second in base 10; both give the same dash.
QString decodeEntity(const QString &name) {
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, values beyond the Unicode range and surrogate halves are not characters; they give
        // an empty string.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {};
        const char32_t character = code;
        return QString::fromUcs4(&character, 1);
    }
    // An unknown name gives an empty string too, so plainText drops the whole entity.
    return namedEntities().value(name.toLower());
}

// Tags that end a line of text.
bool breaksLine(const QString &tag) {
    // Captures the full run of letters and digits, for opening and closing tags alike: "</P>"
    // gives "p", while "<pre>" gives "pre" and is not taken for "p".
    static const QRegularExpression name(QStringLiteral("^</?\\s*([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = name.match(tag);
    if (!match.hasMatch())
        return false;
    static const QStringList lineTags{"p",  "div", "li", "tr",         "h1", "h2", "h3",
                                      "h4", "h5",  "h6", "blockquote", "ul", "ol", "table"};
    return lineTags.contains(match.captured(1).toLower());
}

bool isLineBreak(const QString &tag) {
    // The word boundary accepts "<br/>" and "<BR >" but not a longer name that starts with br.
    static const QRegularExpression br(QStringLiteral("^<\\s*br\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return br.match(tag).hasMatch();
}

QString number(const QVariant &value) {
    return value.toString().trimmed();
}

} // namespace

namespace HadithCopyText {

// Works in two passes: the first resolves tags and entities, the second tidies the lines.
// "<p>A&nbsp; b</p><p>c</p>" first becomes "A", two blanks, "b", a line end, "c" and a line end,
// because the second <p> finds the line already ended; the result is "A b" and "c" on two lines.
QString plainText(const QString &html) {
    QString text;
    text.reserve(html.size());
    for (qsizetype i = 0; i < html.size();) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype close = html.indexOf(u'>', i + 1);
            if (close < 0) { // not a tag: ordinary text
                text += c;
                ++i;
                continue;
            }
            const QString tag = html.mid(i, close - i + 1);
            // Each <br> is a line end; a block's edges end the line only once.
            if (isLineBreak(tag) || (breaksLine(tag) && !text.isEmpty() && !text.endsWith(u'\n')))
                text += u'\n';
            i = close + 1;
            continue;
        }
        if (c == u'&') {
            const qsizetype semicolon = html.indexOf(u';', i + 1);
            // An ampersand that does not start a well-formed entity stays as text: in "A & B; c"
            // the piece "& B;" does not match.
            static const QRegularExpression entity(
                QStringLiteral("^&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
            const QRegularExpressionMatch match =
                semicolon > 0 ? entity.match(QStringView(html).mid(i, semicolon - i + 1))
                              : QRegularExpressionMatch();
            if (match.hasMatch()) {
                // The decoded text is not scanned again, so "&lt;b&gt;" comes out as the visible
                // text "<b>" and is not removed as a tag.
                text += decodeEntity(match.captured(1));
                i = semicolon + 1;
                continue;
            }
        }
        text += c;
        ++i;
    }
    // Blanks made one space within lines; lines trimmed; blank lines squeezed.
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\f\\v\\x{00A0}]+"));
    QStringList lines;
    // Starting as true drops blank lines at the top. In the middle a run of them leaves one:
    // "a<br><br><br>b" gives "a", an empty line and "b".
    bool lastBlank = true;
    for (QString line : text.split(u'\n')) {
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        if (line.isEmpty()) {
            if (!lastBlank)
                lines.append(QString());
            lastBlank = true;
            continue;
        }
        lines.append(line);
        lastBlank = false;
    }
    // The loop above can leave an empty line at the end, when blank lines follow the last text.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

QString inScript(const QString &text, bool latin) {
    if (latin)
        return Transleyt::toLatin(text);
    QString guarded = text;
    guarded.replace(u'<', kLessStandIn).replace(u'>', kGreaterStandIn);
    QString converted = Transleyt::toCyrilic(guarded);
    return converted.replace(kLessStandIn, u'<').replace(kGreaterStandIn, u'>');
}

std::optional<QString> collectionTitle(std::int64_t volumeId) {
    if (const Collection *collection = collectionById(volumeId))
        return collection->title();
    return std::nullopt;
}

Source sourceIn(const HadithModel &hadith, const KitaabModel &kitaab, const KalvoraBaabModel &baab,
                std::int64_t volumeId) {
    Source source;
    source.hadith = hadith;
    source.kitaab = kitaab;
    // An idBaab of 0 means the hadith has none: baab stays unset and reference() leaves its part
    // out.
    if (hadith.idBaab != 0)
        source.baab = baab;
    source.volumeId = volumeId;
    return source;
}

// Joins the known parts with commas. For kitaab 2 titled X, baab 3 and hadith 15 the text before
// script conversion is "2-kitob (X), 3-bob, 15-hadis", after the collection's title, or else the
// volume's, if there is one. The kitaab part is added without a condition, so the result is not
// empty.
QString reference(const Source &source, bool latin) {
    QStringList parts;
    if (const std::optional<QString> collection = collectionTitle(source.volumeId))
        parts << inScript(*collection, latin);
    else if (!plainText(source.volumeTitle).isEmpty())
        parts << inScript(plainText(source.volumeTitle), latin);
    QString kitaab =
        inScript(QString::number(source.kitaab.kitaabNumber) + QStringLiteral("-kitob"), latin);
    const QString kitaabTitle = plainText(source.kitaab.uzTitlePlain.value_or(QString()));
    if (!kitaabTitle.isEmpty())
        kitaab += QStringLiteral(" (") + inScript(kitaabTitle, latin) + QLatin1Char(')');
    parts << kitaab;
    // Only the suffix goes through the script conversion; the stored number is kept as it is.
    if (source.baab && !number(source.baab->baabNumber).isEmpty())
        parts << number(source.baab->baabNumber) + inScript(QStringLiteral("-bob"), latin);
    if (const QString nr = plainText(source.hadith.hadisNr); !nr.isEmpty())
        parts << nr + inScript(QStringLiteral("-hadis"), latin);
    return parts.join(QStringLiteral(", "));
}

// Puts the Arabic text, the Uzbek text and the reference in blocks with a blank line between them.
// An empty text adds no block and so leaves no gap; the Arabic is not passed through inScript.
QString build(const Source &source, bool latin) {
    QStringList blocks;
    const QString arabic = StringExtensions::toArNum(plainText(source.hadith.arContent));
    if (!arabic.isEmpty())
        blocks << arabic;
    const QString uzbek = inScript(plainText(source.hadith.uzContent), latin);
    if (!uzbek.isEmpty())
        blocks << uzbek;
    blocks << reference(source, latin);
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace HadithCopyText

namespace HadithNumber {

// Accepts ASCII digits only, after trimming: "007" gives 7, while "12a", "-3" and "0" give
// nothing. Twelve digits fit into 64 bits, so the conversion cannot overflow.
std::optional<std::int64_t> parse(const QString &typed) {
    const QString digits = typed.trimmed();
    if (digits.isEmpty() || digits.size() > 12)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const std::int64_t value = digits.toLongLong();
    return value > 0 ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Reads the leading digits, at most twelve: "15a" gives 15 and "a15" nothing. Unlike parse, it can
// return 0.
std::optional<std::int64_t> of(const HadithModel &hadith) {
    const QString nr = hadith.hadisNr.trimmed();
    qsizetype end = 0;
    while (end < nr.size() && end < 12 && nr[end] >= u'0' && nr[end] <= u'9')
        ++end;
    if (end == 0)
        return std::nullopt;
    return nr.left(end).toLongLong();
}

// Returns the first match, so with "15" and "15a" in the list the earlier one is found for 15. A
// hadith without leading digits equals no number and is passed over; -1 means no match.
int indexOf(const QList<HadithModel> &hadiths, std::int64_t number) {
    for (int i = 0; i < hadiths.size(); ++i)
        if (of(hadiths[i]) == number)
            return i;
    return -1;
}

} // namespace HadithNumber
