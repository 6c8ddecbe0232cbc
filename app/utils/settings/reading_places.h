#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Where the reader stopped in a volume: the kitaab, the baab (0 for the kitaab's hadiths that
// belong to no baab) and the hadith whose card was at the top of the view (0 for none).
struct ReadingPlace {
    std::int64_t kitaabId = 0;
    std::int64_t baabId = 0;
    std::int64_t hadithId = 0;
    bool operator==(const ReadingPlace &) const = default;
};

// The last place read in each volume, kept across runs in a small JSON file of its own beside the
// settings file ("reading_places.json"), so that recording a place while the reader scrolls never
// rewrites the settings. The file is replaced atomically and only when a place changes. A file
// that cannot be read counts as holding no places; it is never overwritten: the next place
// remembered first sets it aside (asidePath(), replacing an earlier set-aside copy), and while
// it cannot be set aside no place is stored.
class ReadingPlaces {
public:
    static constexpr const char *kFileName = "reading_places.json";

    // The program's places, beside the preferences store's file.
    static ReadingPlaces &instance();
    explicit ReadingPlaces(QString filePath);

    const QString &filePath() const { return _path; }
    // Where a file at path that cannot be read is set aside.
    static QString asidePath(const QString &path);

    std::optional<ReadingPlace> place(std::int64_t volumeId) const;
    // Returns whether the place is stored (false when the file could not be written).
    bool remember(std::int64_t volumeId, const ReadingPlace &place);
    // The volume was deleted or replaced: its place goes.
    bool forget(std::int64_t volumeId);

private:
    QString _path;
};
