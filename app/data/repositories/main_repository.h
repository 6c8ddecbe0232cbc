#pragma once

#include "data/models/book_payload.h"
#include "data/models/either.h"
#include "utils/network/cancel_token.h"
#include "utils/network/http_client.h"
#include "utils/network/server_failure.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

class VolumeFileService;

// The catalogue client: the catalogue list, a volume's file, deleting a volume file and the
// version document. The list and the download fail with a bare message text (MessageException)
// for failures of the HTTP client; every other failure passes through. The object must outlive
// the operations it runs.
class MainRepository {
public:
    explicit MainRepository(std::shared_ptr<VolumeFileService> files);
    ~MainRepository();
    MainRepository(const MainRepository &) = delete;
    MainRepository &operator=(const MainRepository &) = delete;

    // The catalogue ("kalvora" on the version-2 client): the payload of a 200 reply (possibly
    // empty), none for another 2xx status. A refused request fails with the reply's
    // "display_message", a transport failure with its DioExceptions message.
    QCoro::Task<std::optional<QList<BookPayload>>> mediaList();

    // Asks for the addresses of volume id ("download/<id>" on the version-1 client) and has the
    // file service write the first one to "<documents>/<id>.db". A reply status other than 200
    // fails with the reply body as text; an empty address list fails too.
    QCoro::Task<> mediaData(std::int64_t id, CancelToken cancelToken,
                            ProgressCallback onReceiveProgress);

    // Removes "<documents>/<id>.db" through the file service.
    QCoro::Task<> deleteVolume(std::int64_t id);

    // The version document (site address + "version.json"): the decoded body on status 200,
    // else a failure value. Never fails itself.
    QCoro::Task<Either<ServerFailure, QJsonValue>> get();

    // The path of volume id's file in the documents folder.
    QString volumePath(std::int64_t id);
    // The client that fetches volume files: default settings, absolute addresses only.
    HttpClient &fileClient() { return *_fileClient; }

private:
    const QString &_documentsFolder();

    std::shared_ptr<VolumeFileService> _files;
    std::unique_ptr<HttpClient> _fileClient;
    std::optional<QString> _documents;
};
