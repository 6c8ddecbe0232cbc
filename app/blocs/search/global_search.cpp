/*
 * Runs a query over three fixed lists of records and keeps the matches as positions into those
 * lists. updateResults turns the query into an Arabic and an Uzbek needle, search answers them
 * from the recent answers or from the indexes, and updateCurrentResults lays the answer out under
 * the chosen filter for the current... readers. The cached answer and the shown one share the same
 * Result objects, so what the timer adds to a shown Result also serves the next, longer query. The
 * shown layout must be rebuilt after each change of results or filter, because the readers combine
 * its starts with the result lists.
 */
#include "blocs/search/global_search.h"

#include "blocs/search/search_fold.h"
#include "blocs/search/search_index_cache.h"

#include <algorithm>

namespace {
// Enough for a few words typed and deleted again.
constexpr std::size_t kCachedAnswers = 32;
// Answers with fewer records get no followers: the next letter reads their texts quickly.
constexpr std::size_t kFollowersFrom = 256;
// How long one piece of filling the followers may take.
constexpr int kFollowersSliceUs = 1000;

// The first places (fromFirstAt, one per record of fromRecords) of records, a part of
// fromRecords; both ascending. Empty when the places are not known.
std::vector<std::uint32_t> firstPlacesOf(const std::vector<int> &records,
                                         const std::vector<int> &fromRecords,
                                         const std::vector<std::uint32_t> &fromFirstAt) {
    std::vector<std::uint32_t> out;
    // A count that differs from the records means the places were never worked out; the empty
    // return passes that on.
    if (fromFirstAt.size() != fromRecords.size())
        return out;
    out.reserve(records.size());
    std::size_t j = 0;
    for (int r : records) {
        // Both lists ascend, so j only moves forward and one pass is enough. With records {3, 9},
        // fromRecords {1, 3, 9} and fromFirstAt {5, 0, 12} the outcome is {0, 12}.
        while (j < fromRecords.size() && fromRecords[j] < r)
            ++j;
        // A record missing from fromRecords has no known place. Returning nothing at all keeps the
        // rule that places are either one per record or absent.
        if (j == fromRecords.size() || fromRecords[j] != r)
            return {};
        out.push_back(fromFirstAt[j]);
    }
    return out;
}
} // namespace

const std::shared_ptr<const GlobalSearch::Result> &GlobalSearch::noResults() {
    // One shared empty Result stands for every empty list, so the entries of _searchResults are
    // never null and the readers dereference them unchecked.
    static const std::shared_ptr<const Result> empty = std::make_shared<const Result>();
    return empty;
}

QString GlobalSearch::key(int collection) {
    return kCollectionTable[size_t(collection)].key();
}

GlobalSearch::GlobalSearch(QList<HiveHadith> sarvona, QList<HiveHadith> tolmir,
                           QList<HiveHadith> kamrabod, bool darkAtCreation, QObject *parent)
    : QObject(parent), _lists{std::move(sarvona), std::move(tolmir), std::move(kamrabod)},
      _dark(darkAtCreation) {
    _followersTimer.setSingleShot(true);
    // With a zero interval each piece runs from the event loop, after control has gone back to it,
    // and not inside the call that started the timer.
    _followersTimer.setInterval(0);
    connect(&_followersTimer, &QTimer::timeout, this, &GlobalSearch::fillSomeFollowers);
    // This has to come before updateCurrentResults, which counts the records behind each of these
    // pointers.
    _searchResults.fill(noResults());
    updateCurrentResults();
}

GlobalSearch::~GlobalSearch() = default;

bool GlobalSearch::nothingIndexed() const {
    return std::all_of(_lists.begin(), _lists.end(),
                       [](const QList<HiveHadith> &list) { return list.isEmpty(); });
}

const CollectionSearchIndex &GlobalSearch::index(int collection,
                                                 CollectionSearchIndex::Texts texts) {
    auto &index = texts == CollectionSearchIndex::Texts::arabic ? _arabicIndexes[size_t(collection)]
                                                                : _indexes[size_t(collection)];
    // Fetched at first use and then held here, so the reference returned stays valid as long as
    // this object, even when the cache forgets the list. The first call can block while the index
    // is built.
    if (!index)
        index = SearchIndexCache::indexFor(_lists[size_t(collection)], texts);
    return *index;
}

