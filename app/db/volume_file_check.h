#pragma once

#include <QByteArray>
#include <QString>

// What a volume file must be before the program takes it as a volume, and how to tell one
// volume file from another without reading it.
namespace VolumeFileCheck {

// Throws std::runtime_error, saying why, unless the file at path is a whole SQLite database that
// holds the tables of a volume: its header's page count times its page size is its length (a
// transfer cut short, even at a page's end, or padded, is refused), SQLite's quick check finds
// no fault, and "kalvora_kitaab", "kalvora_baab", "kalvora_hadith" and "kalvora_muqaddima" are
// there. The file is only read (no journal is made beside it); a slow step for a large file, to
// be run off the interface thread.
void verify(const QString &path);

// The file's identity as far as it shows without reading the file through: its size, its
// modification time and a hash of its SQLite header (which changes with every write to the
// database). Two different files, or one file rewritten, give different fingerprints; empty
// when there is no file.
QByteArray fingerprint(const QString &path);

} // namespace VolumeFileCheck
