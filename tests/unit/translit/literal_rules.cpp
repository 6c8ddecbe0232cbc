/*
 * Converts Uzbek text between Cyrillic and Latin letters, in both directions. Toward Latin, each
 * character is decided by its direct neighbours in the input, with a letter table as the fallback,
 * and a last pass over the output settles the case of "Ye". Toward Cyrillic, the text is cut first
 * at tags and then at character references, and each piece left over runs through one ordered
 * substitution list built from the row tables. The order of the branches and of the list entries
 * is part of the rules, since an earlier match takes letters away from a later one.
 */
#include "unit/translit/literal_rules.h"

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace LiteralRules {

namespace {

// The range runs from А to я, and Ё and ё lie outside it. They therefore count as no letter for
// their neighbours: "ёц" gives "yos", because ц finds no letter before it.
bool isCyrillicLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x0410 && u <= 0x044F)
        return true;
    return u == u'Ҳ' || u == u'ҳ' || u == u'Ғ' || u == u'ғ' || u == u'Ў' || u == u'ў' ||
           u == u'Қ' || u == u'қ';
}

bool isUpperCyrillicLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x0410 && u <= 0x042F)
        return true;
    return u == u'Ҳ' || u == u'Ғ' || u == u'Ў' || u == u'Қ';
}

// у, ў, э and ы are not in the list, so ц after one of them is written "s". ё is in it, but
// toLatin asks isCyrillicLetter first, which rejects ё.
bool isVowel(QChar c) {
    return QStringLiteral("аАеЕёЁиИяЯюЮоО").contains(c);
}

bool isUpperLatin(QChar c) {
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

} // namespace

// ь and Ь are mapped to an empty string instead of being left out: toLatin copies a character it
// does not find here, so without an entry ь would reach the Latin text.
const QHash<QChar, QString> &latinMap() {
    static const QHash<QChar, QString> map = [] {
        // The two lists are paired by position, small letter before capital, so a new entry needs
        // its partner at the same index. The assertion below notices a difference in length, not a
        // swapped pair.
        const QString cyrillic = QStringLiteral("аАбБвВгГдДеЕёЁжЖзЗиИйЙкКлЛмМнНоОпПрРсСтТуУфФхХ"
                                                "цЦчЧшШщЩъЪьЬыЫэЭюЮяЯўЎқҚғҒҳҲ");
        const QStringList latin = {"a",
                                   "A",
                                   "b",
                                   "B",
                                   "v",
                                   "V",
                                   "g",
                                   "G",
                                   "d",
                                   "D",
                                   "ye",
                                   "Ye",
                                   "yo",
                                   "Yo",
                                   "j",
                                   "J",
                                   "z",
                                   "Z",
                                   "i",
                                   "I",
                                   "y",
                                   "Y",
                                   "k",
                                   "K",
                                   "l",
                                   "L",
                                   "m",
                                   "M",
                                   "n",
                                   "N",
                                   "o",
                                   "O",
                                   "p",
                                   "P",
                                   "r",
                                   "R",
                                   "s",
                                   "S",
                                   "t",
                                   "T",
                                   "u",
                                   "U",
                                   "f",
                                   "F",
                                   "x",
                                   "X",
                                   "ts",
                                   "Ts",
                                   "ch",
                                   "Ch",
                                   "sh",
                                   "Sh",
                                   "sh",
                                   "Sh",
                                   QString(QChar(0x02BC)),
                                   QString(QChar(0x02BC)),
                                   "",
                                   "",
                                   "i",
                                   "I",
                                   "e",
                                   "E",
                                   "yu",
                                   "Yu",
                                   "ya",
                                   "Ya",
                                   QString("o") + QChar(0x02BB),
                                   QString("O") + QChar(0x02BB),
                                   "q",
                                   "Q",
                                   QString("g") + QChar(0x02BB),
                                   QString("G") + QChar(0x02BB),
                                   "h",
                                   "H"};
        Q_ASSERT(cyrillic.size() == latin.size());
        QHash<QChar, QString> result;
        for (qsizetype i = 0; i < cyrillic.size(); ++i)
            result.insert(cyrillic.at(i), latin.at(i));
        return result;
    }();
    return map;
}

// Row i belongs to row i of rusUp, and substitutions() joins all four row tables by one index, so
// a row has to be added, removed or moved in each of them.
const QStringList &latUp() {
    static const QStringList list = {"A",  "B", "V", "G", "D",  "Ye", "Yo", "J",  "Z",
                                     "I",  "Y", "K", "L", "M",  "N",  "O",  "P",  "R",
                                     "S",  "T", "U", "F", "X",  "Ts", "Ch", "Sh", "Shch",
                                     "\"", "Y", "'", "E", "Yu", "Ya"};
    return list;
}