GlobalSearch::Answer GlobalSearch::search(const QString &arabic, const QString &needle) {
    for (auto it = _answers.begin(); it != _answers.end(); ++it) {
        if (it->arabic == arabic && it->needle == needle) {
            // Moving the entry to the front keeps the list in order of last use and makes the
            // front the answer about to be shown, which startFollowers relies on. Splicing moves
            // the node without copying, so the iterator stays valid.
            _answers.splice(_answers.begin(), _answers, it);
            return _answers.front().answer;
        }
    }
    // The smallest earlier answer whose needles this query's contain holds every match; of equal
    // ones the longest needles, whose first places lie furthest on.
    const CachedAnswer *narrowest = nullptr;
    std::size_t narrowestSize = 0;
    for (const CachedAnswer &cached : _answers) {
        // A record that holds both needles holds both of the cached ones (the empty Arabic
        // needle of an Uzbek query included).
        if (!arabic.contains(cached.arabic) || !needle.contains(cached.needle))
            continue;
        // One cached answer serves all collections, so answers are compared by their total number
        // of records.
        std::size_t size = 0;
        for (const auto &results : cached.answer)
            size += results->records.size();
        if (!narrowest || size < narrowestSize ||
            (size == narrowestSize && cached.arabic.size() + cached.needle.size() >
                                          narrowest->arabic.size() + narrowest->needle.size())) {
            // A pointer into the list is good here: nothing is added or removed until the new
            // answer is stored at the end, after its last use.
            narrowest = &cached;
            narrowestSize = size;
        }
    }
    // Where the cached needles first stand in this query's (0 when they only grew at the end).
    const std::size_t arabicOffset = narrowest && !narrowest->arabic.isEmpty()
                                         ? std::size_t(arabic.indexOf(narrowest->arabic))
                                         : 0;
    const std::size_t uzbekOffset = narrowest && !narrowest->needle.isEmpty()
                                        ? std::size_t(needle.indexOf(narrowest->needle))
                                        : 0;
    Answer answer;
    for (int c = 0; c < kCollections; ++c) {
        if (_lists[size_t(c)].isEmpty()) {
            answer[size_t(c)] = noResults();
            continue;
        }
        // The cards' Uzbek lengths come from this index, also for a query in Arabic letters
        // alone: without it every result's Uzbek text would be decoded to measure it.
        index(c);
        const Result *earlier = narrowest ? narrowest->answer[size_t(c)].get() : nullptr;
        const std::vector<int> *within = earlier ? &earlier->records : nullptr;
        auto result = std::make_shared<Result>();
        if (!arabic.isEmpty()) {
            if (narrowest && narrowest->arabic == arabic) {
                // Every record of the earlier answer holds these very Arabic words.
                result->records = earlier->records;
                result->arabicFirstAt = earlier->arabicFirstAt;
            } else {
                // A bound is given only when the cached answer had an Arabic needle; otherwise its
                // arabicFirstAt holds no places to start from.
                CollectionSearchIndex::Earlier bound;
                if (earlier && !narrowest->arabic.isEmpty())
                    bound = {&earlier->records, &earlier->arabicFirstAt, arabicOffset};
                auto matches = index(c, CollectionSearchIndex::Texts::arabic)
                                   .findMatches(arabic, within, bound);
                result->records = std::move(matches.records);
                result->arabicFirstAt = std::move(matches.firstAt);
            }
            // The Uzbek needle is then looked for only among the records that passed the Arabic
            // one, which is how both conditions are joined.
            within = &result->records;
        }
        if (!needle.isEmpty()) {
            CollectionSearchIndex::Earlier bound;
            if (earlier && !narrowest->needle.isEmpty()) {
                // The places belong to the earlier answer's records, not to within, which the
                // Arabic step may have cut down: from {2, 5, 8} to {5}, say. That is why both
                // lists are handed over.
                bound = {&earlier->records, &earlier->uzbekFirstAt, uzbekOffset};
                // One more letter at the end: what follows the earlier needle tells.
                if (uzbekOffset == 0 && needle.size() == narrowest->needle.size() + 1)
                    bound.followers = &earlier->uzbekFollowers;
            }
            auto matches = index(c).findMatches(needle, within, bound);
            // This must run before result->records is replaced below: it needs the old records to
            // carry their Arabic places over to the ones that remain.
            if (!arabic.isEmpty())
                result->arabicFirstAt =
                    firstPlacesOf(matches.records, result->records, result->arabicFirstAt);
            result->records = std::move(matches.records);
            result->uzbekFirstAt = std::move(matches.firstAt);
        }
        answer[size_t(c)] = std::move(result);
    }
    // Copying the answer copies only the pointers, so the cache and the caller hold the same
    // Result objects.
    _answers.push_front({arabic, needle, answer});
    // The entry at the back is the one unused for longest, since hits and new answers go to the
    // front.
    if (_answers.size() > kCachedAnswers)
        _answers.pop_back();
    return answer;
}

