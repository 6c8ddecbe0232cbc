#pragma once

#include "utils/network/cancel_token.h"
#include "utils/network/http_client.h"

#include <QString>

#include <QCoro/QCoroTask>

// Fetches and removes volume files for MainRepository. The download service of the downloads
// (one process-wide instance) implements it; tests give simpler ones.
class VolumeFileService {
public:
    virtual ~VolumeFileService();

    // Fetches url with client and writes its body to path. Fails (HttpClientError for the
    // transfer itself) when the transfer fails or is cancelled through cancelToken.
    virtual QCoro::Task<> download(HttpClient &client, QString url, QString path,
                                   CancelToken cancelToken, ProgressCallback onReceiveProgress) = 0;
    // Removes the volume file at path, closing the open volume database first. Fails when the
    // file cannot be removed (a missing file included).
    virtual QCoro::Task<> deleteFile(QString path) = 0;
};
