/*
 * Turns Cyrillic Uzbek text into Latin through one shared converter whose lookup table is built
 * once, in its constructor. convertCyrlToLatin copies the prefix that needs no conversion, then
 * hands the rest block by block to convertRange, which takes plain letters straight from the table
 * and decides contextual ones by their neighbours in the source. A last pass over the finished
 * Latin text capitalises some "Ye" pairs, so it has to follow the conversion. The output sizing
 * relies on no character giving more than two.
 */
#include "utils/transliteration/transliterator.h"

#include <algorithm>
#include <cstring>

namespace {

// How convertRange treats a character. Contextual letters keep their table text too, for when no
// neighbour rule applies.
enum Kind : std::uint8_t {
    NotInMap = 0, // passes through unchanged
    Plain = 1,    // always its table text
    Contextual = 2,
};

// Bits, so one letter can hold several: а is Letter and Vowel, А is also Upper. convertRange tests
// them on the neighbours, not on the letter being converted.
enum Class : std::uint8_t {
    Letter = 1,
    Upper = 2,
    Vowel = 4,
};

constexpr char16_t modifierApostrophe = 0x02BC;

bool isLatinCapital(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

// A lower-case "e" right after "Y" becomes "E" before a Latin capital or at the very end, so
// that a capital Е inside or at the end of a word in capitals comes out as "YE". "Y" is rare, so
// the search is for it.
template <typename Char, typename Found>
bool forEachYeToCapitalise(Char *begin, Char *end, Found found) {
    Char *p = begin;
    while (true) {
        // Qt's search is vectorised but costs a call; short texts are quicker to walk.
        if (end - p < 32) {
            while (p < end && *p != u'Y')
                ++p;
            if (p == end)
                return false;
            // Step past the Y only, so that in "YYe" the second Y is still found.
            ++p;
        } else {
            const qsizetype at = QStringView(p, end - p).indexOf(u'Y');
            if (at < 0)
                return false;
            p += at + 1;
        }
        if (p == end)
            return false;
        // The end is that of the whole text, not of a word: "Ye" becomes "YE", while "Ye" followed
        // by a space stays.
        if (*p == u'e' && (p + 1 == end || isLatinCapital(p[1]))) {
            if (found(p))
                return true;
        }
    }
}

// Works in place and keeps the length, as one letter replaces another.
void capitaliseYe(char16_t *begin, char16_t *end) {
    forEachYeToCapitalise(begin, end, [](char16_t *e) {
        *e = u'E';
        return false;
    });
}

// Stops at the first match, so the caller learns whether a copy is needed before making one.
bool needsYeCapitalised(const char16_t *begin, const char16_t *end) {
    return forEachYeToCapitalise(begin, end, [](const char16_t *) { return true; });
}

} // namespace

const Transliterator &Transliterator::instance() {
    static const Transliterator converter;
    return converter;
}

// The order matters: buildTable reads the map that crylToLatin fills.
Transliterator::Transliterator() {
    crylToLatin();
    buildTable();
}

void Transliterator::crylToLatin() {
    static constexpr struct {
        char16_t cyrillic;
        const char16_t *latin;
    } letters[] = {
        {u'а', u"a"},  {u'А', u"A"},  {u'б', u"b"},       {u'Б', u"B"},
        {u'в', u"v"},  {u'В', u"V"},  {u'г', u"g"},       {u'Г', u"G"},
        {u'д', u"d"},  {u'Д', u"D"},  {u'е', u"ye"},      {u'Е', u"Ye"},
        {u'ё', u"yo"}, {u'Ё', u"Yo"}, {u'ж', u"j"},       {u'Ж', u"J"},
        {u'з', u"z"},  {u'З', u"Z"},  {u'и', u"i"},       {u'И', u"I"},
        {u'й', u"y"},  {u'Й', u"Y"},  {u'к', u"k"},       {u'К', u"K"},
        {u'л', u"l"},  {u'Л', u"L"},  {u'м', u"m"},       {u'М', u"M"},
        {u'н', u"n"},  {u'Н', u"N"},  {u'о', u"o"},       {u'О', u"O"},
        {u'п', u"p"},  {u'П', u"P"},  {u'р', u"r"},       {u'Р', u"R"},
        {u'с', u"s"},  {u'С', u"S"},  {u'т', u"t"},       {u'Т', u"T"},
        {u'у', u"u"},  {u'У', u"U"},  {u'ф', u"f"},       {u'Ф', u"F"},
        {u'х', u"x"},  {u'Х', u"X"},  {u'ц', u"ts"},      {u'Ц', u"Ts"},
        {u'ч', u"ch"}, {u'Ч', u"Ch"}, {u'ш', u"sh"},      {u'Ш', u"Sh"},
        {u'щ', u"sh"}, {u'Щ', u"Sh"}, {u'ъ', u"\u02BC"},  {u'Ъ', u"\u02BC"},
        {u'ь', u""},   {u'Ь', u""},   {u'ы', u"i"},       {u'Ы', u"I"},
        {u'э', u"e"},  {u'Э', u"E"},  {u'ю', u"yu"},      {u'Ю', u"Yu"},
        {u'я', u"ya"}, {u'Я', u"Ya"}, {u'ў', u"o\u02BB"}, {u'Ў', u"O\u02BB"},
        {u'қ', u"q"},  {u'Қ', u"Q"},  {u'ғ', u"g\u02BB"}, {u'Ғ', u"G\u02BB"},
        {u'ҳ', u"h"},  {u'Ҳ', u"H"},
    };
    _map.reserve(std::size(letters));
    for (const auto &letter : letters)
        _map.insert(QChar(letter.cyrillic), QString::fromUtf16(letter.latin));
}

// Map keys must lie within the table's range, since the index is not checked here, and their texts
// must not exceed two characters, since convertRange copies two at most.
void Transliterator::buildTable() {
    // A character outside the map is its own Latin text.
    for (int i = 0; i < tableSize; ++i) {
        _table[i].length = 1;
        _table[i].latin[0] = char16_t(tableBase + i);
    }
    for (auto it = _map.cbegin(); it != _map.cend(); ++it) {
        Slot &slot = _table[it.key().unicode() - tableBase];
        slot.kind = Plain;
        slot.length = std::uint8_t(it.value().size());
        for (qsizetype k = 0; k < it.value().size(); ++k)
            slot.latin[k] = it.value().at(k).unicode();
    }
    // Runs after the map loop, which would otherwise set these letters back to Plain. Only the
    // kind changes; the text stays as the fallback.
    for (char16_t c :
         {u'е', u'Е', u'ц', u'Ц', u'с', u'С', u'Ш', u'Я', u'Ч', u'Ю', u'Ё', u'ъ', u'Ъ'})
        _table[c - tableBase].kind = Contextual;

    // Ё and ё belong to neither letter class, though they are vowels.
    for (char16_t c = 0x0410; c <= 0x044F; ++c)
        _table[c - tableBase].classes |= Letter | (c <= 0x042F ? Upper : 0);
    for (char16_t c : {u'Ҳ', u'Ғ', u'Ў', u'Қ'})
        _table[c - tableBase].classes |= Letter | Upper;
    for (char16_t c : {u'ҳ', u'ғ', u'ў', u'қ'})
        _table[c - tableBase].classes |= Letter;
    // у, э, ы and ў are not in this set, so a ц after them is written s, not ts.
    for (char16_t c :
         {u'а', u'А', u'е', u'Е', u'ё', u'Ё', u'и', u'И', u'я', u'Я', u'ю', u'Ю', u'о', u'О'})
        _table[c - tableBase].classes |= Vowel;
}

bool Transliterator::isVowel(QChar c) {
    return QStringView(u"аАеЕёЁиИяЯюЮоО").contains(c);
}

QString Transliterator::convertCyrlToLatin(const QString &text) const {
    const qsizetype length = text.size();
    const auto *source = reinterpret_cast<const char16_t *>(text.constData());

    qsizetype first = 0;
    while (first < length) {
        // The subtraction is unsigned: a character below tableBase wraps to a huge index, so one
        // comparison rejects both sides of the range.
        const unsigned index = unsigned(source[first]) - tableBase;
        if (index < unsigned(tableSize) && _table[index].kind != NotInMap)
            break;
        ++first;
    }
    if (first == length) {
        // Nothing to convert; only the final "Ye" rule can still change the text.
        if (!needsYeCapitalised(source, source + length))
            return text;
        QString result = text;
        // data() detaches the copy, so the caller's string is not changed.
        auto *data = reinterpret_cast<char16_t *>(result.data());
        capitaliseYe(data, data + length);
        return result;
    }

    // No character gives more than two, but Uzbek text grows by about a tenth: convert in blocks
    // and make sure, before each, that it fits even if every character doubled.
    constexpr qsizetype block = 4096;
    const qsizetype rest = length - first;
    // A short rest gets its full worst case and never grows. A longer one starts with a quarter
    // extra plus two blocks: 10000 characters from index 0 get 10000 + 2500 + 8192 = 20692.
    const qsizetype initial =
        rest <= block ? first + 2 * rest : first + rest + rest / 4 + 2 * block;
    QString result(initial, Qt::Uninitialized);
    std::memcpy(reinterpret_cast<char16_t *>(result.data()), source,
                size_t(first) * sizeof(char16_t));
    qsizetype written = first;
    for (qsizetype from = first; from < length;) {
        const qsizetype to = std::min(length, from + block);
        const qsizetype needed = written + 2 * (to - from);
        if (needed > result.size())
            result.resize(std::max(needed, result.size() + result.size() / 2));
        // Fetched anew for each block, because the resize may have moved the buffer.
        auto *begin = reinterpret_cast<char16_t *>(result.data());
        // The whole source goes along with the block's limits, so a letter at a block's edge still
        // sees its neighbours.
        written = convertRange(source, length, from, to, begin + written) - begin;
        from = to;
    }
    auto *begin = reinterpret_cast<char16_t *>(result.data());
    // Done once over the joined output: per block, a block's end would pass for the end of the
    // text. The bound is written, as what follows it is uninitialised.
    capitaliseYe(begin, begin + written);
    result.truncate(written);
    return result;
}

char16_t *Transliterator::convertRange(const char16_t *source, qsizetype length, qsizetype from,
                                       qsizetype to, char16_t *out) const {
    const auto classesOf = [this](char16_t c) -> std::uint8_t {
        const unsigned index = unsigned(c) - tableBase;
        return index < unsigned(tableSize) ? _table[index].classes : 0;
    };
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = source[i];
        const unsigned index = unsigned(c) - tableBase;
        if (index >= unsigned(tableSize)) {
            *out++ = c;
            continue;
        }
        const Slot &slot = _table[index];
        if (slot.kind != Contextual) {
            // Two places are always free: the block has room for two per character.
            out[0] = slot.latin[0];
            out[1] = slot.latin[1];
            out += slot.length;
            continue;
        }

        // Neighbours come from the source, so they are still Cyrillic even when already converted.
        // Zero stands for no neighbour.
        const char16_t previous = i > 0 ? source[i - 1] : 0;
        const char16_t next = i + 1 < length ? source[i + 1] : 0;
        const std::uint8_t previousClasses = i > 0 ? classesOf(previous) : 0;
        const std::uint8_t nextClasses = i + 1 < length ? classesOf(next) : 0;
        switch (c) {
        case u'е':
            // Inside a word е is a bare e: мен gives "men", but ер gives "yer" from the table.
            if (previousClasses & Letter) {
                *out++ = (nextClasses & Upper) ? u'E' : u'e';
                continue;
            }
            break;
        case u'Е':
            if (previousClasses & Letter) {
                *out++ = u'E';
                continue;
            }
            // At index 0 this is skipped: ЕР first gives "YeR", which capitaliseYe turns into
            // "YER".
            if (i > 0 && (nextClasses & Letter)) {
                *out++ = u'Y';
                *out++ = (nextClasses & Upper) ? u'E' : u'e';
                continue;
            }
            break;
        case u'ц':
        case u'Ц':
            // ts is kept only after a vowel that also counts as Letter: ац gives "ats", нц gives
            // "ns", and a leading ц gives "s".
            if (!((previousClasses & Letter) && (previousClasses & Vowel))) {
                *out++ = c == u'ц' ? u's' : u'S';
                continue;
            }
            break;
        case u'с':
        case u'С':
            // The apostrophe keeps s and h apart, as "sh" stands for ш: исҳоқ gives "isʼhoq".
            if (next == u'ҳ' || next == u'Ҳ') {
                *out++ = c == u'с' ? u's' : u'S';
                *out++ = modifierApostrophe;
                continue;
            }
            break;
        case u'Ш':
        case u'Я':
        case u'Ч':
        case u'Ю':
        case u'Ё':
            // The previous letter counts too, for a capital that ends a word: БОШ gives "BOSH",
            // while Шаҳар gives "Shahar".
            if ((nextClasses & Upper) || (previousClasses & Upper)) {
                // The table text with its second letter in capitals: SH, YA, CH, YU, YO.
                out[0] = slot.latin[0];
                out[1] = slot.latin[1] - (u'a' - u'A');
                out += 2;
                continue;
            }
            break;
        case u'ъ':
        case u'Ъ':
            // ғ and ў already end in a mark of their own, so the sign is dropped: мўъжиза gives
            // "moʻjiza".
            if (previous == u'ғ' || previous == u'Ғ' || previous == u'ў' || previous == u'Ў')
                continue;
            break;
        default:
            break;
        }
        // Both places are written, but out moves by the length alone, so the next character
        // overwrites an unused second one.
        out[0] = slot.latin[0];
        out[1] = slot.latin[1];
        out += slot.length;
    }
    return out;
}
