/*
 * Finds the hadiths whose Arabic or Uzbek text contains a query, and from them the kitaabs and
 * baabs to show. The constructor copies the texts, builds a bit signature per hadith and resolves
 * ids to slots; after that only the answer cache changes. matchingHadiths picks the smallest
 * usable candidate list, drops candidates by signature and confirms the rest by a real substring
 * scan. filter builds on it and marks the slots of the passing hadiths. Since even a lookup
 * reorders the cache, calls on one index must not overlap between threads.
 */
#include "blocs/sub_books/volume_search_index.h"

#include "utils/extensions/app_translator/transleyt.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>

namespace {

// Signature bits per character of text (rounded up to a power of two per hadith): about one bit
// in six is set, so each missing piece of a query rejects a hadith that lacks it five times in
// six.
constexpr std::uint64_t kSignatureBitsPerChar = 8;
constexpr int kMinSignatureLog2 = 6;
constexpr int kMaxSignatureLog2 = 26;
// Answers kept for narrowing; enough for a word typed and deleted again.
constexpr std::size_t kCachedAnswers = 24;
// Pieces of a query tested against a signature; the rest only cost time (the scan decides).
constexpr std::size_t kMaxProbeKeys = 24;

// The piece's length sits above bit 48, so pieces of different lengths never share a key: "a"
// gives 0x0001000000000061, while "a" followed by U+0000 gives 0x0002000000000061.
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
// Fibonacci hashing: the top bits of the product are well spread, and a hadith's signature of
// 2^k bits takes the top k of them.
std::uint64_t mix(std::uint64_t key) {
    return key * 0x9E3779B97F4A7C15ULL;
}

// Per-hadith signatures of one kind of text (the Arabic texts, or the lower-cased Uzbek one),
// and how often each UTF-16 unit occurs in it.
class SignatureSet {
public:
    // Only the per-hadith arrays are reserved; the size of _words depends on the text lengths,
    // which are not known yet.
    void reserve(qsizetype hadiths) {
        _offset.reserve(std::size_t(hadiths));
        _shift.reserve(std::size_t(hadiths));
    }

    // Call once per hadith, in list order: the number of earlier calls becomes the index h of
    // mayContain. Both texts share one signature, but no piece spans the border between them.
    void add(QStringView first, QStringView second = {}) {
        const std::uint64_t chars = std::uint64_t(first.size() + second.size());
        // Rounds the bit count up to a power of two: 100 characters ask for 800 bits,
        // bit_width(799) is 10, so the signature gets 1024 bits, or 16 words, and a shift of 54.
        // Empty texts give 0, which the clamp raises to 6, exactly one word.
        int log2 = std::bit_width(std::max<std::uint64_t>(chars * kSignatureBitsPerChar, 1) - 1);
        log2 = std::clamp(log2, kMinSignatureLog2, kMaxSignatureLog2);
        const std::size_t offset = _words.size();
        _offset.push_back(std::uint32_t(offset));
        _shift.push_back(std::uint8_t(64 - log2));
        _words.resize(offset + (std::size_t(1) << (log2 - 6)), 0);
        // Taken after the resize, which may move the storage.
        std::uint64_t *words = _words.data() + offset;
        const int shift = 64 - log2;
        for (QStringView text : {first, second}) {
            const char16_t *c = text.utf16();
            const qsizetype n = text.size();
            for (qsizetype i = 0; i < n; ++i) {
                ++_frequency[c[i]];
                set(words, shift, mix(pieceKey(c[i])));
                if (i + 1 < n)
                    set(words, shift, mix(pieceKey(c[i], c[i + 1])));
                if (i + 2 < n)
                    set(words, shift, mix(pieceKey(c[i], c[i + 1], c[i + 2])));
            }
        }
    }

    // Whether hadith h may contain every piece behind mixedKeys.
    bool mayContain(std::size_t h, const std::vector<std::uint64_t> &mixedKeys) const {
        const std::uint64_t *words = _words.data() + _offset[h];
        const int shift = _shift[h];
        for (std::uint64_t key : mixedKeys) {
            const std::uint64_t bit = key >> shift;
            if (!(words[bit >> 6] & (std::uint64_t(1) << (bit & 63))))
                return false;
        }
        return true;
    }

