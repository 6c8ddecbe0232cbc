#pragma once

#include "blocs/search/collection_search_index.h"
#include "data/models/collections.h"
#include "db/hive/hive_hadith.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <vector>

// The global search over the three indexed collections: what the search page shows, kept while
// the page is open. The page hands it every change of the query (updateResults) and the reader's
// choice of filter (setSelectedIndex).
//
// A record of a collection matches a non-empty query when its uzContent, folded (lower case,
// "э" as "е"), contains SearchFold::globalNeedle(query): the query in lower case, converted to
// Cyrillic, folded. Matches are listed in list order (ascending hadith id).
//
// A query holding Arabic letters also searches the Arabic texts: a record matches when its
// arContent or arContentHarakatsiz, without vowel signs and the other Arabic marks, contains the
// query's Arabic words (SearchFold::arabicNeedle) and, when the query has other words too, its
// Uzbek text contains those (SearchFold::nonArabicPart, as a query of their own would).
class GlobalSearch : public QObject {
    Q_OBJECT
public:
    // The collections in the order of the lists, of the result keys and of the filters 1 to 3.
    enum Collection { Sarvona = 0, Tolmir = 1, Kamrabod = 2 };
    static constexpr int kCollections = int(kCollectionCount);
    // The result key of a collection, from the collections table.
    static QString key(int collection);

    GlobalSearch(QList<HiveHadith> sarvona, QList<HiveHadith> tolmir, QList<HiveHadith> kamrabod,
                 bool darkAtCreation = false, QObject *parent = nullptr);
    ~GlobalSearch() override;

    const QList<HiveHadith> &list(int collection) const { return _lists[size_t(collection)]; }
    // True when none of the three lists holds a record (nothing is indexed).
    bool nothingIndexed() const;
    bool darkAtCreation() const { return _dark; }

    // Runs the search for query (every result list empty for the empty query) and then shows the
    // results under the chosen filter.
    void updateResults(const QString &query);
    QString query() const { return _query; }
    // What the result cards mark: in the Uzbek text, the query (for a query holding Arabic
    // letters, its other words); in the Arabic text, the Arabic words without their marks (empty
    // when the query has none, and the cards then show no Arabic text).
    QString uzbekHighlight() const { return _uzbekHighlight; }
    QString arabicNeedle() const { return _arabicNeedle; }

    // The number of results of a collection.
    int resultCount(int collection) const;
    // The results of a collection, as records.
    QList<HiveHadith> searchResults(int collection) const;

    // The chosen filter: 0 all collections, 1 to 3 one of them.
    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);

    // The list shown (currentResults): by the filter, one collection's results or all three
    // joined in collection order.
    int currentCount() const;
    const HiveHadith &currentAt(int position) const;
    // Where the record at position of the shown list comes from: its collection and its place in
    // that collection's list. Stays the same record's for every query while the page is open.
    struct Origin {
        int collection = 0;
        int record = 0;
        bool operator==(const Origin &) const = default;
    };
    Origin currentOrigin(int position) const;
    // How long the shown text of that record is (CollectionSearchIndex::shownLength), known
    // without decoding the text; the decoded text's length when the index of those texts has
    // not been built.
    int currentShownLength(int position, CollectionSearchIndex::Texts texts) const;
    // The same for any record of a collection.
    int shownLength(int collection, int record, CollectionSearchIndex::Texts texts) const;
    // The origins of the positions first, first + 1, ... of the shown list, one per entry of
    // origins (which must not reach past the list's end), in one pass.
    void currentOrigins(int first, std::span<Origin> origins) const;
    QList<HiveHadith> currentResults() const;
    // Whether what follows the shown answer's needle is still being worked out between
    // keystrokes (a turn of the event loop at a time).
    bool fillingFollowers() const { return _followersTimer.isActive(); }

Q_SIGNALS:
    void currentResultsChanged();
    void selectedIndexChanged();

private:
    // One collection's answer: the matching records and, where known, where the Uzbek and the
    // Arabic needles first stand in each (CollectionSearchIndex::Matches::firstAt), so that a
    // longer query is looked for in each text only from where it can stand.
    struct Result {
        std::vector<int> records;
        std::vector<std::uint32_t> uzbekFirstAt;
        std::vector<std::uint32_t> arabicFirstAt;
        // What follows the Uzbek needle in each record, filled between keystrokes for the
        // answer shown (and dropped when another one is shown).
        mutable CollectionSearchIndex::Followers uzbekFollowers;
    };
    using Answer = std::array<std::shared_ptr<const Result>, kCollections>;
    static const std::shared_ptr<const Result> &noResults();
    struct CachedAnswer {
        QString arabic;
        QString needle;
        Answer answer;
    };

    const CollectionSearchIndex &
    index(int collection, CollectionSearchIndex::Texts texts = CollectionSearchIndex::Texts::uzbek);
    // The records whose Arabic texts hold arabic (skipped when empty) and whose Uzbek text holds
    // needle.
    Answer search(const QString &arabic, const QString &needle);
    void updateCurrentResults();
    // Between keystrokes: what follows the shown answer's needle in each of its records, so
    // that the answer to one more letter rules out most records without reading them.
    void startFollowers();
    void fillSomeFollowers();

    std::array<QList<HiveHadith>, kCollections> _lists;
    std::array<std::shared_ptr<const CollectionSearchIndex>, kCollections> _indexes;
    std::array<std::shared_ptr<const CollectionSearchIndex>, kCollections> _arabicIndexes;
    QString _uzbekHighlight;
    QString _arabicNeedle;
    bool _dark = false;
    QString _query;
    Answer _searchResults;
    int _selectedIndex = 0;
    // The collections shown and where each begins in the shown list.
    std::vector<int> _shownCollections;
    std::vector<int> _shownStarts;
    int _currentCount = 0;
    // Recent answers: an extended query is looked for only among the answers to a shorter one,
    // and a query typed again (deleting back) is answered at once.
    std::list<CachedAnswer> _answers;
    QTimer _followersTimer;
};
