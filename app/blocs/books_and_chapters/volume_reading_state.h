#pragma once

#include "blocs/search/volume_search_index.h"
#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"
#include "utils/debouncer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The reading state of one open volume, owned by the books-and-chapters screen while it is open:
// every kitaab, baab and hadith of the volume, the ones the current search lets through
// ("shown"), the selected kitaab, the search text and the highlight text. Every operation ends
// by emitting redrawRequested(); the screen then draws from the getters.
//
// Searching is debounced: textChanged() and search() share one Debouncer, so the filter runs
// about two delays after the last edit and only for the last query. After close() (or
// destruction) no pending or later step runs.
class VolumeReadingState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDelay{10};

    explicit VolumeReadingState(QObject *parent = nullptr);
    ~VolumeReadingState() override;

    // The screen's start: opens volume volumeId (the open volume of DbHelperDesktop), reads its
    // kitaabs, baabs and hadiths in this order, shows them all, selects the first kitaab and
    // asks for a redraw. When opening or a read fails, loading stops there: nothing is shown or
    // selected and no redraw is asked for (the failure is logged).
    QCoro::Task<> initList(qint64 volumeId);
    // The end of loading with the lists already read (tools and benchmarks): shows them all,
    // selects the first kitaab (none for an empty list), asks for a redraw. Prepares the search.
    void setVolume(QList<KitaabModel> kitaabs, QList<KalvoraBaabModel> baabs,
                   QList<HadithModel> hadiths);

    // A tap on row position of the shown kitaabs. A later search does not change the selection.
    void selectKitaab(int position, const KitaabModel &kitaab);
    // Every edit of the search field: redraws at once; after the delay sets the highlight text
    // to t(query) and hands the filter to search().
    void textChanged(const QString &query);
    // The debounced filter: after the delay applies applyFilter(query) and asks for a redraw.
    void search(const QString &query);
    // The clear button: searches for the empty text and empties the search text; the highlight
    // text stays.
    void clear();
    // The screen has closed: the pending step is dropped and every later call does nothing.
    void close();
    bool isClosed() const { return _closed; }
    // Whether a debounced step of the search is still to run (the shown lists may change yet).
    bool isSearchPending() const { return _debouncer.isPending(); }

    // The filter itself, at once and without a redraw: sets the shown lists for query.
    void applyFilter(const QString &query);

    const QString &searchText() const { return _searchText; }
    int selectedPosition() const { return _selectedPosition; }
    const std::optional<KitaabModel> &selectedKitaab() const { return _selectedKitaab; }
    const std::optional<QString> &highlightText() const { return _highlightText; }

    const QList<KitaabModel> &allKitaabs() const { return _allKitaabs; }
    const QList<KalvoraBaabModel> &allBaabs() const { return _allBaabs; }
    const QList<HadithModel> &allHadiths() const { return _allHadiths; }
    // Built on first use after each search (the screen usually needs only the kitaabs and the
    // derived lists, so a keystroke does not pay for copying thousands of hadiths). A returned
    // reference stays valid until the next search or load; copy the list to keep it longer.
    const QList<KitaabModel> &shownKitaabs() const;
    const QList<KalvoraBaabModel> &shownBaabs() const;
    const QList<HadithModel> &shownHadiths() const;

    // The lists derived from the shown ones, in stored order:
    // the shown baabs whose id_kitaab is kitaab's id (and how many there are);
    QList<KalvoraBaabModel> baabsOfKitaab(const KitaabModel &kitaab) const;
    int baabCountOfKitaab(const KitaabModel &kitaab) const;
    // the shown hadiths whose id_kitaab is kitaab's id;
    QList<HadithModel> hadithsOfKitaab(const KitaabModel &kitaab) const;
    // the shown hadiths with id_baab 0 whose id_kitaab is kitaab's kitaab_number (not its id);
    QList<HadithModel> directHadithsOfKitaab(const KitaabModel &kitaab) const;
    // the hadiths of kitaab whose id_baab is baab's id.
    QList<HadithModel> hadithsOfBaab(const KalvoraBaabModel &baab, const KitaabModel &kitaab) const;

Q_SIGNALS:
    void redrawRequested();

private:
    void _showResult(const VolumeSearchResult &result);
    // Whether result holds every item (the empty query, or one that every hadith passes).
    bool _holdsEverything(const VolumeSearchResult &result) const;

    QString _searchText;
    int _selectedPosition = 0;
    std::optional<KitaabModel> _selectedKitaab;
    std::optional<QString> _highlightText;
    QList<KitaabModel> _allKitaabs;
    QList<KalvoraBaabModel> _allBaabs;
    QList<HadithModel> _allHadiths;
    // What the last search let through; all of it while the query is empty.
    VolumeSearchResult _shown;
    bool _showingAll = true;
    mutable std::optional<QList<KitaabModel>> _shownKitaabs;
    mutable std::optional<QList<KalvoraBaabModel>> _shownBaabs;
    mutable std::optional<QList<HadithModel>> _shownHadiths;
    // Whether the item at each position of the all-lists is shown.
    std::vector<char> _baabShown;
    std::vector<char> _hadithShown;
    // Positions in the all-lists, ascending, by the id they are grouped under.
    QHash<std::int64_t, std::vector<int>> _baabsByKitaabId;
    QHash<std::int64_t, std::vector<int>> _hadithsByKitaabId;
    QHash<std::int64_t, std::vector<int>> _hadithsByBaabId;
    VolumeSearchIndex _index;
    Debouncer _debouncer{kSearchDelay};
    bool _closed = false;
};