    std::uint32_t frequency(char16_t c) const { return _frequency[c]; }

private:
    static void set(std::uint64_t *words, int shift, std::uint64_t key) {
        const std::uint64_t bit = key >> shift;
        words[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }

    // The signatures of all hadiths, end to end; _offset holds the index of each one's first word.
    std::vector<std::uint64_t> _words;
    std::vector<std::uint32_t> _offset;
    // 64 minus the log2 of the signature's bit count, so that shifting a mixed key leaves a valid
    // bit number.
    std::vector<std::uint8_t> _shift;
    // One counter for every possible char16_t value, so lookups need no bounds check. Counts run
    // over all added texts together.
    std::vector<std::uint32_t> _frequency = std::vector<std::uint32_t>(65536, 0);
};

// One needle prepared for a SignatureSet: its pieces, most selective first, and the position of
// its rarest character, which the scan looks for.
struct Probe {
    // A view, not a copy: the string behind it must outlive the Probe.
    QStringView needle;
    std::vector<std::uint64_t> keys;
    qsizetype anchor = 0;

    Probe(QStringView text, const SignatureSet &set) : needle(text) {
        const char16_t *c = text.utf16();
        const qsizetype n = text.size();
        auto addKey = [this](std::uint64_t key) {
            const std::uint64_t mixed = mix(key);
            if (keys.size() < kMaxProbeKeys && std::find(keys.begin(), keys.end(), mixed) == keys.end())
                keys.push_back(mixed);
        };
        // Longer pieces go first because they occur in fewer texts and the key limit may cut off
        // the rest. "abcd" gives abc, bcd, then ab, bc, cd, then the four letters: 9 keys. A query
        // with 24 or more distinct triples is tested by triples alone.
        for (qsizetype i = 0; i + 2 < n; ++i)
            addKey(pieceKey(c[i], c[i + 1], c[i + 2]));
        for (qsizetype i = 0; i + 1 < n; ++i)
            addKey(pieceKey(c[i], c[i + 1]));
        for (qsizetype i = 0; i < n; ++i)
            addKey(pieceKey(c[i]));
        // The strict comparison keeps the earliest position among equally rare characters.
        for (qsizetype i = 1; i < n; ++i) {
            if (set.frequency(c[i]) < set.frequency(c[anchor]))
                anchor = i;
        }
    }

    // Plain substring containment: looks for the rarest character and compares around it.
    bool foundIn(QStringView haystack) const {
        const qsizetype n = needle.size();
        if (n == 0)
            return true;
        if (n > haystack.size())
            return false;
        const QChar anchorChar = needle[anchor];
        // The range in which the anchor can stand with the whole needle inside the haystack. For a
        // haystack of 10, a needle of 3 and anchor 1 it is 1 to 8; outside it the memcmp would
        // read beyond the text.
        const qsizetype last = haystack.size() - n + anchor;
        qsizetype from = anchor;
        for (;;) {
            const qsizetype at = haystack.indexOf(anchorChar, from);
            if (at < 0 || at > last)
                return false;
            if (std::memcmp(haystack.utf16() + (at - anchor), needle.utf16(),
                            std::size_t(n) * sizeof(char16_t)) == 0)
                return true;
            // Moves on by one character only, so overlapping candidates are not missed.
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
    // Equal ids share a slot: the ids 7, 9, 7 get the slots 0, 1, 0. slotOfItem gains one entry
    // per call, so it stays parallel to the list.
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
    // Shared with callers, so a list they hold survives its removal from the cache.
    std::shared_ptr<const std::vector<int>> hadiths;
};

} // namespace

// The text, signature and slot-of-hadith members are all indexed by the hadith's position and must
// be filled in the same order.
struct VolumeSearchIndex::Data {
    int kitaabCount = 0;
    int baabCount = 0;
    std::vector<QString> arPlain;
    std::vector<QString> arVowelled;
    std::vector<QString> uzLower;
    SignatureSet arSignatures;
    SignatureSet uzSignatures;
    IdSlots kitaabSlots;
    IdSlots baabSlots;
    std::vector<int> kitaabSlotOfHadith;
    std::vector<int> baabSlotOfHadith;
    std::shared_ptr<const std::vector<int>> allHadiths = std::make_shared<std::vector<int>>();
    // Most recently used answer first; the empty query is never stored.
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
    d.arSignatures.reserve(qsizetype(n));
    d.uzSignatures.reserve(qsizetype(n));
    for (const HadithModel &hadith : hadiths) {
        d.arPlain.push_back(hadith.arContentHarakatsiz);
        d.arVowelled.push_back(hadith.arContent);
        // Lower-cased here once, as uzbekNeedle does with the query, since the scan compares exact
        // UTF-16 units. The signature below must come from this same text, or it would reject real
        // matches.
        d.uzLower.push_back(hadith.uzContent.toLower());
        d.arSignatures.add(hadith.arContentHarakatsiz, hadith.arContent);
        d.uzSignatures.add(d.uzLower.back());
    }

