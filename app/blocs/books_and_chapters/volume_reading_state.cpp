/*
 * Holds a loaded volume as three full lists and represents a search result as positions into them
 * plus per-item flags. setVolume() must run first: it sizes the flags and builds the position
 * groups and the search index, all of which refer to the same list order. A query then passes
 * through the debouncer to applyFilter(), and _showResult() stores the positions, drops the cached
 * lists and resets the flags. The shown lists are copied lazily from the positions, while the
 * per-kitaab and per-baab queries walk a group and test the flags.
 */
#include "blocs/books_and_chapters/volume_reading_state.h"

#include "core/logging.h"
#include "db/db_helper_desktop.h"
#include "utils/interface_text.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace {
// Gives group() something that outlives the call to return by reference when an id has no entry.
const std::vector<int> kNoPositions;

const std::vector<int> &group(const QHash<std::int64_t, std::vector<int>> &groups,
                              std::int64_t id) {
    const auto it = groups.constFind(id);
    return it == groups.cend() ? kNoPositions : *it;
}
} // namespace

VolumeReadingState::VolumeReadingState(QObject *parent) : QObject(parent) {}

VolumeReadingState::~VolumeReadingState() = default;

QCoro::Task<> VolumeReadingState::initList(qint64 volumeId) {
    QPointer<VolumeReadingState> self(this);
    try {
        co_await DbHelperDesktop::openBbById(volumeId);
        // The object may have been destroyed while the volume was opening, so self is tested
        // before the member _closed is read.
        if (!self || _closed)
            co_return;
        // Read into locals first: if a later read throws, the lists already held stay untouched.
        QList<KitaabModel> kitaabs = DbHelperDesktop::getkitab();
        QList<KalvoraBaabModel> baabs = DbHelperDesktop::getSections();
        QList<HadithModel> hadiths = DbHelperDesktop::getHadisList();
        setVolume(std::move(kitaabs), std::move(baabs), std::move(hadiths));
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote() << "Loading volume " + QString::number(volumeId) +
                                           " failed: " + QString::fromUtf8(error.what());
    }
}

void VolumeReadingState::setVolume(QList<KitaabModel> kitaabs, QList<KalvoraBaabModel> baabs,
                                   QList<HadithModel> hadiths) {
    if (_closed)
        return;
    _allKitaabs = std::move(kitaabs);
    _allBaabs = std::move(baabs);
    _allHadiths = std::move(hadiths);
    _showingAll = true;
    // Empty positions do not mean an empty view here, because the getters ignore _shown while
    // _showingAll is true.
    _shown = {};
    _shownKitaabs.reset();
    _shownBaabs.reset();
    _shownHadiths.reset();
    _baabShown.assign(std::size_t(_allBaabs.size()), 1);
    _hadithShown.assign(std::size_t(_allHadiths.size()), 1);

    _baabsByKitaabId.clear();
    _hadithsByKitaabId.clear();
    _hadithsByBaabId.clear();
    for (int i = 0; i < int(_allBaabs.size()); ++i)
        _baabsByKitaabId[_allBaabs[i].idKitaab].push_back(i);
    for (int i = 0; i < int(_allHadiths.size()); ++i) {
        const HadithModel &hadith = _allHadiths[i];
        // A hadith without a kitaab id enters no kitaab group, but it is still grouped by its baab
        // id below.
        if (hadith.idKitaab)
            _hadithsByKitaabId[*hadith.idKitaab].push_back(i);
        _hadithsByBaabId[hadith.idBaab].push_back(i);
    }
    _index = VolumeSearchIndex(_allKitaabs, _allBaabs, _allHadiths);

    if (_allKitaabs.isEmpty())
        _selectedKitaab.reset();
    else
        _selectedKitaab = _allKitaabs.first();
    Q_EMIT redrawRequested();
}

void VolumeReadingState::selectKitaab(int position, const KitaabModel &kitaab) {
    if (_closed)
        return;
    _selectedPosition = position;
    _selectedKitaab = kitaab;
    Q_EMIT redrawRequested();
}

void VolumeReadingState::textChanged(const QString &query) {
    if (_closed)
        return;
    _searchText = query;
    // The query is captured by value because the step runs after the caller's reference may be
    // gone. Its call to search() starts a second wait on the same debouncer, so with a 10 ms delay
    // the filter follows about 20 ms after the last edit.
    _debouncer.run([this, query] {
        _highlightText = t(query);
        search(query);
        if (!_closed)
            Q_EMIT redrawRequested();
    });
    Q_EMIT redrawRequested();
}

void VolumeReadingState::search(const QString &query) {
    if (_closed)
        return;
    _debouncer.run([this, query] {
        applyFilter(query);
        Q_EMIT redrawRequested();
    });
}

void VolumeReadingState::clear() {
    if (_closed)
        return;
    // The search text empties at once, but the shown lists keep the old result until the debounced
    // filter has run.
    search(QString());
    _searchText.clear();
    Q_EMIT redrawRequested();
}

