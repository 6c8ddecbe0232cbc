#include "blocs/search/volume_search_index.h"

#include "blocs/search/search_fold.h"
#include "utils/transliteration/transleyt.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>

namespace {

// Buckets that the 1-, 2- and 3-character pieces of the texts are hashed into. A hadith of
// average length fills about a fifth of them, so each piece of a query that it lacks rules it out
// four times in five. (More buckets cost memory and barely help: the time goes to scanning the
// hadiths that do contain the query.)
constexpr int kBucketsLog2 = 12;
constexpr std::size_t kBuckets = std::size_t(1) << kBucketsLog2;
// Answers kept for narrowing; enough for a word typed and deleted again.
constexpr std::size_t kCachedAnswers = 24;
// Pieces of a query looked up; more add little once a hadith is ruled in by the scan anyway.
constexpr std::size_t kMaxProbeKeys = 32;

std::uint64_t pieceKey(char16_t c0) {
    return std::uint64_t(c0) | (std::uint64_t(1) << 48);
}
std::uint64_t pieceKey(char16_t c0, char16_t c1) {
    return std::uint64_t(c0) | (std::uint64_t(c1) << 16) | (std::uint64_t(2) << 48);
}
std::uint64_t pieceKey(char16_t c0, char16_t c1, char16_t c2) {
    return std::uint64_t(c0) | (std::uint64_t(c1) << 16) | (std::uint64_t(c2) << 32) |
           (std::uint64_t(3) << 48);
}
// Fibonacci hashing: the top bits of the product are well spread.
std::uint32_t bucketOf(std::uint64_t key) {
    return std::uint32_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - kBucketsLog2));
}

// For one kind of text (the Arabic texts, or the lower-cased Uzbek one): which hadiths have a
// piece in each bucket, as bit sets, and how often each UTF-16 unit occurs. The bits are stored
// by blocks of 64 hadiths, all buckets of a block together: filling touches one block at a time
// and a query reads one word per piece and block.
class PieceSlices {
public:
    explicit PieceSlices(std::size_t hadiths)
        : _blocks((hadiths + 63) / 64), _words(_blocks * kBuckets, 0) {}

    void add(std::size_t hadith, QStringView first, QStringView second = {}) {
        std::uint64_t *block = _words.data() + (hadith / 64) * kBuckets;
        const std::uint64_t bit = std::uint64_t(1) << (hadith % 64);
        for (QStringView text : {first, second}) {
            const char16_t *c = text.utf16();
            const qsizetype n = text.size();
            for (qsizetype i = 0; i < n; ++i) {
                ++_frequency[c[i]];
                block[bucketOf(pieceKey(c[i]))] |= bit;
                if (i + 1 < n)
                    block[bucketOf(pieceKey(c[i], c[i + 1]))] |= bit;
                if (i + 2 < n)
                    block[bucketOf(pieceKey(c[i], c[i + 1], c[i + 2]))] |= bit;
            }
        }
    }

    // The hadiths of block that may hold every piece whose bucket is in buckets.
    std::uint64_t mayContain(std::size_t block, const std::vector<std::uint32_t> &buckets) const {
        const std::uint64_t *words = _words.data() + block * kBuckets;
        std::uint64_t mask = ~std::uint64_t(0);
        for (std::uint32_t bucket : buckets)
            mask &= words[bucket];
        return mask;
    }

    std::uint32_t frequency(char16_t c) const { return _frequency[c]; }

private:
    std::size_t _blocks;
    std::vector<std::uint64_t> _words;
    std::vector<std::uint32_t> _frequency = std::vector<std::uint32_t>(65536, 0);
};

// One needle prepared for a PieceSlices: the buckets of its pieces, longest pieces first, and
// the position of its rarest character, which the scan looks for.
struct Probe {
    QStringView needle;
    std::vector<std::uint32_t> buckets;
    qsizetype anchor = 0;
    // False when a character of the needle occurs in no text of the kind at all (a Latin or
    // Cyrillic query against the Arabic texts): no hadith needs to be looked at.
    bool possible = true;

    Probe(QStringView text, const PieceSlices &slices) : needle(text) {
        const char16_t *c = text.utf16();
        const qsizetype n = text.size();
        auto addKey = [this](std::uint64_t key) {
            const std::uint32_t bucket = bucketOf(key);
            if (buckets.size() < kMaxProbeKeys &&
                std::find(buckets.begin(), buckets.end(), bucket) == buckets.end())
                buckets.push_back(bucket);
        };
        for (qsizetype i = 0; i + 2 < n; ++i)
            addKey(pieceKey(c[i], c[i + 1], c[i + 2]));
        for (qsizetype i = 0; i + 1 < n; ++i)
            addKey(pieceKey(c[i], c[i + 1]));
        for (qsizetype i = 0; i < n; ++i)
            addKey(pieceKey(c[i]));
        for (qsizetype i = 1; i < n; ++i) {
            if (slices.frequency(c[i]) < slices.frequency(c[anchor]))
                anchor = i;
        }
        possible = n == 0 || slices.frequency(c[anchor]) > 0;
    }

