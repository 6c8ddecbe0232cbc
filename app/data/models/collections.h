#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The hadith collections the reader indexes, searches and bookmarks: every place that names a
// collection (its volume id, its search-index box, its key in search results, its titles and its
// badge) reads it from this table, so a collection is one row here.
struct Collection {
    std::int64_t id;           // the volume id
    const char *box;           // the search-index box of the volume
    const char *resultKey;     // the collection's key in search results
    const char *latinTitle;    // UTF-8
    const char *cyrillicTitle; // UTF-8
    char16_t badgeLetter;      // the letter on a search result's badge
    std::uint32_t badgeRgb;    // the badge's colour, 0xRRGGBB

    QString boxName() const { return QString::fromLatin1(box); }
    QString key() const { return QString::fromLatin1(resultKey); }
    QString title() const { return QString::fromUtf8(latinTitle); }
    QString cyrillic() const { return QString::fromUtf8(cyrillicTitle); }
};

// In the order the reader lists them (selection rows, search chips, search results).
inline constexpr std::array<Collection, 3> kCollectionTable{{
    {236, "sarvonaBox", "sarvona", "Sahihul Sarvona", "Саҳиҳул Сарвона", u'S', 0x004E2E},
    {365, "tolmirBox", "tolmir", "Sahihi Tolmir", "Саҳиҳи Толмир", u'T', 0x154667},
    {366, "kamrabodBox", "kamrabod", "Sunani Kamrabod", "Сунани Камрабод", u'K', 0x8F4C35},
}};

inline constexpr std::size_t kCollectionCount = kCollectionTable.size();

// The volume ids of the table, in its order.
inline constexpr std::array<std::int64_t, kCollectionCount> collectionIds() {
    std::array<std::int64_t, kCollectionCount> ids{};
    for (std::size_t i = 0; i < kCollectionCount; ++i)
        ids[i] = kCollectionTable[i].id;
    return ids;
}

// The row of a volume id or of a box name; none for any other.
const Collection *collectionById(std::int64_t id);
const Collection *collectionByBox(QStringView box);
// The box names of the table, in its order.
QStringList collectionBoxes();