void VolumeReadingState::close() {
    _closed = true;
    _debouncer.cancel();
}

void VolumeReadingState::applyFilter(const QString &query) {
    if (_closed)
        return;
    _showResult(_index.filter(query));
}

void VolumeReadingState::_showResult(const VolumeSearchResult &result) {
    _showingAll = _holdsEverything(result);
    _shown = result;
    _shownKitaabs.reset();
    _shownBaabs.reset();
    _shownHadiths.reset();
    // assign() keeps the flag count and overwrites the old values, so nothing from the previous
    // search stays marked.
    _baabShown.assign(_baabShown.size(), _showingAll ? 1 : 0);
    _hadithShown.assign(_hadithShown.size(), _showingAll ? 1 : 0);
    if (_showingAll)
        return;
    for (int i : result.baabs)
        _baabShown[std::size_t(i)] = 1;
    for (int i : result.hadiths)
        _hadithShown[std::size_t(i)] = 1;
}

// Comparing sizes is enough as long as a result lists no position twice: with 3 kitaabs, 20 baabs
// and 100 hadiths, a result of 3, 20 and 99 is a partial one.
bool VolumeReadingState::_holdsEverything(const VolumeSearchResult &result) const {
    return result.kitaabs.size() == std::size_t(_allKitaabs.size()) &&
           result.baabs.size() == std::size_t(_allBaabs.size()) &&
           result.hadiths.size() == std::size_t(_allHadiths.size());
}

namespace {
template <typename Record>
const QList<Record> &shownList(const QList<Record> &all, const std::vector<int> &positions,
                               bool showingAll, std::optional<QList<Record>> &cache) {
    // The full list is returned by reference, so an unfiltered view copies nothing and leaves the
    // cache empty.
    if (showingAll)
        return all;
    if (!cache) {
        QList<Record> shown;
        shown.reserve(qsizetype(positions.size()));
        for (int i : positions)
            shown.append(all[i]);
        cache = std::move(shown);
    }
    return *cache;
}
} // namespace

const QList<KitaabModel> &VolumeReadingState::shownKitaabs() const {
    return shownList(_allKitaabs, _shown.kitaabs, _showingAll, _shownKitaabs);
}

const QList<KalvoraBaabModel> &VolumeReadingState::shownBaabs() const {
    return shownList(_allBaabs, _shown.baabs, _showingAll, _shownBaabs);
}

const QList<HadithModel> &VolumeReadingState::shownHadiths() const {
    return shownList(_allHadiths, _shown.hadiths, _showingAll, _shownHadiths);
}

QList<KalvoraBaabModel> VolumeReadingState::baabsOfKitaab(const KitaabModel &kitaab) const {
    QList<KalvoraBaabModel> baabs;
    // Groups were filled in ascending position, so the result keeps stored order without sorting.
    for (int i : group(_baabsByKitaabId, kitaab.id)) {
        if (_baabShown[std::size_t(i)])
            baabs.append(_allBaabs[i]);
    }
    return baabs;
}

int VolumeReadingState::baabCountOfKitaab(const KitaabModel &kitaab) const {
    int count = 0;
    for (int i : group(_baabsByKitaabId, kitaab.id))
        count += _baabShown[std::size_t(i)] ? 1 : 0;
    return count;
}

QList<HadithModel> VolumeReadingState::hadithsOfKitaab(const KitaabModel &kitaab) const {
    QList<HadithModel> hadiths;
    for (int i : group(_hadithsByKitaabId, kitaab.id)) {
        if (_hadithShown[std::size_t(i)])
            hadiths.append(_allHadiths[i]);
    }
    return hadiths;
}

QList<HadithModel> VolumeReadingState::directHadithsOfKitaab(const KitaabModel &kitaab) const {
    QList<HadithModel> hadiths;
    // For a kitaab with id 12 and kitaabNumber 3 this looks up group 3, whereas hadithsOfKitaab()
    // looks up group 12.
    for (int i : group(_hadithsByKitaabId, kitaab.kitaabNumber)) {
        if (_hadithShown[std::size_t(i)] && _allHadiths[i].idBaab == 0)
            hadiths.append(_allHadiths[i]);
    }
    return hadiths;
}

QList<HadithModel> VolumeReadingState::hadithsOfBaab(const KalvoraBaabModel &baab,
                                                     const KitaabModel &kitaab) const {
    QList<HadithModel> hadiths;
    for (int i : group(_hadithsByBaabId, baab.id)) {
        const HadithModel &hadith = _allHadiths[i];
        // The baab group alone is not enough: group 0, for example, gathers hadiths with idBaab 0
        // from all kitaabs. An unset idKitaab compares unequal to any id, so such a hadith is left
        // out.
        if (_hadithShown[std::size_t(i)] && hadith.idKitaab == kitaab.id)
            hadiths.append(hadith);
    }
    return hadiths;
}
