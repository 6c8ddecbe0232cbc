/*
 * Supplies cover pictures by address, from memory, then disk, then the network. cached() answers
 * at once from the first two; fetch() doesn't look there itself, so a caller tries cached() first
 * and awaits fetch() on a miss. Up to kMaxFetches fetches hold a place counted in _running, and
 * later ones wait in _queue until _grantNext wakes them. What arrives goes to disk and memory,
 * where the next cached() finds it. Nothing is locked, so the calls belong on one thread.
 */
#include "ui/screens/books/cover_cache.h"

#include "utils/files/atomic_file.h"
#include "utils/files/local_files.h"
#include "utils/network/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <functional>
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
    // Strict parsing makes a malformed address invalid instead of quietly repairing it.
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The cache owns the copy and deletes it on eviction. Cost is in bytes: a 300 x 450 picture at 4
// bytes a pixel costs 540,000, so about 124 fit.
void CoverCache::_keep(const QString &url, const QImage &image) {
    // A picture larger than the whole budget is not kept in memory (the disk still has it).
    _memory.insert(url, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

std::optional<QImage> CoverCache::cached(const QString &url) {
    if (const QImage *kept = _memory.object(url))
        return *kept;
    QFile file(fileOf(url));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImage image = QImage::fromData(file.readAll());
    // A file that does not decode counts as not kept, so the next fetch replaces it.
    if (image.isNull())
        return std::nullopt;
    _keep(url, image);
    return image;
}

void CoverCache::_grantNext() {
    for (CoverTurn *turn : _queue) {
        if (_running >= kMaxFetches)
            return;
        // A granted turn stays queued until its own coroutine resumes and removes it.
        if (turn->granted)
            continue;
        turn->granted = true;
        // Counted at the grant, not at the wake-up, so no newcomer takes the place in between.
        ++_running;
        // Queued because the woken fetch erases itself from _queue, which would break this loop.
        QMetaObject::invokeMethod(turn, &CoverTurn::give, Qt::QueuedConnection);
    }
}

QCoro::Task<QImage> CoverCache::fetch(QString url) {
    return fetch(std::move(url), CancelToken());
}

QCoro::Task<QImage> CoverCache::fetch(QString url, CancelToken cancelToken) {
    if (!fetchable(url))
        throw std::invalid_argument("a cover address must be http or https: " + url.toStdString());
    if (cancelToken.isCancelled())
        throw std::runtime_error("the cover of " + url.toStdString() + " is no longer wanted");
    // A newcomer goes straight on only when nobody waits; otherwise it would overtake the queue.
    if (_running < kMaxFetches && _queue.empty()) {
        ++_running;
    } else {
        CoverTurn turn;
        _queue.push_back(&turn);
        // Given later, never inside the destructor that cancelled the token.
        const auto cancelled = cancelToken.onCancel(
            [&turn] { QMetaObject::invokeMethod(&turn, &CoverTurn::give, Qt::QueuedConnection); });
        co_await qCoro(&turn, &CoverTurn::given);
        _queue.erase(std::remove(_queue.begin(), _queue.end(), &turn), _queue.end());
        if (cancelToken.isCancelled()) {
            // A place granted meanwhile goes to the next one.
            if (turn.granted) {
                // Returned by hand, since the Place guard does not exist yet.
                --_running;
                _grantNext();
            }
            throw std::runtime_error("the cover of " + url.toStdString() + " is no longer wanted");
        }
    }
    if (!_client)
        _client = std::make_unique<HttpClient>();
    struct Place {
        CoverCache *cache;
        ~Place() {
            --cache->_running;
            cache->_grantNext();
        }
    };
    // From here every exit, by return or exception, frees the place and wakes the next fetch.
    const Place place{this};
    HttpRequest request;
    request.path = url;
    request.responseType = ResponseType::Bytes;
    RequestOptions options;
    options.reply = ReplyKind::Cover;
    request.options = std::move(options);
    request.cancelToken = cancelToken;
    const HttpResponse response = co_await _client->fetch(std::move(request));
    QImage image = QImage::fromData(response.body);
    // Checked before writing, so a body that is no picture never reaches the disk.
    if (image.isNull())
        throw std::runtime_error("the cover at " + url.toStdString() + " is not a picture");
    // Kept for the next run when the cache folder can be written; the picture shows either way.
    if (dusar::files::makePrivateFolder(folder()))
        dusar::files::writeFileAtomically(fileOf(url), response.body);
    _keep(url, image);
    co_return image;
}
