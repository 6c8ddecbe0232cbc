#include "data/repositories/main_repository.h"

#include "core/logging.h"
#include "data/models/json_fields.h"
#include "data/models/media_data.h"
#include "data/models/media_list.h"
#include "data/repositories/volume_file_service.h"
#include "engine/platform_folders.h"
#include "utils/network/dio_exceptions.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_error.h"
#include "utils/network/message_exception.h"
#include "utils/network/network_settings.h"
#include "utils/settings/reading_places.h"

#include <QFileInfo>
#include <QJsonArray>

#include <stdexcept>

VolumeFileService::~VolumeFileService() = default;

namespace {
// A refused request fails with the server's display message (the status's own text when the
// reply holds none: an error page that is not the API's), any other failure of the client with
// its transport message.
[[noreturn]] void throwAsMessage(const HttpClientError &error) {
    if (error.kind() == HttpClientError::Kind::BadResponse) {
        const auto &response = error.response();
        const QJsonValue display = response && response->data.isObject()
                                       ? response->data.toObject().value("display_message")
                                       : QJsonValue();
        if (display.isNull() || display.isUndefined())
            throw MessageException(response ? DioExceptions::statusText(*response)
                                            : DioExceptions(error).message());
        throw MessageException(DioExceptions::jsonText(display));
    }
    throw MessageException(DioExceptions(error).message());
}

// The file-transfer client keeps no time-outs of the API clients; only a transfer that stays
// silent for long is given up, as a cut one is.
BaseOptions fileTransferOptions() {
    BaseOptions options;
    options.receiveTimeout = ReplyLimits::of(ReplyKind::VolumeFile).silence;
    return options;
}
} // namespace

MainRepository::MainRepository(std::shared_ptr<VolumeFileService> files)
    : _files(std::move(files)), _fileClient(std::make_unique<HttpClient>(fileTransferOptions())) {
    if (!_files)
        throw std::invalid_argument("MainRepository needs a volume file service");
}

MainRepository::~MainRepository() = default;

// The folder is asked for on first use and kept, so later paths of this object stay in it.
const QString &MainRepository::_documentsFolder() {
    if (!_documents)
        _documents = dusar::engine::PlatformFolders::documents();
    return *_documents;
}

// DbHelperDesktop::volumePath() and Singleton::volumeFileExists() build the same name themselves
// (id 12 gives 12.db), so a change of folder or name must be made there too.
QString MainRepository::volumePath(std::int64_t id) {
    return _documentsFolder() + QLatin1Char('/') + QString::number(id) + QStringLiteral(".db");
}

QCoro::Task<std::optional<QList<BookPayload>>> MainRepository::mediaList() {
    HttpResponse response;
    try {
        RequestOptions options = co_await DioOptions::option();
        options.reply = ReplyKind::Catalogue;
        response = co_await DioOptions::client().get(QStringLiteral("kalvora"), options);
    } catch (const HttpClientError &error) {
        throwAsMessage(error);
    }
    if (response.statusCode != 200)
        co_return std::nullopt;
    co_return MediaList::fromJson(response.data).payload;
}

QCoro::Task<> MainRepository::mediaData(std::int64_t id, CancelToken cancelToken,
                                        ProgressCallback onReceiveProgress) {
    try {
        RequestOptions options = co_await DioOptionsV1::option();
        options.reply = ReplyKind::DownloadAddresses;
        const HttpResponse response = co_await DioOptionsV1::client().get(
            QStringLiteral("download/") + QString::number(id), options, cancelToken);
        if (response.statusCode != 200)
            throw MessageException(DioExceptions::jsonText(response.data));
        if (!response.data.isArray())
            throw JsonTypeError(std::string("type error: the download reply is ") +
                                JsonFields::typeName(response.data) + ", expected an array");
        const QJsonArray addresses = response.data.toArray();
        if (addresses.isEmpty())
            throw std::out_of_range("the download reply names no file");
        const MediaData media = MediaData::fromJson(addresses.first());
        co_await _files->download(*_fileClient, media.sourceUrl(), volumePath(id),
                                  std::move(cancelToken), std::move(onReceiveProgress));
        // A new file in place: the place read in the old one means nothing in it.
        ReadingPlaces::instance().forget(id);
    } catch (const HttpClientError &error) {
        throwAsMessage(error);
    }
}

QCoro::Task<> MainRepository::deleteVolume(std::int64_t id) {
    const QString path = volumePath(id);
    qCDebug(dusarLog).noquote() << "Deleting database at path: " + path;
    try {
        co_await _files->deleteFile(path);
    } catch (...) {
        // Kept while the file stays; a file that is gone takes its place with it.
        if (!QFileInfo::exists(path))
            ReadingPlaces::instance().forget(id);
        // The caller still gets the original failure, also when the file was already missing and
        // only the saved place was dropped.
        throw;
    }
    ReadingPlaces::instance().forget(id);
}

QCoro::Task<Either<ServerFailure, QJsonValue>> MainRepository::get() {
    using Result = Either<ServerFailure, QJsonValue>;
    try {
        const QUrl address =
            NetworkSettings::siteUrl().resolved(QUrl(QStringLiteral("version.json")));
        // No per-request options: only the kind of the reply, for its limits.
        RequestOptions options;
        options.reply = ReplyKind::VersionDocument;
        const HttpResponse response =
            co_await DioOptions::client().get(address.toString(), options);
        if (response.statusCode == 200)
            co_return Right<ServerFailure, QJsonValue>(response.data);
        co_return Left<ServerFailure, QJsonValue>(ServerFailure::fromJson(response.data));
    } catch (...) {
        co_return Result(Left<ServerFailure, QJsonValue>(
            ServerFailure::fromException(std::current_exception())));
    }
}
