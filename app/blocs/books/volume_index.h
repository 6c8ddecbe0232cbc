#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

class DownloadedBooksBloc;

// Keeps the search index in step with the volume files on disk, for the library tiles and the
// headless tools. Only the collections are indexed, each volume in its collection's box
// (data/models/collections.h).
namespace VolumeIndex {

// The index box of volume id; none for a volume outside the three collections.
std::optional<QString> boxOf(std::int64_t id);

// When "<documents>/<id>.db" exists: reads its hadiths through a connection of its own and
// builds their index records, on a worker thread (the open volume of a reading screen stays open
// and the interface thread only hands the records to the box), and fills the volume's box when
// it is empty, then sends BookAddedToHive to register. When the file does not exist: empties
// the volume's box (emptyBox). Never throws: failures go to the debug log ("Error loading to
// Hive: ..."). A second call for a volume whose loading is under way does nothing; a volume
// outside the three is never read. register may be null.
QCoro::Task<> loadToHive(std::int64_t id, DownloadedBooksBloc *downloadedBooks);

// Clears the box of volume id, then sends BookRemovedFromHive to register (which may be null).
// A failure (the box closed after sign-out, for one) is logged; no event is sent.
QCoro::Task<> emptyBox(std::int64_t id, DownloadedBooksBloc *downloadedBooks);

} // namespace VolumeIndex
