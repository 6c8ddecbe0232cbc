#include "utils/transliteration/transleyt.h"

#include "utils/markup/markup.h"
#include "utils/transliteration/transliterator.h"

#include <cstdint>
#include <cstring>

const std::array<QStringView, 33> Transleyt::lat_up = {
    u"A", u"B",  u"V",  u"G",  u"D",    u"Ye", u"Yo", u"J", u"Z", u"I",  u"Y",
    u"K", u"L",  u"M",  u"N",  u"O",    u"P",  u"R",  u"S", u"T", u"U",  u"F",
    u"X", u"Ts", u"Ch", u"Sh", u"Shch", u"\"", u"Y",  u"'", u"E", u"Yu", u"Ya",
};
const std::array<QStringView, 33> Transleyt::rus_up = {
    u"А", u"Б", u"В", u"Г", u"Д", u"Е",  u"Ё", u"Ж", u"З", u"И", u"Й",
    u"К", u"Л", u"М", u"Н", u"О", u"П",  u"Р", u"С", u"Т", u"У", u"Ф",
    u"Х", u"Ц", u"Ч", u"Ш", u"Щ", u"\"", u"Ы", u"Ь", u"Э", u"Ю", u"Я",
};
const std::array<QStringView, 33> Transleyt::lat_low = {
    u"a", u"b",  u"v",  u"g",  u"d",    u"ye", u"yo", u"j", u"z", u"i",  u"y",
    u"k", u"l",  u"m",  u"n",  u"o",    u"p",  u"r",  u"s", u"t", u"u",  u"f",
    u"x", u"ts", u"ch", u"sh", u"shch", u"\"", u"y",  u"'", u"e", u"yu", u"ya",
};
const std::array<QStringView, 33> Transleyt::rus_low = {
    u"а", u"б", u"в", u"г", u"д", u"е",  u"ё", u"ж", u"з", u"и", u"й",
    u"к", u"л", u"м", u"н", u"о", u"п",  u"р", u"с", u"т", u"у", u"ф",
    u"х", u"ц", u"ч", u"ш", u"щ", u"\"", u"ы", u"ь", u"э", u"ю", u"я",
};

