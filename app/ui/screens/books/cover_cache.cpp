#include "ui/screens/books/cover_cache.h"

#include "utils/files/atomic_file.h"
#include "utils/files/local_files.h"
#include "utils/network/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

CoverCache &CoverCache::instance() {
    static CoverCache cache;
    return cache;
}

CoverCache::CoverCache() = default;
CoverCache::~CoverCache() = default;

QString CoverCache::folder() const {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("covers"));
}

QString CoverCache::fileOf(const QString &url) const {
    // Named by a hash of the address: nothing from the server reaches a path.
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256);
    return QDir(folder()).filePath(QString::fromLatin1(hash.toHex()));
}

bool CoverCache::fetchable(const QString &url) {
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QImage> CoverCache::cached(const QString &url) {
    const auto kept = _memory.constFind(url);
    if (kept != _memory.constEnd())
        return *kept;
    QFile file(fileOf(url));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image = QImage::fromData(file.readAll());
    if (image.isNull())
        return std::nullopt;
    _memory.insert(url, image);
    return image;
}

QCoro::Task<QImage> CoverCache::fetch(QString url) {
    if (!fetchable(url))
        throw std::invalid_argument("a cover address must be http or https: " + url.toStdString());
    if (!_client)
        _client = std::make_unique<HttpClient>();
    HttpRequest request;
    request.path = url;
    request.responseType = ResponseType::Bytes;
    const HttpResponse response = co_await _client->fetch(std::move(request));
    QImage image = QImage::fromData(response.body);
    if (image.isNull())
        throw std::runtime_error("the cover at " + url.toStdString() + " is not a picture");
    // Kept for the next run when the cache folder can be written; the picture shows either way.
    if (dusar::files::makePrivateFolder(folder()))
        dusar::files::writeFileAtomically(fileOf(url), response.body);
    _memory.insert(url, image);
    co_return image;
}
