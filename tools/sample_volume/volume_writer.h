#pragma once

#include "sample_volume.h"

namespace SQLite {
class Database;
}

namespace sample_volume {

// Writes the tables of a sample volume (kalvora_kitaab, kalvora_baab, kalvora_hadith,
// kalvora_muqaddima) with their rows into the empty database db, in one transaction, and
// describes them in summary. A failure throws.
void writeVolume(SQLite::Database &db, const VolumeOptions &options, VolumeSummary &summary);

} // namespace sample_volume