    std::uint64_t mayContain(const PieceSlices &slices, std::size_t block) const {
        return possible ? slices.mayContain(block, buckets) : 0;
    }

    // Plain substring containment: looks for the rarest character and compares around it.
    bool foundIn(QStringView haystack) const {
        const qsizetype n = needle.size();
        if (n == 0)
            return true;
        if (n > haystack.size())
            return false;
        const QChar anchorChar = needle[anchor];
        const qsizetype last = haystack.size() - n + anchor;
        qsizetype from = anchor;
        for (;;) {
            const qsizetype at = haystack.indexOf(anchorChar, from);
            if (at < 0 || at > last)
                return false;
            if (std::memcmp(haystack.utf16() + (at - anchor), needle.utf16(),
                            std::size_t(n) * sizeof(char16_t)) == 0)
                return true;
            from = at + 1;
        }
    }
};

// Maps each distinct id of a list to a slot; items of other lists refer to the slot of the id
// they name, so marking slots finds every item with that id.
struct IdSlots {
    QHash<std::int64_t, int> slotOfId;
    std::vector<int> slotOfItem;

    int slotOf(std::int64_t id) const { return slotOfId.value(id, -1); }
    void addItem(std::int64_t id) {
        auto it = slotOfId.constFind(id);
        if (it == slotOfId.cend())
            it = slotOfId.insert(id, int(slotOfId.size()));
        slotOfItem.push_back(*it);
    }
};

struct CachedAnswer {
    QString query;
    QString needle;
    std::shared_ptr<const std::vector<int>> hadiths;
};

} // namespace

struct VolumeSearchIndex::Data {
    int kitaabCount = 0;
    int baabCount = 0;
    std::vector<QString> arPlain;
    std::vector<QString> arVowelled;
    std::vector<QString> uzLower;
    PieceSlices arSlices{0};
    PieceSlices uzSlices{0};
    IdSlots kitaabSlots;
    IdSlots baabSlots;
    std::vector<int> kitaabSlotOfHadith;
    std::vector<int> baabSlotOfHadith;
    std::shared_ptr<const std::vector<int>> allHadiths = std::make_shared<std::vector<int>>();
    std::list<CachedAnswer> cache;
};

VolumeSearchIndex::VolumeSearchIndex() : _d(std::make_unique<Data>()) {}

VolumeSearchIndex::VolumeSearchIndex(const QList<KitaabModel> &kitaabs,
                                     const QList<KalvoraBaabModel> &baabs,
                                     const QList<HadithModel> &hadiths)
    : _d(std::make_unique<Data>()) {
    Data &d = *_d;
    d.kitaabCount = int(kitaabs.size());
    d.baabCount = int(baabs.size());
    const std::size_t n = std::size_t(hadiths.size());
    d.arPlain.reserve(n);
    d.arVowelled.reserve(n);
    d.uzLower.reserve(n);
    d.arSlices = PieceSlices(n);
    d.uzSlices = PieceSlices(n);
    for (std::size_t h = 0; h < n; ++h) {
        const HadithModel &hadith = hadiths[qsizetype(h)];
        d.arPlain.push_back(hadith.arContentHarakatsiz);
        d.arVowelled.push_back(hadith.arContent);
        d.uzLower.push_back(SearchFold::foldText(hadith.uzContent));
        d.arSlices.add(h, hadith.arContentHarakatsiz, hadith.arContent);
        d.uzSlices.add(h, d.uzLower.back());
    }

    for (const KitaabModel &kitaab : kitaabs)
        d.kitaabSlots.addItem(kitaab.id);
    for (const KalvoraBaabModel &baab : baabs)
        d.baabSlots.addItem(baab.id);
    d.kitaabSlotOfHadith.reserve(n);
    d.baabSlotOfHadith.reserve(n);
    for (const HadithModel &hadith : hadiths) {
        d.kitaabSlotOfHadith.push_back(hadith.idKitaab ? d.kitaabSlots.slotOf(*hadith.idKitaab)
                                                       : -1);
        d.baabSlotOfHadith.push_back(d.baabSlots.slotOf(hadith.idBaab));
    }

    auto all = std::make_shared<std::vector<int>>(n);
    for (std::size_t i = 0; i < n; ++i)
        (*all)[i] = int(i);
    d.allHadiths = std::move(all);
}

