#include "utils/network/http_client.h"

#include "core/shutdown.h"
#include "utils/files/atomic_file.h"

#include "utils/network/http_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>
#include <stdexcept>

using Kind = HttpClientError::Kind;
using namespace std::chrono_literals;

namespace {

// What the signal handlers of one reply learn while it runs.
struct Transfer {
    std::optional<Kind> abortReason;
    // Set when a redirect leaves the origin of a request that carries a sign-in token: the
    // request is sent again there, without the token.
    std::optional<QUrl> crossOriginRedirect;
    QString abortDetail;
    QString sinkError;
    bool statusKnown = false;
    bool accepted = false;
    qint64 total = -1;
    qint64 received = 0;
    qint64 written = 0;
    QByteArray collected;
    // The most bytes collected may hold; known with the status.
    qint64 ceiling = 0;
};

struct ReplyDeleter {
    // Disconnecting first keeps late signals from reaching handlers of a request that is over.
    // deleteLater() is needed because this can run while one of the reply's own signals is still
    // being delivered.
    void operator()(QNetworkReply *reply) const {
        reply->disconnect();
        reply->deleteLater();
    }
};

// A 304 fails this rule, so a caller that wants it accepted has to pass its own validateStatus.
bool defaultStatusRule(int status) {
    return status >= 200 && status <= 299;
}

// Errors of the transport itself, as opposed to the codes Qt derives from an HTTP status (400
// gives ProtocolInvalidOperationError, for one).
bool isTransportError(QNetworkReply::NetworkError error) {
    // Qt numbers network and proxy errors from 1 to 199 and content errors from 201.
    // ProtocolInvalidOperationError is 302 and stays out; ProtocolFailure is 399 and needs its own
    // test.
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolFailure;
}

Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::ConnectionError;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::BadCertificate;
    // A connection closed by the remote host also lands here, so it is reported as Unknown and not
    // as ConnectionError.
    default:
        return Kind::Unknown;
    }
}

// Any JSON value at the top level, not only objects and arrays.
QJsonValue parseJson(const QByteArray &body) {
    QJsonParseError error{};
    // The brackets make any single value a valid array: 42 is parsed as [42] and gives 42. The
    // size test rejects "1,2", which would become a two-element array, and an empty body, which
    // would become an empty one.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1)
        throw JsonFormatError(QStringLiteral("the reply body is not valid JSON"));
    return document.array().first();
}

// Whether the body came without an announced length (chunked, or up to the connection's close):
// then nothing but its content tells a whole one from a cut one.
bool lengthUnknown(const HttpResponse &response) {
    return response.header("Content-Length").isEmpty();
}