const QStringList &rusUp() {
    static const QStringList list =
        QString("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩ\"ЫЬЭЮЯ").split(QString(), Qt::SkipEmptyParts);
    return list;
}

const QStringList &latLow() {
    static const QStringList list = {"a",  "b", "v", "g", "d",  "ye", "yo", "j",  "z",
                                     "i",  "y", "k", "l", "m",  "n",  "o",  "p",  "r",
                                     "s",  "t", "u", "f", "x",  "ts", "ch", "sh", "shch",
                                     "\"", "y", "'", "e", "yu", "ya"};
    return list;
}

const QStringList &rusLow() {
    static const QStringList list =
        QString("абвгдеёжзийклмнопрстуфхцчшщ\"ыьэюя").split(QString(), Qt::SkipEmptyParts);
    return list;
}

QString toLatin(const QString &text) {
    const QHash<QChar, QString> &map = latinMap();
    const qsizetype n = text.size();
    QString out;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const bool hasPrev = i > 0;
        const bool hasNext = i + 1 < n;
        // A missing neighbour is a null QChar, which equals none of the letters compared below.
        // That is why the ҳ rule can test next without asking hasNext.
        const QChar prev = hasPrev ? text.at(i - 1) : QChar();
        const QChar next = hasNext ? text.at(i + 1) : QChar();

        // 1. Е/е after or before a letter.
        if (hasPrev) {
            // After a letter the "y" sound is not written: "келди" gives "keldi", and in "меР" the
            // capital that follows makes it "mER". A first е skips this block and gets "ye" from
            // the table.
            if (c == u'е' && isCyrillicLetter(prev)) {
                out += (hasNext && isUpperCyrillicLetter(next)) ? "E" : "e";
                continue;
            }
            if (c == u'Е' && isCyrillicLetter(prev)) {
                out += "E";
                continue;
            }
            // Reached only when the character before is no letter: "1Ер" gives "1Yer" and " ЕР"
            // gives " YER".
            if (c == u'Е' && hasNext && isCyrillicLetter(next)) {
                out += isUpperCyrillicLetter(next) ? "YE" : "Ye";
                continue;
            }
        }
        // 2–3. ц/Ц is s/S unless a vowel letter comes before it.
        if (c == u'ц' || c == u'Ц') {
            if (!hasPrev || !isCyrillicLetter(prev) || !isVowel(prev)) {
                out += c == u'ц' ? "s" : "S";
                continue;
            }
        }
        // 4. с/С before ҳ/Ҳ.
        if (c == u'с' && (next == u'ҳ' || next == u'Ҳ')) {
            // The mark keeps s and h apart, since "sh" is the spelling of ш: "Исҳоқ" gives "Is",
            // the mark, then "hoq".
            out += QString("s") + QChar(0x02BC);
            continue;
        }
        if (c == u'С' && (next == u'ҳ' || next == u'Ҳ')) {
            out += QString("S") + QChar(0x02BC);
            continue;
        }
        // 5. Capital digraph letters beside capitals.
        static const std::vector<std::pair<char16_t, const char *>> capitals = {
            {u'Ш', "SH"}, {u'Я', "YA"}, {u'Ч', "CH"}, {u'Ю', "YU"}, {u'Ё', "YO"}};
        bool done = false;
        for (const auto &[letter, latin] : capitals) {
            if (c != letter)
                continue;
            // A capital on either side is enough: in "АЧа" the А on the left gives "CH" although a
            // small letter follows. With no capital beside it the letter takes the table's form,
            // "Ch".
            if (hasNext && isUpperCyrillicLetter(next)) {
                out += latin;
                done = true;
                break;
            }
            if (hasPrev && isUpperCyrillicLetter(prev)) {
                out += latin;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // 6. The hard sign after ғ or ў.
        if (hasPrev && (c == u'ъ' || c == u'Ъ') &&
            (prev == u'ғ' || prev == u'Ғ' || prev == u'ў' || prev == u'Ў'))
            continue;
        // 7. The table, or the character itself.
        const auto found = map.constFind(c);
        if (found != map.constEnd())
            out += *found;
        else
            out += c;
    }

    // The table writes "Ye" without looking at what follows, so its case is settled here on the
    // finished text. "ЕР" is "YeR" at this point and becomes "YER", and a "Ye" at the very end
    // becomes "YE". Latin that was in the input is treated alike.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) != u'e' || i == 0 || out.at(i - 1) != u'Y')
            continue;
        if (i + 1 == out.size() || isUpperLatin(out.at(i + 1)))
            out[i] = u'E';
    }
    return out;
}