void GlobalSearch::updateResults(const QString &query) {
    _query = query;
    _uzbekHighlight = query;
    _arabicNeedle.clear();
    if (query.isEmpty()) {
        // The recent answers are left alone, so a query typed again after clearing the field is
        // still found among them.
        _searchResults.fill(noResults());
    } else if (SearchFold::hasArabicLetters(query)) {
        _arabicNeedle = SearchFold::arabicNeedle(query);
        _uzbekHighlight = SearchFold::nonArabicPart(query);
        // When the query has Arabic words only, the rest is empty and so is the needle, and search
        // then skips the Uzbek step.
        const QString rest = _uzbekHighlight;
        _searchResults =
            search(_arabicNeedle, rest.isEmpty() ? QString() : SearchFold::globalNeedle(rest));
    } else {
        _searchResults = search(QString(), SearchFold::globalNeedle(query));
    }
    // The layout is rebuilt and announced first; the followers are only a help for the next key
    // and come last.
    updateCurrentResults();
    startFollowers();
}

void GlobalSearch::startFollowers() {
    // Only the answer shown is worked on; the others let go of what they had.
    for (auto it = std::next(_answers.begin()); it != _answers.end(); ++it)
        for (const auto &result : it->answer)
            if (result)
                result->uzbekFollowers = {};
    // A piece still pending was meant for the answer shown before.
    _followersTimer.stop();
    // The comparison is by pointer: it holds only if the front answer is the very one on show.
    // After an empty query the front is still the last real answer, which must not be worked on.
    if (_answers.empty() || _answers.front().needle.isEmpty() ||
        _answers.front().answer != _searchResults)
        return;
    // A small answer is read quickly anyway.
    std::size_t records = 0;
    for (const auto &result : _searchResults)
        records += result->records.size();
    // The count is the total over the collections: 255 records start nothing, 256 start the timer.
    if (records >= kFollowersFrom)
        _followersTimer.start();
}

void GlobalSearch::fillSomeFollowers() {
    // The timer fires later than it was started, so the match between the front answer and the
    // shown one is checked again before its needle is used.
    if (_answers.empty() || _answers.front().answer != _searchResults)
        return;
    const QString &needle = _answers.front().needle;
    // A short piece at a time, so that a key pressed meanwhile waits for little.
    const QDeadlineTimer deadline{std::chrono::microseconds(kFollowersSliceUs), Qt::PreciseTimer};
    for (int c = 0; c < kCollections; ++c) {
        const Result &result = *_searchResults[size_t(c)];
        if (result.records.empty())
            continue;
        // The one deadline covers all collections together. When it cuts the work short, the timer
        // is set for another turn, which walks the collections from the first again; progress is
        // kept in each Result's uzbekFollowers, not here.
        if (!index(c).fillFollowers(needle, result.records, result.uzbekFirstAt,
                                    result.uzbekFollowers, deadline)) {
            _followersTimer.start();
            return;
        }
    }
}

int GlobalSearch::resultCount(int collection) const {
    return int(_searchResults[size_t(collection)]->records.size());
}

