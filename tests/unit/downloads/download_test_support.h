#pragma once

#include "blocs/download/download_state.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>

// Shared by the download tests.
namespace download_test {

// A state as text, so that a whole sequence compares (and prints) at once.
QString describe(const DownloadState &state);

// The documents folder of the test's isolated home.
QString documents();
// Every entry of the documents folder whose name begins with "<id>.db" (the volume file and
// any temporary file beside it).
QStringList volumeEntries(std::int64_t id);
// Removes the volume file and whatever lies beside it under its name.
void removeVolumeEntries(std::int64_t id);

// Runs "dusarkalvora-cli make-volume" from DUSAR_BIN_DIR; false when it fails.
bool makeVolume(const QString &path, int kitaabs, int hadiths, int seed = 1);

} // namespace download_test