namespace {

// The whole ordered list of substitutions.
const std::vector<std::pair<QString, QString>> &substitutions() {
    static const std::vector<std::pair<QString, QString>> list = [] {
        std::vector<std::pair<QString, QString>> result;
        // Digraphs go ahead of the single-letter rows, which would otherwise turn "sh" into "сh".
        // The plain "h" closes the group so that it cannot take the h out of "sh" or "ch".
        const QStringList group1 = {"sh", "ш", "yu", "ю", "ya", "я", "ch", "ч", "Sh", "Ш",
                                    "Yu", "Ю", "Ya", "Я", "Ch", "Ч", "SH", "Ш", "YU", "Ю",
                                    "YA", "Я", "CH", "Ч", "h",  "ҳ", "H",  "Ҳ"};
        for (qsizetype k = 0; k < group1.size(); k += 2)
            result.emplace_back(group1.at(k), group1.at(k + 1));

        const QChar apostrophe(0x0027), prime(0x02B9), leftQuote(0x2018), turnedComma(0x02BB),
            grave(0x0060);
        // These pairs must run before the rows for o and "yo". In "yo'l" the o and its mark become
        // ў first, so "yo" no longer matches and the result is "йўл".
        for (QChar mark : {apostrophe, prime, leftQuote, turnedComma, grave}) {
            result.emplace_back(QString("o") + mark, QString("ў"));
            result.emplace_back(QString("O") + mark, QString("Ў"));
        }
        for (QChar mark : {apostrophe, leftQuote, grave, turnedComma}) {
            result.emplace_back(QString("g") + mark, QString("ғ"));
            result.emplace_back(QString("G") + mark, QString("Ғ"));
        }
        result.emplace_back("q", "қ");
        result.emplace_back("Q", "Қ");

        // "Ye" and "Yo" stand above the rows for Y, E and O that would break them up. "Ts" stands
        // below T and S, so "tsirk" becomes "тсирк".
        for (qsizetype row = 0; row < latUp().size(); ++row) {
            result.emplace_back(latUp().at(row), rusUp().at(row));
            result.emplace_back(latLow().at(row), rusLow().at(row));
        }

        // Joins й with a following о or е, whether it came from Latin or was Cyrillic already, so
        // "YO" reaches "Ё" by way of "ЙО". A later pass sees the result of an earlier one: "Ййе"
        // becomes "Йе" and then "Е", while "ййе" stops at "йе".
        const QStringList group3 = {"йо", "ё", "Йо", "Ё", "ЙО", "Ё", "йе", "е",
                                    "Йе", "Е", "ЙЕ", "Е", "Ь",  "ъ", "ь",  "ъ"};
        for (qsizetype k = 0; k < group3.size(); k += 2)
            result.emplace_back(group3.at(k), group3.at(k + 1));
        return result;
    }();
    return list;
}

QString transliterateText(QString run) {
    for (const auto &[pattern, replacement] : substitutions())
        run.replace(pattern, replacement);
    return run;
}

// A stretch between tags: its character references are copied, the text between them converted.
QString transliterateBetweenReferences(const QString &run) {
    // A reference needs its semicolon and a name or digits, so "&sh" and "&#;" are handled as
    // text.
    static const QRegularExpression reference(
        QStringLiteral("&(?:#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8}|[A-Za-z][A-Za-z0-9]{0,31});"));
    QString out;
    qsizetype position = 0;
    for (auto it = reference.globalMatch(run); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Each piece is converted by itself, so no pattern matches across a reference: "y&nbsp;o"
        // gives "й&nbsp;о" and not "ё".
        out += transliterateText(run.mid(position, match.capturedStart() - position));
        out += match.captured();
        position = match.capturedEnd();
    }
    out += transliterateText(run.mid(position));
    return out;
}

} // namespace

QString toCyrilic(const QString &text) {
    QString out;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'<', position);
        // The tag ends at the first ">" whatever stands before it: in "<<b>>sh" the part "<<b>" is
        // copied and ">sh" becomes ">ш".
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open + 1);
        if (close < 0) {
            // No tag in the rest: it is one run, a "<" in it included.
            out += transliterateBetweenReferences(text.mid(position));
            break;
        }
        out += transliterateBetweenReferences(text.mid(position, open - position));
        out += text.mid(open, close + 1 - open);
        position = close + 1;
    }
    return out;
}

} // namespace LiteralRules
