#pragma once

#include "data/repositories/volume_file_service.h"

#include <cstdint>
#include <memory>

// The file download and delete service: writes volume files into the documents folder and
// removes them. One process-wide instance (instance()); every MainRepository shares it.
class Singleton final : public VolumeFileService {
public:
    static std::shared_ptr<Singleton> instance();

    // Streams url into a temporary file beside path, which replaces path only once the whole
    // body has arrived and been written and is a whole volume database (VolumeFileCheck::verify):
    // a reply status of 200-299, exactly the announced length when one was given, and a file
    // that SQLite reads whole with the volume's tables. Anything else fails, like a transport
    // failure or a cancellation through cancelToken, and leaves path (an earlier good volume
    // included) as it was.
    QCoro::Task<> download(HttpClient &client, QString url, QString path, CancelToken cancelToken,
                           ProgressCallback onReceiveProgress) override;

    // Closes the open volume database, then removes the file at path ("File deleted
    // successfully."). A file that cannot be removed (a missing one included) logs "Error
    // deleting file: " with the reason and fails.
    QCoro::Task<> deleteFile(QString path) override;

    // Whether "<documents>/<id>.db" exists as a file (a directory of that name does not count).
    static QCoro::Task<bool> isDownloaded(std::int64_t id);
    // The same test, at once.
    static bool volumeFileExists(std::int64_t id);

private:
    Singleton() = default;
};
