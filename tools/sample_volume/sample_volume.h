#pragma once

// Sample volumes: databases with the shape of a real collection (kitaabs, baabs of very different
// sizes, hadiths that belong to a kitaab directly, a few without a kitaab, vowelled Arabic with its
// unvowelled twin, Uzbek Cyrillic HTML translations, the volume's own introduction), all text
// built from the tables in word_tables.h. Used by dusarkalvora-cli make-volume, the tests and the
// benchmarks. The pieces: sample_rng.h (the generator), word_tables.h, text_builders (texts),
// volume_plan (the tree), volume_writer (the tables, through SQLiteCpp).

#include <QString>

#include <cstdint>

// The size of a sample volume. The defaults give a full collection: about 7,500 hadiths and
// about 25 MB of text.
struct VolumeOptions {
    std::uint64_t seed = 1;
    int kitaabs = 80;
    int hadiths = 7500;
};

// What a generated volume holds.
struct VolumeSummary {
    int kitaabs = 0;
    int baabs = 0;
    int hadiths = 0;
    int muqaddimaSections = 0;
    // UTF-8 bytes of all text columns together.
    std::int64_t textBytes = 0;
    // The hadith count of the largest baab.
    int largestBaab = 0;
};

// The accepted ranges of the options.
inline constexpr int kMaxVolumeKitaabs = 10000;
inline constexpr int kMaxVolumeHadiths = 1000000;

// Writes a sample volume database (tables kalvora_kitaab, kalvora_baab, kalvora_hadith and
// kalvora_muqaddima) at path, replacing a file that is there. The same options always give the
// same rows. The file appears only when it is complete. Returns false on failure, with the reason
// in error when it is given.
bool generateVolume(const QString &path, const VolumeOptions &options, QString *error = nullptr,
                    VolumeSummary *summary = nullptr);
