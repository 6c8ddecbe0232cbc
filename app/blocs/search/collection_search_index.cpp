#include "blocs/search/collection_search_index.h"

#include "blocs/search/search_fold.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kPairBucketsLog2 = 12;
constexpr std::size_t kPairBuckets = std::size_t(1) << kPairBucketsLog2;
// Pairs of a needle looked up; a few already rule out nearly every record without the needle.
constexpr std::size_t kMaxProbePairs = 16;
// How much of each text is asked of the memory before the texts of a block are read (four
// cache lines: more was slower on the benchmark's 22,500 texts).
constexpr std::size_t kPrefetchBytes = 256;
// How far ahead of a long read the memory is asked for: about a fifth less time for a needle
// that most texts have to be read to their end for (2 KB; 512 bytes gained half as much).
constexpr std::size_t kReadAheadBytes = 2048;
// The code shared by the units beyond the 254 that get codes of their own.
constexpr std::uint8_t kSharedCode = 255;
// Ends every text in the coded buffer, so that no match runs from one text into the next.
constexpr std::uint8_t kEnd = 0;

// The collection's triples of neighbouring codes, hashed to one of kTripleBits bits: tens of
// thousands of distinct triples leave most bits clear.
constexpr int kTripleBitsLog2 = 20;
constexpr std::size_t kTripleBits = std::size_t(1) << kTripleBitsLog2;

std::uint32_t tripleBit(const std::uint8_t *codes) {
    const std::uint32_t key =
        (std::uint32_t(codes[0]) << 16) | (std::uint32_t(codes[1]) << 8) | codes[2];
    return (key * 0x9E3779B1u) >> (32 - kTripleBitsLog2);
}

// How the words of a record join: for each space, the kJoinBefore units before it, the space
// and the unit after it, hashed to two of the record's kJoinBits bits. A few hundred joins
// per text leave about a third of the bits set, so a join a text lacks is missed by about one
// text in ten, for 128 bytes per text.
constexpr int kJoinBitsLog2 = 10;
constexpr std::size_t kJoinBits = std::size_t(1) << kJoinBitsLog2;
constexpr std::size_t kJoinWords = kJoinBits / 64;
constexpr std::size_t kJoinBefore = 3;
// Joins of a needle looked up.
constexpr std::size_t kMaxProbeJoins = 4;

struct JoinBits {
    std::uint32_t first;
    std::uint32_t second;
};

// The bits of the join whose space stands at codes[kJoinBefore].
JoinBits joinBits(const std::uint8_t *codes) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i <= kJoinBefore + 1; ++i)
        key = (key << 8) | codes[i];
    const std::uint64_t hash = key * 0x9E3779B97F4A7C15ull;
    return {std::uint32_t(hash >> (64 - kJoinBitsLog2)),
            std::uint32_t(hash >> (64 - 2 * kJoinBitsLog2)) & std::uint32_t(kJoinBits - 1)};
}

bool holdsJoin(const std::uint64_t *bits, JoinBits join) {
    return ((bits[join.first >> 6] >> (join.first & 63)) & 1) &&
           ((bits[join.second >> 6] >> (join.second & 63)) & 1);
}

std::uint32_t pairBucket(std::uint8_t first, std::uint8_t second) {
    const std::uint32_t key = (std::uint32_t(first) << 8) | second;
    return (key * 0x9E3779B1u) >> (32 - kPairBucketsLog2);
}

constexpr std::size_t kNowhere = std::size_t(-1);

