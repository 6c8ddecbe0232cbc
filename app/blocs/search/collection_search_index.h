#pragma once

#include "db/hive/hive_hadith.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The prepared form of one collection's Uzbek texts for the global search, built once from the
// records of a box (HiveHadith) and then asked for every keystroke.
//
// find(needle) gives exactly the records whose uzContent, folded (SearchFold::foldText: lower
// case, "э" as "е"), contains needle as a plain substring. What is prepared only makes that cheap:
//  - every folded text, one byte per UTF-16 unit: the collection's distinct units get codes of
//    their own in order of appearance (a few dozen in practice); should more than 254 occur, the
//    rest share one code and the texts holding them are also kept folded as they are, to check
//    a match exactly;
//  - per record, which codes occur (a one-letter query needs nothing else), and by blocks of 64
//    records which hashed pairs of neighbouring codes occur (a record lacking a pair of the
//    needle cannot contain it and is not scanned);
//  - for the whole collection, which hashed triples of neighbouring codes occur (a needle
//    holding a triple that no text holds is answered at once, as a word typed with a slip);
//  - per record, how its words join: for every space, the three units before it and the one
//    after, hashed into a small bit set. A needle of several words is looked for only in the
//    records that hold each of its joins: after "абу ", most texts hold "абу" but few are
//    followed by the letter typed next, and without this each of them is read to its end.
// The texts are read straight from their UTF-8 bytes when a record's text has not been decoded
// yet (HiveText::pendingUtf8): building the index decodes nothing, so the records' texts stay as
// compact as the box file holds them until a result card shows one.
//
// The same is built for the Arabic texts (Texts::arabic): a record's arContent and, when it reads
// differently, its arContentHarakatsiz, both without their marks (SearchFold::arabicFold), so
// find(SearchFold::arabicNeedle(query)) gives the records whose Arabic text, with or without
// vowel signs, holds the query's Arabic words.
class CollectionSearchIndex {
public:
    enum class Texts { uzbek, arabic };
    // What is read from the records, on the thread that owns them; build() may then run on any
    // thread.
    struct Snapshot;
    static std::shared_ptr<Snapshot> snapshot(const QList<HiveHadith> &records,
                                              Texts texts = Texts::uzbek);
    // Gives nothing when stop is set before the last record is in (checked between blocks of
    // records): a stopped build is never a complete index.
    static std::shared_ptr<const CollectionSearchIndex>
    build(const Snapshot &snapshot, const std::atomic<bool> *stop = nullptr);
    // Both steps at once.
    static std::shared_ptr<const CollectionSearchIndex> build(const QList<HiveHadith> &records,
                                                              Texts texts = Texts::uzbek);

    ~CollectionSearchIndex();

    int size() const { return _count; }
    // How long the record's text is as a card shows it, in UTF-16 units, known without decoding
    // the text (for guessing a card's height): for the Uzbek texts the units outside markup ("<"
    // up to ">"), for the Arabic texts the units of arContent.
    int shownLength(int record) const { return int(_shownLengths[std::size_t(record)]); }
    // The positions of the matching records, ascending. The empty needle matches every record.
    // When within is given (ascending positions), only those are looked at: the answer to a
    // needle that this one contains.
    std::vector<int> find(QStringView needle, const std::vector<int> *within = nullptr) const;

    // The matching records and, per record, where the needle first stands in its folded text
    // (in units; for the Arabic texts in the two texts joined by one unit).
    struct Matches {
        std::vector<int> records;
        // Per record of records; empty when not known: for the empty needle and for a needle of
        // one unit, answered from which codes a record holds without reading its text.
        std::vector<std::uint32_t> firstAt;
    };
    // What follows an answer's needle in each of its records, one entry per record in the
    // answer's order. Filled a piece at a time (fillFollowers), ahead of the next keystroke: the
    // records filled so far are perRecord.size().
    struct Followers {
        static constexpr std::size_t kFirsts = 4;
        struct Record {
            // The codes that stand right after one of the needle's places (none after a place
            // at the text's end).
            std::array<std::uint64_t, 4> set{};
            // The first codes to follow, in the order they first do, each with that place of the
            // needle (code 0 where fewer follow): the place of the needle with one of them
            // added, known without reading the text.
            std::array<std::uint32_t, kFirsts> firstAt{};
            std::array<std::uint8_t, kFirsts> firstCode{};
        };
        std::vector<Record> perRecord;
    };
    // What an earlier answer of this index tells about a needle that contains its needle: where
    // the new needle stands, the earlier one stands offset units further on, so in each record
    // the new needle cannot start before the earlier needle's first place less offset. The
    // earlier needle's first place in the new needle gives the tightest bound (in particular 0
    // when the new needle only adds letters at its end).
    struct Earlier {
        // Ascending, with firstAt for each; records not in the list are read from their start.
        const std::vector<int> *records = nullptr;
        const std::vector<std::uint32_t> *firstAt = nullptr;
        std::size_t offset = 0;
        // Only when the new needle is the earlier one with one more unit at its end (offset 0):
        // a record whose followers lack that unit's code is ruled out without being read.
        const Followers *followers = nullptr;
    };
    // find() with the first places; each record's text is read only from where earlier allows.
    Matches findMatches(QStringView needle, const std::vector<int> *within,
                        const Earlier &earlier) const;
    Matches findMatches(QStringView needle, const std::vector<int> *within = nullptr) const;

    // Goes on filling followers for the answer to needle (records and firstAt as findMatches
    // gave them; firstAt may be empty) until every record is in or the deadline passes; true
    // when every record is in.
    bool fillFollowers(QStringView needle, const std::vector<int> &records,
                       const std::vector<std::uint32_t> &firstAt, Followers &followers,
                       const QDeadlineTimer &deadline) const;

    // Bytes held by the index.
    std::size_t memoryBytes() const;

private:
    CollectionSearchIndex() = default;

    struct Builder;
    friend struct Builder;
    struct Query;
    friend struct Query;

    int _count = 0;
    // The code of each UTF-16 unit; 0 for a unit that occurs in no text.
    std::vector<std::uint8_t> _codeOfUnit;
    bool _overflow = false;
    // All folded texts, coded, one after another, each followed by a 0 byte.
    std::vector<std::uint8_t> _codes;
    // Where each record's text starts in _codes; one more entry for the end.
    std::vector<std::uint32_t> _starts;
    // Per record, 256 bits: which codes its text holds.
    std::vector<std::uint64_t> _present;
    // Per block of 64 records, kPairBuckets words: bit r of word b when record r holds a pair
    // hashed to bucket b.
    std::vector<std::uint64_t> _pairs;
    // kTripleBits bits: which hashed triples of neighbouring codes some text holds.
    std::vector<std::uint64_t> _triples;
    // The code of the space; 0 when no text holds one.
    std::uint8_t _space = 0;
    // Per record, a fixed number of words: the bits of its joins of words, two per join.
    std::vector<std::uint64_t> _joins;
    // Per record, shownLength().
    std::vector<std::uint32_t> _shownLengths;
    // The folded texts of the records holding a unit without a code of its own.
    std::vector<std::pair<int, QString>> _exact;
};