VolumeSearchIndex::~VolumeSearchIndex() = default;
VolumeSearchIndex::VolumeSearchIndex(VolumeSearchIndex &&) noexcept = default;
VolumeSearchIndex &VolumeSearchIndex::operator=(VolumeSearchIndex &&) noexcept = default;

int VolumeSearchIndex::hadithCount() const {
    return int(_d->allHadiths->size());
}

QString VolumeSearchIndex::uzbekNeedle(const QString &query) {
    return SearchFold::volumeNeedle(query);
}

std::shared_ptr<const std::vector<int>> VolumeSearchIndex::matchingHadiths(const QString &query) {
    Data &d = *_d;
    if (query.isEmpty())
        return d.allHadiths;
    for (auto it = d.cache.begin(); it != d.cache.end(); ++it) {
        if (it->query == query) {
            d.cache.splice(d.cache.begin(), d.cache, it);
            return d.cache.front().hadiths;
        }
    }

    const QString needle = uzbekNeedle(query);
    std::shared_ptr<const std::vector<int>> base = d.allHadiths;
    for (const CachedAnswer &answer : d.cache) {
        if (answer.hadiths->size() < base->size() && query.contains(answer.query) &&
            needle.contains(answer.needle))
            base = answer.hadiths;
    }

    const Probe arabic(query, d.arSlices);
    const Probe uzbek(needle, d.uzSlices);
    auto found = std::make_shared<std::vector<int>>();
    if (arabic.possible || uzbek.possible) {
        // The hadiths to look at, as bits by blocks of 64.
        std::vector<std::uint64_t> wanted((d.allHadiths->size() + 63) / 64, 0);
        for (int h : *base)
            wanted[std::size_t(h) / 64] |= std::uint64_t(1) << (h % 64);
        for (std::size_t block = 0; block < wanted.size(); ++block) {
            if (!wanted[block])
                continue;
            const std::uint64_t arabicMay = wanted[block] & arabic.mayContain(d.arSlices, block);
            const std::uint64_t uzbekMay = wanted[block] & uzbek.mayContain(d.uzSlices, block);
            for (std::uint64_t bits = arabicMay | uzbekMay; bits; bits &= bits - 1) {
                const int bit = std::countr_zero(bits);
                const std::uint64_t mask = std::uint64_t(1) << bit;
                const std::size_t i = block * 64 + std::size_t(bit);
                if (((arabicMay & mask) &&
                     (arabic.foundIn(d.arPlain[i]) || arabic.foundIn(d.arVowelled[i]))) ||
                    ((uzbekMay & mask) && uzbek.foundIn(d.uzLower[i])))
                    found->push_back(int(i));
            }
        }
    }

    d.cache.push_front({query, needle, found});
    if (d.cache.size() > kCachedAnswers)
        d.cache.pop_back();
    return found;
}

VolumeSearchResult VolumeSearchIndex::filter(const QString &query) {
    const Data &d = *_d;
    const std::shared_ptr<const std::vector<int>> hadiths = matchingHadiths(query);
    VolumeSearchResult result;
    result.hadiths = *hadiths;
    if (query.isEmpty()) {
        result.kitaabs.resize(std::size_t(d.kitaabCount));
        for (int i = 0; i < d.kitaabCount; ++i)
            result.kitaabs[std::size_t(i)] = i;
        result.baabs.resize(std::size_t(d.baabCount));
        for (int i = 0; i < d.baabCount; ++i)
            result.baabs[std::size_t(i)] = i;
        return result;
    }

    std::vector<char> kitaabMarked(std::size_t(d.kitaabSlots.slotOfId.size()), 0);
    std::vector<char> baabMarked(std::size_t(d.baabSlots.slotOfId.size()), 0);
    for (int h : *hadiths) {
        if (const int slot = d.kitaabSlotOfHadith[std::size_t(h)]; slot >= 0)
            kitaabMarked[std::size_t(slot)] = 1;
        if (const int slot = d.baabSlotOfHadith[std::size_t(h)]; slot >= 0)
            baabMarked[std::size_t(slot)] = 1;
    }
    for (int i = 0; i < d.kitaabCount; ++i) {
        if (kitaabMarked[std::size_t(d.kitaabSlots.slotOfItem[std::size_t(i)])])
            result.kitaabs.push_back(i);
    }
    for (int i = 0; i < d.baabCount; ++i) {
        if (baabMarked[std::size_t(d.baabSlots.slotOfItem[std::size_t(i)])])
            result.baabs.push_back(i);
    }
    return result;
}