// Asks for the memory at p ahead of reading it.
inline void prefetch(const void *p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Where needle (at least two codes) first stands in text, or kNowhere. The places where the
// needle's first, second and last codes all stand are found thirty-two at a time; only those
// are compared whole. Most texts are read to their end or far into them, so this loop is most
// of what a keystroke's search costs: checking three codes leaves so few places to compare
// that one branch per 32 bytes is nearly always taken the same way (about twice as fast as
// checking the first and last codes 16 bytes at a time).
std::size_t firstPlace(const std::uint8_t *text, std::size_t length, const std::uint8_t *needle,
                       std::size_t n) {
    if (n > length)
        return kNowhere;
    // Every place where the needle could start.
    const std::size_t places = length - n + 1;
    std::size_t i = 0;
    // Whether the rest of the needle, past its first two codes, stands at text[at + 2 ...].
    const auto restMatches = [text, needle, n](std::size_t at) {
        std::size_t k = 2;
        while (k < n && text[at + k] == needle[k])
            ++k;
        return k == n;
    };
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(char(needle[0]));
    const __m128i second = _mm_set1_epi8(char(needle[1]));
    const __m128i last = _mm_set1_epi8(char(needle[n - 1]));
    // The places at..at + 15 where the three codes stand. The loads read text[at .. at + 16]
    // and text[at + n - 1 .. at + n + 14]: within the text for at + 16 <= places (n >= 2).
    const auto candidates = [&](std::size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + n - 1));
        return _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second)),
                             _mm_cmpeq_epi8(c, last));
    };
    // Lowest place first: the first one that compares whole is the first place.
    const auto firstWhole = [&](std::size_t at, unsigned mask) {
        for (; mask; mask &= mask - 1) {
            const std::size_t place = at + std::size_t(std::countr_zero(mask));
            if (restMatches(place))
                return place;
        }
        return kNowhere;
    };
    for (; i + 32 <= places; i += 32) {
        // A long read runs ahead of what the processor fetches by itself (texts lie one after
        // the other, so what lies past this text's end is usually read next).
        // (An address, not a pointer: it may lie past the buffer, which a prefetch never reads.)
        if ((i & 63) == 0)
            prefetch(reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(text) + i +
                                                    kReadAheadBytes));
        const __m128i low = candidates(i);
        const __m128i high = candidates(i + 16);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0)
            continue;
        const unsigned mask =
            unsigned(_mm_movemask_epi8(low)) | (unsigned(_mm_movemask_epi8(high)) << 16);
        if (const std::size_t place = firstWhole(i, mask); place != kNowhere)
            return place;
    }
    if (i + 16 <= places) {
        if (const std::size_t place = firstWhole(i, unsigned(_mm_movemask_epi8(candidates(i))));
            place != kNowhere)
            return place;
        i += 16;
    }
#endif
    for (; i < places; ++i) {
        if (text[i] == needle[0] && text[i + 1] == needle[1] && restMatches(i))
            return i;
    }
    return kNowhere;
}

} // namespace

struct CollectionSearchIndex::Snapshot {
    struct Text {
        // The pending UTF-8 bytes, or (when empty) the decoded text.
        QByteArrayView utf8;
        QString text;
    };
    // Per record one text; for the Arabic texts two (the second one empty when it reads like
    // the first once the marks are left out).
    std::vector<Text> texts;
    Texts kind = Texts::uzbek;
    // Keeps the bytes that utf8 points into (usually one buffer per box file).
    std::vector<std::shared_ptr<const QByteArray>> keep;
};

struct CollectionSearchIndex::Builder {
    CollectionSearchIndex &index;
    std::uint8_t nextCode = 1;

    std::uint8_t codeOf(char16_t unit) {
        std::uint8_t &code = index._codeOfUnit[unit];
        if (code == 0) {
            if (nextCode < kSharedCode) {
                code = nextCode++;
            } else {
                code = kSharedCode;
                index._overflow = true;
            }
        }
        return code;
    }

    // Appends the folded units of text, unit by unit; false (with nothing appended) when a unit
    // does not fold alone.
    bool appendUnits(QStringView text) {
        const std::size_t start = index._codes.size();
        for (QChar c : text) {
            const char16_t folded = SearchFold::foldUnit(c.unicode());
            if (folded == 0) {
                index._codes.resize(start);
                return false;
            }
            index._codes.push_back(codeOf(folded));
        }
        return true;
    }