QList<HiveHadith> GlobalSearch::searchResults(int collection) const {
    QList<HiveHadith> records;
    const QList<HiveHadith> &list = _lists[size_t(collection)];
    // Positions stay valid because the lists do not change after construction.
    for (int position : _searchResults[size_t(collection)]->records)
        records.append(list[position]);
    return records;
}

void GlobalSearch::setSelectedIndex(int index) {
    // Filter 0 shows everything and filter c + 1 shows collection c, so kCollections itself is
    // still a valid value. Others leave the state as it was.
    if (index < 0 || index > kCollections)
        return;
    const bool changed = index != _selectedIndex;
    _selectedIndex = index;
    // This goes out before the shown list is rebuilt: a slot that reads the list or its count here
    // still gets the old filter's, and the new one comes with currentResultsChanged.
    if (changed)
        Q_EMIT selectedIndexChanged();
    updateCurrentResults();
}

void GlobalSearch::updateCurrentResults() {
    _shownCollections.clear();
    _shownStarts.clear();
    _currentCount = 0;
    for (int c = 0; c < kCollections; ++c) {
        if (_selectedIndex != 0 && _selectedIndex != c + 1)
            continue;
        _shownCollections.push_back(c);
        // Each start is the number of results before that collection. Counts of 3, 0 and 4 under
        // filter 0 give starts 0, 3, 3 and a total of 7.
        _shownStarts.push_back(_currentCount);
        _currentCount += resultCount(c);
    }
    Q_EMIT currentResultsChanged();
}

int GlobalSearch::currentCount() const {
    return _currentCount;
}

GlobalSearch::Origin GlobalSearch::currentOrigin(int position) const {
    // position must lie from 0 to currentCount() - 1. Searching from the last start backwards
    // passes over empty collections: with starts 0, 3, 3, position 3 lands in the third
    // collection, not in the empty second that begins at the same place. Position 2 goes back to
    // the first.
    std::size_t i = _shownStarts.size() - 1;
    while (i > 0 && position < _shownStarts[i])
        --i;
    const int c = _shownCollections[i];
    return {c, _searchResults[size_t(c)]->records[size_t(position - _shownStarts[i])]};
}

const HiveHadith &GlobalSearch::currentAt(int position) const {
    const Origin origin = currentOrigin(position);
    return _lists[size_t(origin.collection)][origin.record];
}

int GlobalSearch::currentShownLength(int position, CollectionSearchIndex::Texts texts) const {
    const Origin origin = currentOrigin(position);
    return shownLength(origin.collection, origin.record, texts);
}

int GlobalSearch::shownLength(int collection, int record,
                              CollectionSearchIndex::Texts texts) const {
    const bool arabic = texts == CollectionSearchIndex::Texts::arabic;
    // The stored pointers are read directly instead of through index(), which could build an index
    // or wait for one just to measure a text.
    const auto &index = arabic ? _arabicIndexes[size_t(collection)] : _indexes[size_t(collection)];
    if (index)
        return index->shownLength(record);
    const HiveHadith &hadith = _lists[size_t(collection)][record];
    return int(arabic ? hadith.arContent.text().size() : hadith.uzContent.text().size());
}

void GlobalSearch::currentOrigins(int first, std::span<Origin> origins) const {
    std::size_t done = 0;
    for (std::size_t i = 0; i < _shownCollections.size() && done < origins.size(); ++i) {
        const int c = _shownCollections[i];
        const std::vector<int> &results = _searchResults[size_t(c)]->records;
        // This collection's part of the shown list, from where the positions asked for begin.
        const int from = std::max(0, first + int(done) - _shownStarts[i]);
        // Collections that end before the first position give nothing, as from is then past their
        // results. With counts 3, 0, 4, first 2 and four origins, the first collection gives one,
        // the second none and the third its first three.
        for (std::size_t r = std::size_t(from); r < results.size() && done < origins.size();
             ++r, ++done)
            origins[done] = {c, results[r]};
    }
    Q_ASSERT(done == origins.size());
}

QList<HiveHadith> GlobalSearch::currentResults() const {
    QList<HiveHadith> records;
    records.reserve(_currentCount);
    // Going through currentAt keeps the records in the same order as the positions of the shown
    // list.
    for (int i = 0; i < _currentCount; ++i)
        records.append(currentAt(i));
    return records;
}
