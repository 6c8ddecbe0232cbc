#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Which items of a volume pass a search: positions in the volume's lists, ascending.
struct VolumeSearchResult {
    std::vector<int> kitaabs;
    std::vector<int> baabs;
    std::vector<int> hadiths;
};

// The in-volume search over one volume's lists, prepared once when the volume is loaded.
//
// A hadith passes a non-empty query when its ar_content_harakatsiz or its ar_content contains the
// query as typed, or its uz_content folded (lower case, "э" as "е": SearchFold) contains
// uzbekNeedle(query); a kitaab passes
// when a passing hadith has its id as id_kitaab, a baab when a passing hadith has its id as
// id_baab. The empty query lets everything through.
//
// The answer is always exactly that rule's; what is prepared only makes it cheap: the folded
// Uzbek texts, for every hashed 1-, 2- and 3-character piece the set of hadiths whose texts have
// it (a hadith that lacks a piece of the query cannot contain it and is not scanned), and the last
// few answers (a query that contains an earlier one, with a needle that contains the earlier
// needle, can only be passed by hadiths that passed the earlier one: typing narrows).
class VolumeSearchIndex {
public:
    VolumeSearchIndex();
    VolumeSearchIndex(const QList<KitaabModel> &kitaabs, const QList<KalvoraBaabModel> &baabs,
                      const QList<HadithModel> &hadiths);
    ~VolumeSearchIndex();
    VolumeSearchIndex(VolumeSearchIndex &&) noexcept;
    VolumeSearchIndex &operator=(VolumeSearchIndex &&) noexcept;

    VolumeSearchResult filter(const QString &query);
    // The positions of the hadiths that pass query (all of them for the empty query).
    std::shared_ptr<const std::vector<int>> matchingHadiths(const QString &query);

    // The text the Uzbek translations are searched for: the query in Cyrillic script (the
    // transliteration engine), then folded like the texts (lower case, "э" as "е").
    static QString uzbekNeedle(const QString &query);

    int hadithCount() const;

private:
    struct Data;
    std::unique_ptr<Data> _d;
};