namespace {

// What a character below U+0500 starts in a stretch of text; every later one stays as it is.
enum Kind : std::uint8_t {
    Simple,  // always the same one character (possibly itself)
    Joining, // о, О, е, Е: may join the й or Й before it
    TagOpen,
    Ampersand, // may start a character reference
    LowerS,
    UpperS,
    LowerC,
    UpperC,
    LowerY,
    UpperY,
    LowerO,
    UpperO,
    LowerG,
    UpperG,
};

// What the search for the first change makes of a character.
enum Attention : std::uint8_t {
    Quiet,
    Changes,
    AtTagOpen,
    AtAmpersand,
    AtShortI,        // й: changes before о or е
    AtCapitalShortI, // Й: changes before о, О, е or Е
};

constexpr char16_t tableEnd = 0x0500;

struct Entry {
    char16_t letter;
    Kind kind;
    Attention attention;
};

using Table = std::array<Entry, tableEnd>;

// The single-letter result of every character, as the ordered substitutions leave it: h, H, q
// and Q come before the rows; within the rows the first one-letter entry wins (Y is taken by Й
// before Ы); a soft sign, given or made from an apostrophe, ends up as ъ.
Table buildTable() {
    Table table;
    for (int c = 0; c < tableEnd; ++c)
        table[c] = {char16_t(c), Simple, Quiet};
    std::array<bool, 128> taken{};
    auto take = [&](QStringView latin, QStringView cyrillic) {
        if (latin.size() != 1 || cyrillic.size() != 1 || latin[0].unicode() >= 128)
            return;
        const char16_t c = latin[0].unicode();
        if (taken[c])
            return;
        taken[c] = true;
        table[c].letter = cyrillic[0].unicode();
    };
    take(u"h", u"ҳ");
    take(u"H", u"Ҳ");
    take(u"q", u"қ");
    take(u"Q", u"Қ");
    for (std::size_t row = 0; row < Transleyt::lat_up.size(); ++row) {
        take(Transleyt::lat_up[row], Transleyt::rus_up[row]);
        take(Transleyt::lat_low[row], Transleyt::rus_low[row]);
    }
    for (Entry &entry : table) {
        if (entry.letter == u'Ь' || entry.letter == u'ь')
            entry.letter = u'ъ';
    }
    const std::pair<char16_t, Kind> kinds[] = {
        {u'<', TagOpen}, {u'&', Ampersand}, {u's', LowerS},  {u'S', UpperS},
        {u'c', LowerC},  {u'C', UpperC},    {u'y', LowerY},  {u'Y', UpperY},
        {u'o', LowerO},  {u'O', UpperO},    {u'g', LowerG},  {u'G', UpperG},
        {u'о', Joining}, {u'О', Joining},   {u'е', Joining}, {u'Е', Joining},
    };
    for (const auto &[c, kind] : kinds)
        table[c].kind = kind;

    for (int c = 0; c < tableEnd; ++c) {
        Entry &entry = table[c];
        if (entry.kind == TagOpen)
            entry.attention = AtTagOpen;
        else if (entry.kind == Ampersand)
            entry.attention = AtAmpersand;
        else if (entry.kind != Joining && (entry.kind != Simple || entry.letter != c))
            entry.attention = Changes;
    }
    table[u'й'].attention = AtShortI;
    table[u'Й'].attention = AtCapitalShortI;
    return table;
}

const Table &conversionTable() {
    static const Table table = buildTable();
    return table;
}

// Marks that turn a preceding o or O into ў or Ў: ' ʹ ‘ ʻ `.
bool isOMark(char16_t c) {
    return c == 0x0027 || c == 0x02B9 || c == 0x2018 || c == 0x02BB || c == 0x0060;
}

// Marks that turn a preceding g or G into ғ or Ғ: the same without ʹ.
bool isGMark(char16_t c) {
    return c == 0x0027 || c == 0x2018 || c == 0x02BB || c == 0x0060;
}

// Writes a letter that may join the й or Й written before it. The clean-up substitutions run one
// after the other, each once over the text, so a joined е can join again: й+е gives е, which
// after Й gives Е (Йе → Е), which after another Й gives Е once more (ЙЕ → Е); nothing joins
// after that. о and О join once: йо → ё, Йо → Ё, ЙО → Ё.
char16_t *putJoining(char16_t *out, const char16_t *outBegin, char16_t letter) {
    if (out == outBegin) {
        *out = letter;
        return out + 1;
    }
    switch (letter) {
    case u'о':
        if (out[-1] == u'й' || out[-1] == u'Й') {
            out[-1] = out[-1] == u'й' ? u'ё' : u'Ё';
            return out;
        }
        break;
    case u'О':
        if (out[-1] == u'Й') {
            out[-1] = u'Ё';
            return out;
        }
        break;
    case u'е':
        if (out[-1] == u'й') {
            --out;
            if (out == outBegin || out[-1] != u'Й')
                break;
        }
        if (out[-1] == u'Й') {
            --out;
            letter = u'Е';
            if (out != outBegin && out[-1] == u'Й')
                --out;
        }
        break;
    case u'Е':
        if (out[-1] == u'Й')
            --out;
        break;
    default:
        break;
    }
    *out = letter;
    return out + 1;
}

const char16_t *findTagEnd(const char16_t *from, const char16_t *end) {
    const qsizetype at = QStringView(from, end - from).indexOf(u'>');
    return at < 0 ? nullptr : from + at;
}

// Index of the first character that the conversion may change, or -1 if there is none.
qsizetype firstChange(const char16_t *text, qsizetype length, const Table &table) {
    bool tagsPossible = true;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c >= tableEnd)
            continue;
        const Attention attention = table[c].attention;
        if (attention == Quiet)
            continue;
        const char16_t next = i + 1 < length ? text[i + 1] : 0;
        // Tested in turn, the commonest first: a jump table here costs the scan of a text that
        // needs no change (a Cyrillic one) about a fifth of its time.
        if (attention == Changes)
            return i;
        if (attention == AtShortI) {
            if (next == u'о' || next == u'е')
                return i;
        } else if (attention == AtCapitalShortI) {
            if (next == u'о' || next == u'О' || next == u'е' || next == u'Е')
                return i;
        } else if (attention == AtTagOpen) {
            if (tagsPossible) {
                if (const char16_t *tagEnd = findTagEnd(text + i + 1, text + length)) {
                    i = tagEnd - text;
                    continue;
                }
                // With no ">" left, no later "<" opens a tag either.
                tagsPossible = false;
            }
        } else if (attention == AtAmpersand) {
            // A character reference is copied whole, like a tag.
            if (const qsizetype reference = Markup::referenceLength(QStringView(text, length), i))
                i += reference - 1;
        }
    }
    return -1;
}

} // namespace

QString Transleyt::toLatin(const QString &text) {
    return Transliterator::instance().convertCyrlToLatin(text);
}