    for (const KitaabModel &kitaab : kitaabs)
        d.kitaabSlots.addItem(kitaab.id);
    for (const KalvoraBaabModel &baab : baabs)
        d.baabSlots.addItem(baab.id);
    d.kitaabSlotOfHadith.reserve(n);
    d.baabSlotOfHadith.reserve(n);
    // Runs after both slot tables are filled. A hadith without a kitaab id, or with an id not in
    // the lists, gets -1 and marks nothing.
    for (const HadithModel &hadith : hadiths) {
        d.kitaabSlotOfHadith.push_back(hadith.idKitaab ? d.kitaabSlots.slotOf(*hadith.idKitaab) : -1);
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
    return Transleyt::toCyrilic(query).toLower();
}

std::shared_ptr<const std::vector<int>> VolumeSearchIndex::matchingHadiths(const QString &query) {
    Data &d = *_d;
    if (query.isEmpty())
        return d.allHadiths;
    // A repeated query moves its entry to the front without copying, which keeps it longest from
    // eviction.
    for (auto it = d.cache.begin(); it != d.cache.end(); ++it) {
        if (it->query == query) {
            d.cache.splice(d.cache.begin(), d.cache, it);
            return d.cache.front().hadiths;
        }
    }

    const QString needle = uzbekNeedle(query);
    std::shared_ptr<const std::vector<int>> base = d.allHadiths;
    // Starts from the shortest earlier answer that must include every match. If "ab" left 40
    // hadiths, "abc" scans at most those 40. The needles are checked too because a longer query
    // need not transliterate to a longer form of the earlier needle, and a hadith may have passed
    // through its Uzbek text alone.
    for (const CachedAnswer &answer : d.cache) {
        if (answer.hadiths->size() < base->size() && query.contains(answer.query) &&
            needle.contains(answer.needle))
            base = answer.hadiths;
    }

    const Probe arabic(query, d.arSignatures);
    const Probe uzbek(needle, d.uzSignatures);
    auto found = std::make_shared<std::vector<int>>();
    // Every base list is ascending and is walked in order, so the result is ascending as well.
    for (int h : *base) {
        const std::size_t i = std::size_t(h);
        // The Arabic signature covers both Arabic texts at once, so each is still scanned
        // separately. The Uzbek text is tried only when the Arabic ones fail.
        if ((d.arSignatures.mayContain(i, arabic.keys) &&
             (arabic.foundIn(d.arPlain[i]) || arabic.foundIn(d.arVowelled[i]))) ||
            (d.uzSignatures.mayContain(i, uzbek.keys) && uzbek.foundIn(d.uzLower[i])))
            found->push_back(h);
    }

    // The entry dropped from the back is the least recently used one.
    d.cache.push_front({query, needle, found});
    if (d.cache.size() > kCachedAnswers)
        d.cache.pop_back();
    return found;
}

VolumeSearchResult VolumeSearchIndex::filter(const QString &query) {
    const Data &d = *_d;
    const std::shared_ptr<const std::vector<int>> hadiths = matchingHadiths(query);
    VolumeSearchResult result;
    // A copy, because the shared list may also sit in the cache.
    result.hadiths = *hadiths;
    // Handled apart so that kitaabs and baabs without any hadith are listed too; marking would
    // leave them out.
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
    // Walking the items instead of the slots keeps positions ascending and returns every item that
    // shares a marked id.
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
