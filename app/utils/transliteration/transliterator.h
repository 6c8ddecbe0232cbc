#pragma once

#include <QChar>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>

// Uzbek Cyrillic → Latin converter. Letters whose Latin form depends on their neighbours (е, Е,
// ц, Ц, с, С, the capital digraph letters, ъ, Ъ) are decided from the characters around them in
// the input; every character that is not a Cyrillic letter of the table passes through unchanged.
//
// There is one converter per process, built on first use and only read afterwards, so it may be
// used from any thread.
class Transliterator {
public:
    static const Transliterator &instance();

    QString convertCyrlToLatin(const QString &text) const;

    // а, е, ё, и, я, ю, о in either case; у, ў, э and ы do not count.
    static bool isVowel(QChar c);

    // Cyrillic character → Latin text (74 entries; ь maps to an empty text).
    const QHash<QChar, QString> &map() const { return _map; }

    Transliterator(const Transliterator &) = delete;
    Transliterator &operator=(const Transliterator &) = delete;

private:
    Transliterator();
    void crylToLatin();
    void buildTable();

    // One slot per code point of U+0400..U+04BF; the conversion reads only this.
    struct Slot {
        std::uint8_t kind = 0;
        std::uint8_t length = 0;
        std::uint8_t classes = 0;
        char16_t latin[2] = {0, 0};
    };
    static constexpr char16_t tableBase = 0x0400;
    static constexpr int tableSize = 0xC0;

    // Converts source[from, to) of a text of `length` characters; returns the output end.
    char16_t *convertRange(const char16_t *source, qsizetype length, qsizetype from, qsizetype to,
                           char16_t *out) const;

    QHash<QChar, QString> _map;
    std::array<Slot, tableSize> _table{};
};