    // The same straight from UTF-8; false (with nothing appended) for anything but well-formed
    // sequences of one to three bytes whose units fold alone.
    bool appendUtf8(QByteArrayView utf8) {
        const std::size_t start = index._codes.size();
        auto *p = reinterpret_cast<const std::uint8_t *>(utf8.data());
        const auto *end = p + utf8.size();
        while (p < end) {
            char32_t cp = *p;
            if (cp < 0x80) {
                ++p;
            } else if ((cp & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                cp = ((cp & 0x1F) << 6) | (p[1] & 0x3F);
                p += 2;
                if (cp < 0x80)
                    cp = 0;
            } else if ((cp & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
                       (p[2] & 0xC0) == 0x80) {
                cp = ((cp & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
                p += 3;
                if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))
                    cp = 0;
            } else {
                cp = 0;
            }
            const char16_t folded = cp ? SearchFold::foldUnit(char16_t(cp)) : 0;
            if (folded == 0) {
                index._codes.resize(start);
                return false;
            }
            index._codes.push_back(codeOf(folded));
        }
        return true;
    }

    // The Arabic texts of a record, without their marks, one after the other, each ended.
    void addArabic(int record, const Snapshot::Text &vowelled, const Snapshot::Text &plain) {
        const std::size_t start = index._codes.size();
        const auto decoded = [](const Snapshot::Text &text) {
            return text.utf8.isEmpty() ? text.text : QString::fromUtf8(text.utf8);
        };
        const QString shown = decoded(vowelled);
        index._shownLengths.push_back(std::uint32_t(shown.size()));
        QString first = SearchFold::arabicFold(shown);
        QString second = SearchFold::arabicFold(decoded(plain));
        if (second == first)
            second.clear();
        bool shared = false;
        for (const QString *text : {&first, &second}) {
            if (text->isEmpty())
                continue;
            if (index._codes.size() > start)
                index._codes.push_back(kEnd);
            for (QChar c : *text) {
                const std::uint8_t code = codeOf(c.unicode());
                shared = shared || code == kSharedCode;
                index._codes.push_back(code);
            }
        }
        mark(record, start);
        if (shared) {
            QString both = first;
            if (!second.isEmpty())
                both += QChar(u'\0') + second;
            index._exact.emplace_back(record, std::move(both));
        }
        index._codes.push_back(kEnd);
        index._starts.push_back(std::uint32_t(index._codes.size()));
    }

    // The record's triples and joins of words, from its n codes.
    void markTriplesAndJoins(int record, const std::uint8_t *codes, std::size_t n) {
        for (std::size_t i = 0; i + 2 < n; ++i) {
            const std::uint32_t bit = tripleBit(codes + i);
            index._triples[bit >> 6] |= std::uint64_t(1) << (bit & 63);
        }
        // Codes are given in order of appearance, so a text holding a space has its code by now.
        const std::uint8_t space = index._codeOfUnit[u' '];
        if (space == 0 || space == kSharedCode)
            return;
        std::uint64_t *bits = index._joins.data() + std::size_t(record) * kJoinWords;
        for (std::size_t i = kJoinBefore; i + 1 < n; ++i) {
            if (codes[i] != space)
                continue;
            const JoinBits join = joinBits(codes + i - kJoinBefore);
            bits[join.first >> 6] |= std::uint64_t(1) << (join.first & 63);
            bits[join.second >> 6] |= std::uint64_t(1) << (join.second & 63);
        }
    }

    // The record's letters and neighbouring pairs, from its codes after start.
    void mark(int record, std::size_t start) {
        const std::uint8_t *codes = index._codes.data() + start;
        const std::size_t n = index._codes.size() - start;
        markTriplesAndJoins(record, codes, n);
        std::uint64_t *present = index._present.data() + std::size_t(record) * 4;
        std::uint64_t *pairs = index._pairs.data() + std::size_t(record / 64) * kPairBuckets;
        const std::uint64_t bit = std::uint64_t(1) << (record % 64);
        for (std::size_t i = 0; i < n; ++i) {
            present[codes[i] >> 6] |= std::uint64_t(1) << (codes[i] & 63);
            if (i + 1 < n)
                pairs[pairBucket(codes[i], codes[i + 1])] |= bit;
        }
    }

    void add(int record, const Snapshot::Text &text) {
        const std::size_t start = index._codes.size();
        const bool simple = text.utf8.isEmpty() ? appendUnits(text.text) : appendUtf8(text.utf8);
        if (!simple) {
            // Whatever the text holds, folded as a whole.
            const QString folded = SearchFold::foldText(
                text.utf8.isEmpty() ? text.text : QString::fromUtf8(text.utf8));
            for (QChar c : folded)
                index._codes.push_back(codeOf(c.unicode()));
        }
        const std::uint8_t *codes = index._codes.data() + start;
        const std::size_t n = index._codes.size() - start;
        markTriplesAndJoins(record, codes, n);
        std::uint64_t *present = index._present.data() + std::size_t(record) * 4;
        std::uint64_t *pairs = index._pairs.data() + std::size_t(record / 64) * kPairBuckets;
        const std::uint64_t bit = std::uint64_t(1) << (record % 64);
        bool shared = false;
        // Markup is counted out as the rich-text view leaves it out: from "<" up to ">".
        const std::uint8_t open = index._codeOfUnit[u'<'];
        const std::uint8_t close = index._codeOfUnit[u'>'];
        const bool markup = open != 0 && open != kSharedCode && close != 0 && close != kSharedCode;
        bool inTag = false;
        std::uint32_t shown = 0;
        for (std::size_t i = 0; i < n; ++i) {
            present[codes[i] >> 6] |= std::uint64_t(1) << (codes[i] & 63);
            shared = shared || codes[i] == kSharedCode;
            if (i + 1 < n)
                pairs[pairBucket(codes[i], codes[i + 1])] |= bit;
            if (markup && codes[i] == open)
                inTag = true;
            else if (!inTag)
                ++shown;
            else if (codes[i] == close)
                inTag = false;
        }
        index._shownLengths.push_back(shown);
        if (shared) {
            index._exact.emplace_back(
                record, SearchFold::foldText(text.utf8.isEmpty() ? text.text
                                                                 : QString::fromUtf8(text.utf8)));
        }
        index._codes.push_back(kEnd);
        index._starts.push_back(std::uint32_t(index._codes.size()));
    }
};

std::shared_ptr<CollectionSearchIndex::Snapshot>
CollectionSearchIndex::snapshot(const QList<HiveHadith> &records, Texts texts) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->kind = texts;
    const auto take = [&snapshot](const HiveText &field) {
        std::shared_ptr<const QByteArray> keep;
        Snapshot::Text text;
        text.utf8 = field.pendingUtf8(keep);
        if (keep) {
            if (snapshot->keep.empty() || snapshot->keep.back() != keep)
                snapshot->keep.push_back(std::move(keep));
        } else {
            text.text = field.text();
        }
        snapshot->texts.push_back(std::move(text));
    };
    snapshot->texts.reserve(std::size_t(records.size()) * (texts == Texts::arabic ? 2 : 1));
    for (const HiveHadith &record : records) {
        if (texts == Texts::arabic) {
            take(record.arContent);
            take(record.arContentHarakatsiz);
        } else {
            take(record.uzContent);
        }
    }
    return snapshot;
}

std::shared_ptr<const CollectionSearchIndex>
CollectionSearchIndex::build(const Snapshot &snapshot, const std::atomic<bool> *stop) {
    constexpr std::size_t kStopCheckEvery = 64;
    std::shared_ptr<CollectionSearchIndex> index(new CollectionSearchIndex);
    const bool arabic = snapshot.kind == Texts::arabic;
    const std::size_t n = snapshot.texts.size() / (arabic ? 2 : 1);
    index->_count = int(n);
    index->_codeOfUnit.assign(65536, 0);
    std::size_t units = 0;
    for (const Snapshot::Text &text : snapshot.texts)
        units += std::size_t(text.utf8.isEmpty() ? text.text.size() : text.utf8.size()) + 1;
    // UTF-8 has at least one byte per unit, so this is enough for every text. (The Arabic texts
    // take about half of it: two bytes per letter, the marks left out, often one text alone.)
    index->_codes.reserve(arabic ? units / 2 : units);
    index->_starts.reserve(n + 1);
    index->_starts.push_back(0);
    index->_present.assign(n * 4, 0);
    index->_shownLengths.reserve(n);
    index->_pairs.assign(((n + 63) / 64) * kPairBuckets, 0);
    index->_joins.assign(n * kJoinWords, 0);
    index->_triples.assign(kTripleBits / 64, 0);
    Builder builder{*index};
    for (std::size_t r = 0; r < n; ++r) {
        if (stop && r % kStopCheckEvery == 0 && stop->load(std::memory_order_relaxed))
            return nullptr;
        if (arabic)
            builder.addArabic(int(r), snapshot.texts[2 * r], snapshot.texts[2 * r + 1]);
        else
            builder.add(int(r), snapshot.texts[r]);
    }
    index->_codes.shrink_to_fit();
    if (const std::uint8_t space = index->_codeOfUnit[u' ']; space != kSharedCode)
        index->_space = space;
    if (index->_space == 0)
        index->_joins = {};
    if (index->_codes.size() > std::numeric_limits<std::uint32_t>::max())
        qFatal("search index: the texts of one collection exceed 4 GB");
    return index;
}

std::shared_ptr<const CollectionSearchIndex>
CollectionSearchIndex::build(const QList<HiveHadith> &records, Texts texts) {
    return build(*snapshot(records, texts));
}

CollectionSearchIndex::~CollectionSearchIndex() = default;

std::size_t CollectionSearchIndex::memoryBytes() const {
    std::size_t bytes =
        sizeof(*this) + _codeOfUnit.capacity() + _codes.capacity() +
        (_starts.capacity() + _shownLengths.capacity()) * sizeof(std::uint32_t) +
        (_present.capacity() + _pairs.capacity() + _joins.capacity() + _triples.capacity()) *
            sizeof(std::uint64_t) +
        _exact.capacity() * sizeof(_exact[0]);
    for (const auto &[record, text] : _exact)
        bytes += std::size_t(text.capacity()) * sizeof(QChar);
    return bytes;
}

bool CollectionSearchIndex::fillFollowers(QStringView needle, const std::vector<int> &records,
                                          const std::vector<std::uint32_t> &firstAt,
                                          Followers &followers,
                                          const QDeadlineTimer &deadline) const {
    std::vector<std::uint8_t> codes;
    codes.reserve(std::size_t(needle.size()));
    for (QChar c : needle)
        codes.push_back(_codeOfUnit[c.unicode()]);
    const std::size_t n = codes.size();
    const bool knownFirst = firstAt.size() == records.size();
    while (followers.perRecord.size() < records.size()) {
        // The clock is asked once per handful of records.
        if ((followers.perRecord.size() & 15) == 0 && deadline.hasExpired())
            return false;
        const std::size_t k = followers.perRecord.size();
        Followers::Record &follow = followers.perRecord.emplace_back();
        std::size_t distinct = 0;
        if (n == 0)
            continue;
        const int r = records[k];
        const std::uint8_t *text = _codes.data() + _starts[std::size_t(r)];
        const std::size_t length = _starts[std::size_t(r) + 1] - _starts[std::size_t(r)] - 1;
        std::size_t from = knownFirst ? firstAt[k] : 0;
        // Every place of the needle from its first one on; a coded place that is not a place of
        // the needle itself only adds a code, which rules out less, never wrongly.
        while (from + n < length) {
            std::size_t at;
            if (n == 1) {
                const void *hit = std::memchr(text + from, codes[0], length - from);
                if (!hit)
                    break;
                at = std::size_t(static_cast<const std::uint8_t *>(hit) - text);
            } else {
                at = firstPlace(text + from, length - from, codes.data(), n);
                if (at == kNowhere)
                    break;
                at += from;
            }
            if (at + n >= length)
                break;
            const std::uint8_t next = text[at + n];
            std::uint64_t &word = follow.set[next >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (next & 63);
            if (!(word & bit) && distinct < Followers::kFirsts) {
                follow.firstAt[distinct] = std::uint32_t(at);
                follow.firstCode[distinct] = next;
                ++distinct;
            }
            word |= bit;
            from = at + 1;
        }
    }
    return true;
}

std::vector<int> CollectionSearchIndex::find(QStringView needle,
                                             const std::vector<int> *within) const {
    return findMatches(needle, within).records;
}

CollectionSearchIndex::Matches
CollectionSearchIndex::findMatches(QStringView needle, const std::vector<int> *within) const {
    return findMatches(needle, within, Earlier{});
}

// One needle's search: what rules records out before any text is read, then, per block of 64
// records, the records still in gathered (their reads asked of the memory) and read.
struct CollectionSearchIndex::Query {
    // A record of a block still to be read, with where the needle may start in it.
    struct Candidate {
        int record;
        std::uint32_t from;
        // from is where the needle first stands, known without reading.
        bool known;
    };

    Query(const CollectionSearchIndex &index, QStringView needle, const Earlier &earlier)
        : index(index), needle(needle), earlier(earlier) {}

    // The needle in codes; false when no text can contain it (it holds a unit, or a triple of
    // neighbouring codes, that no text does).
    bool encode() {
        codes.reserve(std::size_t(needle.size()));
        for (QChar c : needle) {
            const std::uint8_t code = index._codeOfUnit[c.unicode()];
            if (code == 0)
                return false;
            shared = shared || code == kSharedCode;
            codes.push_back(code);
        }
        n = codes.size();
        for (std::size_t i = 0; i + 2 < n; ++i) {
            const std::uint32_t bit = tripleBit(codes.data() + i);
            if (!((index._triples[bit >> 6] >> (bit & 63)) & 1))
                return false;
        }
        return true;
    }

    // The records to look at, by blocks of 64.
    std::vector<std::uint64_t> wantedBlocks(const std::vector<int> *within) const {
        const std::size_t blocks = (std::size_t(index._count) + 63) / 64;
        std::vector<std::uint64_t> wanted(blocks, 0);
        if (within) {
            for (int r : *within)
                wanted[std::size_t(r) / 64] |= std::uint64_t(1) << (r % 64);
        } else {
            std::fill(wanted.begin(), wanted.end(), ~std::uint64_t(0));
            if (index._count % 64)
                wanted.back() = (std::uint64_t(1) << (index._count % 64)) - 1;
        }
        return wanted;
    }

    // The pair buckets and joins of words the needle holds: a record lacking one cannot
    // contain it. And what the earlier answer tells.
    void prepareProbes() {
        for (std::size_t i = 0; i + 1 < n && buckets.size() < kMaxProbePairs; ++i) {
            const std::uint32_t bucket = pairBucket(codes[i], codes[i + 1]);
            if (std::find(buckets.begin(), buckets.end(), bucket) == buckets.end())
                buckets.push_back(bucket);
        }
        if (index._space != 0) {
            for (std::size_t i = kJoinBefore; i + 1 < n && joins.size() < kMaxProbeJoins; ++i) {
                if (codes[i] == index._space)
                    joins.push_back(joinBits(codes.data() + i - kJoinBefore));
            }
        }
        // Where the needle may start in a record: from the earlier needle's first place less
        // its offset in this needle (records are visited in ascending order, and so is the list
        // walked).
        bounded = n > 1 && earlier.records && earlier.firstAt &&
                  earlier.firstAt->size() == earlier.records->size();
        // Which records the earlier needle is followed by this needle's last unit in.
        followers = n > 1 && earlier.records && earlier.followers && earlier.offset == 0 &&
                            earlier.followers->perRecord.size() <= earlier.records->size()
                        ? earlier.followers
                        : nullptr;
        added = codes[n - 1];
    }

    // For a needle holding the shared code: where it first stands in the record's folded text
    // itself, or -1 (a coded match may be one of other units sharing the code).
    qsizetype exactPlace(int record) const {
        const auto it = std::lower_bound(
            index._exact.begin(), index._exact.end(), record,
            [](const std::pair<int, QString> &entry, int r) { return entry.first < r; });
        return it != index._exact.end() && it->first == record ? it->second.indexOf(needle) : -1;
    }

    // The record's place in the earlier answer, or kNowhere.
    std::size_t earlierPlace(int r) {
        const std::vector<int> &records = *earlier.records;
        while (cursor < records.size() && records[cursor] < r)
            ++cursor;
        return cursor < records.size() && records[cursor] == r ? cursor : kNowhere;
    }

    // The records of mask (a block's, past the pair buckets) for a needle of one unit, answered
    // from which codes a record holds.
    void matchOneUnit(std::size_t block, std::uint64_t mask, Matches &found) const {
        const std::uint8_t first = codes[0];
        for (; mask; mask &= mask - 1) {
            const int r = int(block * 64) + std::countr_zero(mask);
            const bool match =
                (index._present[std::size_t(r) * 4 + (first >> 6)] >> (first & 63)) & 1;
            if (match && (!shared || exactPlace(r) >= 0))
                found.records.push_back(r);
        }
    }

    // The records of mask still in after the joins and the earlier answer, into candidates,
    // with the start of each read asked of the memory; how many.
    std::size_t gather(std::size_t block, std::uint64_t mask) {
        std::size_t count = 0;
        for (; mask; mask &= mask - 1) {
            const int r = int(block * 64) + std::countr_zero(mask);
            if (!joins.empty()) {
                const std::uint64_t *bits = index._joins.data() + std::size_t(r) * kJoinWords;
                if (!std::all_of(joins.begin(), joins.end(),
                                 [bits](JoinBits join) { return holdsJoin(bits, join); }))
                    continue;
            }
            const std::size_t length =
                index._starts[std::size_t(r) + 1] - index._starts[std::size_t(r)] - 1;
            std::size_t from = 0;
            bool known = false;
            if (bounded || followers) {
                if (const std::size_t k = earlierPlace(r); k != kNowhere) {
                    if (bounded) {
                        const std::size_t first = (*earlier.firstAt)[k];
                        from = first > earlier.offset ? first - earlier.offset : 0;
                    }
                    if (followers && k < followers->perRecord.size()) {
                        const Followers::Record &follow = followers->perRecord[k];
                        if (!((follow.set[added >> 6] >> (added & 63)) & 1))
                            continue;
                        for (std::size_t i = 0; i < Followers::kFirsts && follow.firstCode[i];
                             ++i) {
                            if (follow.firstCode[i] == added) {
                                from = follow.firstAt[i];
                                known = true;
                                break;
                            }
                        }
                        // Not among the first to follow: it first does after the last of them.
                        constexpr std::size_t last = Followers::kFirsts - 1;
                        if (!known && follow.firstCode[last])
                            from = std::max<std::size_t>(from, follow.firstAt[last] + 1);
                    }
                }
            }
            if (from + n > length)
                continue;
            if (known) {
                candidates[count++] = {r, std::uint32_t(from), true};
                continue;
            }
            const std::uint8_t *read = index._codes.data() + index._starts[std::size_t(r)] + from;
            for (std::size_t ahead = 0; ahead < kPrefetchBytes && from + ahead < length;
                 ahead += 64)
                prefetch(read + ahead);
            candidates[count++] = {r, std::uint32_t(from), false};
        }
        return count;
    }

    // Reads the first count candidates' texts; those holding the needle go to found.
    void read(std::size_t count, Matches &found) const {
        for (std::size_t k = 0; k < count; ++k) {
            const int r = candidates[k].record;
            const std::size_t from = candidates[k].from;
            const std::uint8_t *text = index._codes.data() + index._starts[std::size_t(r)];
            const std::size_t length =
                index._starts[std::size_t(r) + 1] - index._starts[std::size_t(r)] - 1;
            std::size_t at;
            if (candidates[k].known) {
                at = from;
            } else if (from > 0 && std::memcmp(text + from, codes.data(), n) == 0) {
                // Typing one more letter mostly leaves the first place where it was.
                at = from;
            } else {
                at = firstPlace(text + from, length - from, codes.data(), n);
                if (at == kNowhere)
                    continue;
                at += from;
            }
            if (shared) {
                // The coded place is no later than the place itself: still a bound for the
                // next needle, but the answer gives the place itself.
                const qsizetype exact = exactPlace(r);
                if (exact < 0)
                    continue;
                at = std::size_t(exact);
            }
            found.records.push_back(r);
            found.firstAt.push_back(std::uint32_t(at));
        }
    }

    const CollectionSearchIndex &index;
    const QStringView needle;
    const Earlier &earlier;
    std::vector<std::uint8_t> codes;
    std::size_t n = 0;
    bool shared = false;
    std::vector<std::uint32_t> buckets;
    std::vector<JoinBits> joins;
    bool bounded = false;
    const Followers *followers = nullptr;
    std::uint8_t added = 0;
    std::size_t cursor = 0;
    std::array<Candidate, 64> candidates;
};

CollectionSearchIndex::Matches CollectionSearchIndex::findMatches(QStringView needle,
                                                                  const std::vector<int> *within,
                                                                  const Earlier &earlier) const {
    Matches found;
    if (needle.isEmpty()) {
        if (within)
            found.records = *within;
        else {
            found.records.resize(std::size_t(_count));
            for (int r = 0; r < _count; ++r)
                found.records[std::size_t(r)] = r;
        }
        return found;
    }

    Query query(*this, needle, earlier);
    if (!query.encode())
        return found;
    const std::vector<std::uint64_t> wanted = query.wantedBlocks(within);
    if (within)
        found.records.reserve(within->size());
    if (query.n > 1)
        found.firstAt.reserve(found.records.capacity());
    query.prepareProbes();

    for (std::size_t block = 0; block < wanted.size(); ++block) {
        std::uint64_t mask = wanted[block];
        if (!mask)
            continue;
        const std::uint64_t *words = _pairs.data() + block * kPairBuckets;
        for (std::uint32_t bucket : query.buckets)
            mask &= words[bucket];
        if (query.n == 1) {
            query.matchOneUnit(block, mask, found);
            continue;
        }
        // First the start of every read is asked of the memory, then the texts are read: most
        // reads are short (the needle stands near where the earlier one did, or near the
        // text's start), so waiting for each text's first bytes in turn would take longer than
        // reading them.
        query.read(query.gather(block, mask), found);
    }
    return found;
}