QString Transleyt::toCyrilic(const QString &text) {
    const qsizetype length = text.size();
    const auto *source = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype first = firstChange(source, length, conversionTable());
    if (first < 0)
        return text;

    // Every substitution is at most as long as what it replaces.
    QString result(length, Qt::Uninitialized);
    auto *begin = reinterpret_cast<char16_t *>(result.data());
    std::memcpy(begin, source, size_t(first) * sizeof(char16_t));
    char16_t *out = begin + first;
    const char16_t *position = source + first;
    const char16_t *end = source + length;
    bool tagsPossible = true;
    while (true) {
        out = _transliterateText(position, end, out, begin);
        if (position == end)
            break;
        // At an "&": a character reference is copied as it is; any other "&" is text.
        if (*position == u'&') {
            const qsizetype reference =
                Markup::referenceLength(QStringView(position, end - position), 0);
            const qsizetype copied = reference > 0 ? reference : 1;
            std::memcpy(out, position, size_t(copied) * sizeof(char16_t));
            out += copied;
            position += copied;
            continue;
        }
        // At a "<": a tag is copied as it is; without a ">" after it the "<" is text.
        if (tagsPossible) {
            if (const char16_t *tagEnd = findTagEnd(position + 1, end)) {
                const qsizetype tagLength = tagEnd + 1 - position;
                std::memcpy(out, position, size_t(tagLength) * sizeof(char16_t));
                out += tagLength;
                position += tagLength;
                continue;
            }
            tagsPossible = false;
        }
        *out++ = *position++;
    }
    result.truncate(out - begin);
    return result;
}

namespace {
// "sh" and "ch" (also "SH", "Sh", "CH", "Ch" after a capital) become one letter, paired; the
// first letter alone becomes single. Moves p past what it read.
char16_t *putDigraph(char16_t *out, const char16_t *&p, char16_t next, bool upper, char16_t paired,
                     char16_t single) {
    if (next == u'h' || (upper && next == u'H')) {
        *out++ = paired;
        p += 2;
    } else {
        *out++ = single;
        ++p;
    }
    return out;
}
} // namespace

char16_t *Transleyt::_transliterateText(const char16_t *&position, const char16_t *end,
                                        char16_t *out, const char16_t *outBegin) {
    const Table &table = conversionTable();
    const char16_t *p = position;
    // Looking ahead never needs to stop at the run's end: "<" is part of no pattern.
    auto at = [end](const char16_t *q) -> char16_t { return q < end ? *q : 0; };
    while (p < end) {
        const char16_t c = *p;
        if (c >= tableEnd) {
            *out++ = c;
            ++p;
            continue;
        }
        const Entry entry = table[c];
        if (entry.kind == Simple) {
            *out++ = entry.letter;
            ++p;
            continue;
        }
        switch (entry.kind) {
        case Simple:
            break;
        case Joining:
            out = putJoining(out, outBegin, c);
            ++p;
            break;
        case TagOpen:
        case Ampersand:
            position = p;
            return out;
        case LowerS:
            out = putDigraph(out, p, at(p + 1), false, u'ш', u'с');
            break;
        case UpperS:
            out = putDigraph(out, p, at(p + 1), true, u'Ш', u'С');
            break;
        case LowerC:
            out = putDigraph(out, p, at(p + 1), false, u'ч', u'c');
            break;
        case UpperC:
            out = putDigraph(out, p, at(p + 1), true, u'Ч', u'C');
            break;
        case LowerY:
        case UpperY: {
            const bool upper = c == u'Y';
            const char16_t next = at(p + 1);
            if (next == u'u' || (upper && next == u'U')) {
                *out++ = upper ? u'Ю' : u'ю';
                p += 2;
            } else if (next == u'a' || (upper && next == u'A')) {
                *out++ = upper ? u'Я' : u'я';
                p += 2;
            } else if (next == u'e') {
                out = putJoining(out, outBegin, upper ? u'Е' : u'е');
                p += 2;
            } else if (next == u'o' && !isOMark(at(p + 2))) {
                // An o with a mark after it is ў, which comes first.
                *out++ = upper ? u'Ё' : u'ё';
                p += 2;
            } else {
                *out++ = upper ? u'Й' : u'й';
                ++p;
            }
            break;
        }
        case LowerO:
        case UpperO:
            if (isOMark(at(p + 1))) {
                *out++ = c == u'o' ? u'ў' : u'Ў';
                p += 2;
            } else {
                out = putJoining(out, outBegin, c == u'o' ? u'о' : u'О');
                ++p;
            }
            break;
        case LowerG:
        case UpperG:
            if (isGMark(at(p + 1))) {
                *out++ = c == u'g' ? u'ғ' : u'Ғ';
                p += 2;
            } else {
                *out++ = c == u'g' ? u'г' : u'Г';
                ++p;
            }
            break;
        }
    }
    position = p;
    return out;
}