bool isWebScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int defaultPort(const QUrl &url) {
    return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    // Ports are compared after filling in the default, so an https address without a port matches
    // the same host with port 443.
    return a.scheme().toLower() == b.scheme().toLower() &&
           a.host().toLower() == b.host().toLower() &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool carriesAuthorization(const RequestOptions &options) {
    for (const auto &header : options.headers)
        if (header.first.compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The header fields of a request and how its redirects are handled.
QNetworkRequest prepareRequest(const QUrl &url, const RequestOptions &options, int redirectsLeft) {
    QNetworkRequest networkRequest(url);
    bool contentTypeSent = false;
    for (auto [name, value] : options.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
            !options.contentType.isEmpty()) {
            value = options.contentType;
            contentTypeSent = true;
        }
        networkRequest.setRawHeader(name, value);
    }
    if (!contentTypeSent && !options.contentType.isEmpty())
        networkRequest.setRawHeader("Content-Type", options.contentType);
    // Every redirect is looked at before it is followed (TransferWatch::redirected).
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(qMax(0, redirectsLeft));
    return networkRequest;
}

// What a watch needs to know of its request.
struct WatchSettings {
    QUrl url;
    bool withToken = false;
    std::function<bool(int)> validate;
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds receiveTimeout{0};
    ReplyLimit limit;
    qint64 refusedCeiling = 0;
    const char *kindName = "";
    QPointer<QIODevice> sink;
    bool streams = false;
    ProgressCallback progress;
};

// Follows one reply while it runs: its time-outs, its body as it arrives (into the sink or in
// memory, within the ceiling) and its redirects. The signal handlers share it; it outlives
// neither the reply's connections nor the request.
class TransferWatch : public std::enable_shared_from_this<TransferWatch> {
public:
    TransferWatch(WatchSettings settings, QNetworkReply *reply)
        : _settings(std::move(settings)), _guard(reply) {}

    static std::shared_ptr<TransferWatch> start(WatchSettings settings, QNetworkReply *reply,
                                                const CancelToken &cancelToken,
                                                CancelToken::Subscription &cancelSubscription) {
        auto watch = std::make_shared<TransferWatch>(std::move(settings), reply);
        watch->startTimers(reply);
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [watch] { watch->alive(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [watch] { watch->alive(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [watch] {
            watch->alive();
            watch->consume();
        });
        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [watch](const QUrl &target) { watch->redirected(target); });
        cancelSubscription = cancelToken.onCancel([watch] {
            watch->abortWith(Kind::Cancel, QStringLiteral("cancelled through the token"));
        });
        QObject::connect(&Shutdown::instance(), &Shutdown::ending, reply, [watch] {
            watch->abortWith(Kind::Cancel, QStringLiteral("the program is closing"));
        });
        return watch;
    }

    const Transfer &transfer() const { return _state; }

    // Once the reply has finished. The timers are the reply's: only while it is there.
    void stopTimers() {
        if (_connectTimer)
            _connectTimer->stop();
        if (_receiveTimer)
            _receiveTimer->stop();
        if (_wholeTimer)
            _wholeTimer->stop();
    }

    // Takes what is left to read; the status and length are read with the first piece of body.
    void consume() {
        if (!learnStatus())
            return;
        const QByteArray chunk = _guard->readAll();
        if (chunk.isEmpty() || _state.abortReason)
            return;
        _state.received += chunk.size();
        if (_settings.streams && _state.accepted) {
            QIODevice *sink = _settings.sink;
            if (!sink || sink->write(chunk) != chunk.size()) {
                _state.sinkError = sink ? sink->errorString() : QStringLiteral("the sink is gone");
                abortWith(Kind::Unknown, QStringLiteral("the body could not be written"));
                return;
            }
            _state.written += chunk.size();
        } else {
            if (_state.ceiling > 0 && _state.collected.size() + chunk.size() > _state.ceiling) {
                abortWith(Kind::Unknown, QStringLiteral("the %1 is longer than %2 bytes")
                                             .arg(QLatin1String(_settings.kindName))
                                             .arg(_state.ceiling));
                return;
            }
            _state.collected += chunk;
        }
        if (_settings.progress)
            _settings.progress(_state.received, _state.total);
    }

    void abortWith(Kind kind, const QString &detail) {
        if (_state.abortReason || !_guard || _guard->isFinished())
            return;
        _state.abortReason = kind;
        _state.abortDetail = detail;
        _guard->abort();
    }

private:
    // A one-shot timer of the reply (it goes with the reply) that ends the transfer as kind.
    QTimer *abortTimer(QNetworkReply *reply, std::chrono::milliseconds interval, Kind kind,
                       const QString &detail) {
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, reply, [self = shared_from_this(), kind, detail] {
            self->abortWith(kind, detail);
        });
        return timer;
    }

    void startTimers(QNetworkReply *reply) {
        if (_settings.connectTimeout > 0ms) {
            _connectTimer = abortTimer(reply, _settings.connectTimeout, Kind::ConnectionTimeout,
                                       QStringLiteral("no connection in time"));
            _connectTimer->start();
        }
        if (_settings.receiveTimeout > 0ms)
            _receiveTimer = abortTimer(reply, _settings.receiveTimeout, Kind::ReceiveTimeout,
                                       QStringLiteral("no reply in time"));
        const ReplyLimit limit = _settings.limit;
        if (limit.whole > 0ms) {
            // Bytes that keep coming, however slowly, do not extend it.
            _wholeTimer = abortTimer(reply, limit.whole, Kind::ReceiveTimeout,
                                     QStringLiteral("the %1 took longer than %2 ms")
                                         .arg(QLatin1String(_settings.kindName))
                                         .arg(qint64(limit.whole.count())));
            _wholeTimer->start();
        }
    }

    // Once the request is on a connection, the connect time-out is over and the receive
    // time-out counts the silence since the last sign of the reply.
    void alive() {
        if (_connectTimer)
            _connectTimer->stop();
        if (_receiveTimer)
            _receiveTimer->start();
    }

    // Reads the status and the announced length with the first piece of the body; false until
    // they are there.
    bool learnStatus() {
        if (!_guard)
            return false;
        if (!_state.statusKnown) {
            const QVariant status = _guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                return false;
            _state.statusKnown = true;
            _state.accepted = _settings.validate(status.toInt());
            const QVariant length = _guard->header(QNetworkRequest::ContentLengthHeader);
            _state.total = length.isValid() ? length.toLongLong() : -1;
            // A compressed body is counted after decompression: its announced length says
            // nothing about the bytes that arrive.
            const QByteArray encoding = _guard->rawHeader("Content-Encoding").trimmed().toLower();
            if (!encoding.isEmpty() && encoding != "identity")
                _state.total = -1;
            _state.ceiling = _state.accepted ? _settings.limit.maxBody : _settings.refusedCeiling;
            if (_settings.streams && _state.accepted)
                _state.ceiling = 0;
            if (_state.ceiling > 0 && _state.total > _state.ceiling) {
                abortWith(Kind::Unknown, QStringLiteral("the %1 announces %2 bytes, over %3")
                                             .arg(QLatin1String(_settings.kindName))
                                             .arg(_state.total)
                                             .arg(_state.ceiling));
                return true;
            }
        }
        return true;
    }

    void redirected(const QUrl &target) {
        if (!_guard || _state.abortReason)
            return;
        const QUrl next = _guard->url().resolved(target);
        if (!isWebScheme(next) || next.host().isEmpty()) {
            abortWith(Kind::Unknown, QStringLiteral("redirect to a non-http(s) address"));
            return;
        }
        if (_guard->url().scheme().toLower() == QLatin1String("https") &&
            next.scheme().toLower() == QLatin1String("http")) {
            abortWith(Kind::Unknown, QStringLiteral("redirect from https to http"));
            return;
        }
        if (_settings.withToken && !sameOrigin(_settings.url, next)) {
            _state.crossOriginRedirect = next;
            _guard->abort();
            return;
        }
        Q_EMIT _guard->redirectAllowed();
    }

    const WatchSettings _settings;
    const QPointer<QNetworkReply> _guard;
    Transfer _state;
    QTimer *_connectTimer = nullptr;
    QTimer *_receiveTimer = nullptr;
    QTimer *_wholeTimer = nullptr;
};

// The same request at the address a cross-origin redirect named, without the token.
HttpRequest withoutToken(HttpRequest request, const RequestOptions &options, const QUrl &target) {
    request.path = target.toString();
    request.redirectsLeft -= 1;
    if (request.redirectsLeft < 0)
        throw HttpClientError(Kind::Unknown, QStringLiteral("too many redirects"));
    RequestOptions stripped = options;
    stripped.headers.removeIf([](const QPair<QByteArray, QByteArray> &header) {
        return header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
    });
    request.options = std::move(stripped);
    return request;
}

// The body of a finished reply as the request asked for it; throws for every failure.
HttpResponse decodeReply(const QNetworkReply &reply, const Transfer &state,
                         const std::function<bool(int)> &validate, ResponseType responseType,
                         bool streams) {
    if (!state.sinkError.isEmpty())
        throw std::runtime_error("could not write the download: " + state.sinkError.toStdString());
    if (state.abortReason)
        throw HttpClientError(*state.abortReason, state.abortDetail);

    const QNetworkReply::NetworkError error = reply.error();
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw HttpClientError(error == QNetworkReply::NoError ? Kind::Unknown : kindOf(error),
                              reply.errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.url = reply.url();
    response.headers = reply.rawHeaderPairs();
    response.body = state.collected;
    response.received = state.received;
    response.reasonPhrase =
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const bool accepted = validate(response.statusCode);
    // An accepted reply that broke off is lost, not malformed: the transport failure wins over
    // whatever the part that arrived would parse to.
    if (accepted && isTransportError(error))
        throw HttpClientError(kindOf(error), reply.errorString());
    if (responseType == ResponseType::Json && !(streams && accepted)) {
        if (!response.declaresJson()) {
            response.data = QString::fromUtf8(response.body);
        } else if (response.body.trimmed().isEmpty()) {
            response.data = QJsonValue(QJsonValue::Null);
        } else if (accepted) {
            try {
                response.data = parseJson(response.body);
            } catch (const JsonFormatError &) {
                // A body without a length may arrive cut without an error (one that ends at the
                // connection's close always does): one that does not parse is taken as cut.
                if (lengthUnknown(response))
                    throw HttpClientError(Kind::Unknown,
                                          QStringLiteral("the reply ended before its body did"));
                throw;
            }
            response.jsonBody = true;
        } else {
            // A failure reply that claims JSON but is not: keep its text.
            try {
                response.data = parseJson(response.body);
                response.jsonBody = true;
            } catch (const JsonFormatError &) {
                response.data = QString::fromUtf8(response.body);
            }
        }
    }
    if (!accepted) {
        throw HttpClientError(Kind::BadResponse,
                              QStringLiteral("status %1").arg(response.statusCode),
                              std::move(response));
    }
    return response;
}

} // namespace

// The manager is a child of the client, so deleting the client deletes the manager and its running
// replies; fetch() has to cope with that.
HttpClient::HttpClient(BaseOptions options, QObject *parent)
    : QObject(parent), _options(std::move(options)), _manager(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() = default;

QUrl HttpClient::resolve(const QString &path) const {
    const QUrl url(path);
    // An absolute address bypasses the base. With a base path "/v2/", the relative path "items"
    // gives "/v2/items", while "/items" replaces the whole path.
    if (_options.baseUrl.isEmpty() || !url.isRelative())
        return url;
    return _options.baseUrl.resolved(url);
}

QByteArray HttpClient::encodeForm(const FormBody &body) {
    const auto escape = [](const QString &text) {
        // A space becomes "+" as form encoding wants. This stays unambiguous because a literal
        // plus is already "%2B" and a literal percent sign "%25": "a b+c" gives "a+b%2Bc".
        return QUrl::toPercentEncoding(text).replace("%20", "+");
    };
    QByteArray encoded;
    for (const auto &[name, value] : body) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += escape(name) + '=' + escape(value);
    }
    return encoded;
}

QNetworkReply *HttpClient::send(const HttpRequest &request, const QNetworkRequest &networkRequest) {
    const QByteArray method = request.method.toUpper();
    // The body is tested before the method because deleteResource() takes no body: a DELETE with a
    // form has to go out as a custom request. An empty form still counts as a body.
    if (request.body)
        return _manager->sendCustomRequest(networkRequest, method, encodeForm(*request.body));
    if (method == "GET")
        return _manager->get(networkRequest);
    if (method == "DELETE")
        return _manager->deleteResource(networkRequest);
    if (method == "HEAD")
        return _manager->head(networkRequest);
    return _manager->sendCustomRequest(networkRequest, method);
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    const QUrl url = resolve(request.path);
    if (!url.isValid() || url.isRelative())
        throw HttpClientError(Kind::Unknown, QStringLiteral("not an address: ") + request.path);
    if (!isWebScheme(url) || url.host().isEmpty())
        throw HttpClientError(Kind::Unknown,
                              QStringLiteral("not an http(s) address: ") + request.path);
    if (request.cancelToken.isCancelled())
        throw HttpClientError(Kind::Cancel, QStringLiteral("the token was already cancelled"));
    // At the end of the run no request starts, and one in flight is aborted (TransferWatch).
    const Shutdown::InFlight inFlight;
    if (Shutdown::isEnding())
        throw HttpClientError(Kind::Cancel, QStringLiteral("the program is closing"));

    const RequestOptions options = request.options.value_or(RequestOptions{});
    WatchSettings settings;
    settings.url = url;
    settings.withToken = carriesAuthorization(options);
    settings.validate = options.validateStatus ? options.validateStatus
                                               : std::function<bool(int)>(defaultStatusRule);
    settings.connectTimeout = _options.connectTimeout;
    settings.receiveTimeout = options.receiveTimeout.value_or(_options.receiveTimeout);
    settings.limit = ReplyLimits::of(options.reply);
    settings.refusedCeiling = ReplyLimits::of(ReplyKind::Refused).maxBody;
    settings.kindName = ReplyLimits::name(options.reply);
    settings.sink = request.sink;
    settings.streams = request.sink != nullptr;
    settings.progress = request.onReceiveProgress;
    const std::function<bool(int)> validate = settings.validate;
    const bool streams = settings.streams;

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        send(request, prepareRequest(url, options, request.redirectsLeft)));
    const QPointer<QNetworkReply> guard(reply.get());
    CancelToken::Subscription cancelSubscription;
    const std::shared_ptr<TransferWatch> watch = TransferWatch::start(
        std::move(settings), reply.get(), request.cancelToken, cancelSubscription);

    // The reply may also go before it finishes: with its client (a client replaced while a
    // request waits deletes its manager and the manager's replies). The wake lives in this
    // frame, so the resumption is not dropped with the reply, and the request ends, cancelled.
    if (!reply->isFinished()) {
        Wake wake;
        connect(reply.get(), &QNetworkReply::finished, &wake, &Wake::fire);
        connect(reply.get(), &QObject::destroyed, &wake, &Wake::fire);
        co_await qCoro(&wake, &Wake::woken);
    }
    if (!guard) {
        // Deleted with its manager, together with the timers it owned.
        static_cast<void>(reply.release());
        throw HttpClientError(Kind::Cancel, QStringLiteral("the client was closed"));
    }
    watch->stopTimers();

    const Transfer &state = watch->transfer();
    if (state.crossOriginRedirect && !state.abortReason) {
        HttpRequest next = withoutToken(std::move(request), options, *state.crossOriginRedirect);
        reply.reset();
        co_return co_await fetch(std::move(next));
    }
    if (!state.abortReason)
        watch->consume();
    co_return decodeReply(*reply, state, validate, request.responseType, streams);
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, std::optional<RequestOptions> options,
                                          CancelToken cancelToken) {
    HttpRequest request;
    request.path = std::move(path);
    request.options = std::move(options);
    request.cancelToken = std::move(cancelToken);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, FormBody body,
                                           std::optional<RequestOptions> options,
                                           CancelToken cancelToken) {
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    request.options = std::move(options);
    request.cancelToken = std::move(cancelToken);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::deleteResource(QString path, std::optional<FormBody> body,
                                                     std::optional<RequestOptions> options,
                                                     CancelToken cancelToken) {
    HttpRequest request;
    request.method = "DELETE";
    request.path = std::move(path);
    request.body = std::move(body);
    request.options = std::move(options);
    request.cancelToken = std::move(cancelToken);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<qint64> HttpClient::download(QString url, QIODevice *sink, CancelToken cancelToken,
                                         ProgressCallback onReceiveProgress,
                                         std::optional<RequestOptions> options) {
    // The caller keeps ownership of the sink and has to leave it open until the task completes.
    if (!sink || !sink->isWritable())
        throw std::invalid_argument("download needs a device open for writing");
    HttpRequest request;
    request.path = std::move(url);
    request.options = std::move(options);
    request.cancelToken = std::move(cancelToken);
    request.onReceiveProgress = std::move(onReceiveProgress);
    request.responseType = ResponseType::Bytes;
    request.sink = sink;
    const HttpResponse response = co_await fetch(std::move(request));
    // On this path the status was accepted and each chunk was written in full, so the bytes
    // received equal the bytes in the sink.
    co_return response.received;
}

QCoro::Task<qint64> HttpClient::downloadToFile(QString url, QString path, CancelToken cancelToken,
                                               ProgressCallback onReceiveProgress,
                                               std::optional<RequestOptions> options) {
    // The file object lives in this coroutine's frame, so the device handed to download() stays
    // valid during the wait.
    dusar::files::AtomicFile file(path);
    if (!file.open())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    // On a failure the temporary file is dropped with `file`; path is never touched.
    const qint64 written = co_await download(std::move(url), &file.device(), std::move(cancelToken),
                                             std::move(onReceiveProgress), std::move(options));
    // Reached only when the download has returned without throwing, so a partial body is never
    // committed.
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    co_return written;
}
