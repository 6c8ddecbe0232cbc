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
    void operator()(QNetworkReply *reply) const {
        reply->disconnect();
        reply->deleteLater();
    }
};

bool defaultStatusRule(int status) {
    return status >= 200 && status <= 299;
}

// Errors of the transport itself, as opposed to the codes Qt derives from an HTTP status (400
// gives ProtocolInvalidOperationError, for one).
bool isTransportError(QNetworkReply::NetworkError error) {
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
    default:
        return Kind::Unknown;
    }
}

// Any JSON value at the top level, not only objects and arrays.
QJsonValue parseJson(const QByteArray &body) {
    QJsonParseError error{};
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

} // namespace

HttpClient::HttpClient(BaseOptions options, QObject *parent)
    : QObject(parent), _options(std::move(options)), _manager(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() = default;

QUrl HttpClient::resolve(const QString &path) const {
    const QUrl url(path);
    if (_options.baseUrl.isEmpty() || !url.isRelative())
        return url;
    return _options.baseUrl.resolved(url);
}

QByteArray HttpClient::encodeForm(const FormBody &body) {
    const auto escape = [](const QString &text) {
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
    // At the end of the run no request starts, and one in flight is aborted (below).
    const Shutdown::InFlight inFlight;
    if (Shutdown::isEnding())
        throw HttpClientError(Kind::Cancel, QStringLiteral("the program is closing"));

    const RequestOptions options = request.options.value_or(RequestOptions{});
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
    // Every redirect is looked at before it is followed (below).
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(qMax(0, request.redirectsLeft));
    const bool withToken = carriesAuthorization(options);

    const auto validate = options.validateStatus ? options.validateStatus
                                                 : std::function<bool(int)>(defaultStatusRule);
    const std::chrono::milliseconds receiveTimeout =
        options.receiveTimeout.value_or(_options.receiveTimeout);
    const ReplyLimit limit = ReplyLimits::of(options.reply);
    const qint64 refusedCeiling = ReplyLimits::of(ReplyKind::Refused).maxBody;
    const char *kindName = ReplyLimits::name(options.reply);

    auto state = std::make_shared<Transfer>();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(send(request, networkRequest));
    const QPointer<QNetworkReply> guard(reply.get());

    const auto abortWith = [state, guard](Kind kind, const QString &detail) {
        if (state->abortReason || !guard || guard->isFinished())
            return;
        state->abortReason = kind;
        state->abortDetail = detail;
        guard->abort();
    };

    QTimer *connectTimer = nullptr;
    if (_options.connectTimeout > 0ms) {
        connectTimer = new QTimer(reply.get());
        connectTimer->setSingleShot(true);
        connectTimer->setInterval(_options.connectTimeout);
        connect(connectTimer, &QTimer::timeout, reply.get(), [abortWith] {
            abortWith(Kind::ConnectionTimeout, QStringLiteral("no connection in time"));
        });
        connectTimer->start();
    }
    QTimer *receiveTimer = nullptr;
    if (receiveTimeout > 0ms) {
        receiveTimer = new QTimer(reply.get());
        receiveTimer->setSingleShot(true);
        receiveTimer->setInterval(receiveTimeout);
        connect(receiveTimer, &QTimer::timeout, reply.get(), [abortWith] {
            abortWith(Kind::ReceiveTimeout, QStringLiteral("no reply in time"));
        });
    }
    QTimer *wholeTimer = nullptr;
    if (limit.whole > 0ms) {
        // Bytes that keep coming, however slowly, do not extend it.
        wholeTimer = new QTimer(reply.get());
        wholeTimer->setSingleShot(true);
        wholeTimer->setInterval(limit.whole);
        connect(wholeTimer, &QTimer::timeout, reply.get(), [abortWith, limit, kindName] {
            abortWith(Kind::ReceiveTimeout, QStringLiteral("the %1 took longer than %2 ms")
                                                .arg(QLatin1String(kindName))
                                                .arg(qint64(limit.whole.count())));
        });
        wholeTimer->start();
    }
    // Once the request is on a connection, the connect time-out is over and the receive
    // time-out counts the silence since the last sign of the reply.
    const auto alive = [connectTimer, receiveTimer] {
        if (connectTimer)
            connectTimer->stop();
        if (receiveTimer)
            receiveTimer->start();
    };

    const QPointer<QIODevice> sink(request.sink);
    const bool streams = request.sink != nullptr;
    const ProgressCallback progress = request.onReceiveProgress;
    // Reads the status and the announced length with the first piece of the body; false until
    // they are there.
    const auto learnStatus = [state, guard, streams, validate, abortWith, limit, refusedCeiling,
                              kindName] {
        if (!guard)
            return false;
        if (!state->statusKnown) {
            const QVariant status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                return false;
            state->statusKnown = true;
            state->accepted = validate(status.toInt());
            const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
            state->total = length.isValid() ? length.toLongLong() : -1;
            // A compressed body is counted after decompression: its announced length says
            // nothing about the bytes that arrive.
            const QByteArray encoding = guard->rawHeader("Content-Encoding").trimmed().toLower();
            if (!encoding.isEmpty() && encoding != "identity")
                state->total = -1;
            state->ceiling = state->accepted ? limit.maxBody : refusedCeiling;
            if (streams && state->accepted)
                state->ceiling = 0;
            if (state->ceiling > 0 && state->total > state->ceiling) {
                abortWith(Kind::Unknown, QStringLiteral("the %1 announces %2 bytes, over %3")
                                             .arg(QLatin1String(kindName))
                                             .arg(state->total)
                                             .arg(state->ceiling));
                return true;
            }
        }
        return true;
    };
    const auto consume = [state, guard, sink, streams, progress, abortWith, learnStatus, kindName] {
        if (!learnStatus())
            return;
        const QByteArray chunk = guard->readAll();
        if (chunk.isEmpty() || state->abortReason)
            return;
        state->received += chunk.size();
        if (streams && state->accepted) {
            if (!sink || sink->write(chunk) != chunk.size()) {
                state->sinkError = sink ? sink->errorString() : QStringLiteral("the sink is gone");
                abortWith(Kind::Unknown, QStringLiteral("the body could not be written"));
                return;
            }
            state->written += chunk.size();
        } else {
            if (state->ceiling > 0 && state->collected.size() + chunk.size() > state->ceiling) {
                abortWith(Kind::Unknown, QStringLiteral("the %1 is longer than %2 bytes")
                                             .arg(QLatin1String(kindName))
                                             .arg(state->ceiling));
                return;
            }
            state->collected += chunk;
        }
        if (progress)
            progress(state->received, state->total);
    };

    connect(reply.get(), &QNetworkReply::requestSent, reply.get(), alive);
    connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), alive);
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [alive, consume] {
        alive();
        consume();
    });
    connect(reply.get(), &QNetworkReply::redirected, reply.get(),
            [state, guard, url, withToken, abortWith](const QUrl &target) {
                if (!guard || state->abortReason)
                    return;
                const QUrl next = guard->url().resolved(target);
                if (!isWebScheme(next) || next.host().isEmpty()) {
                    abortWith(Kind::Unknown, QStringLiteral("redirect to a non-http(s) address"));
                    return;
                }
                if (guard->url().scheme().toLower() == QLatin1String("https") &&
                    next.scheme().toLower() == QLatin1String("http")) {
                    abortWith(Kind::Unknown, QStringLiteral("redirect from https to http"));
                    return;
                }
                if (withToken && !sameOrigin(url, next)) {
                    state->crossOriginRedirect = next;
                    guard->abort();
                    return;
                }
                Q_EMIT guard->redirectAllowed();
            });
    const auto cancelSubscription = request.cancelToken.onCancel(
        [abortWith] { abortWith(Kind::Cancel, QStringLiteral("cancelled through the token")); });
    connect(&Shutdown::instance(), &Shutdown::ending, reply.get(),
            [abortWith] { abortWith(Kind::Cancel, QStringLiteral("the program is closing")); });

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
    if (connectTimer)
        connectTimer->stop();
    if (receiveTimer)
        receiveTimer->stop();
    if (wholeTimer)
        wholeTimer->stop();

    if (state->crossOriginRedirect && !state->abortReason) {
        // The same request at the new address, without the token.
        HttpRequest next = std::move(request);
        next.path = state->crossOriginRedirect->toString();
        next.redirectsLeft -= 1;
        if (next.redirectsLeft < 0)
            throw HttpClientError(Kind::Unknown, QStringLiteral("too many redirects"));
        RequestOptions stripped = options;
        stripped.headers.removeIf([](const QPair<QByteArray, QByteArray> &header) {
            return header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
        });
        next.options = std::move(stripped);
        reply.reset();
        co_return co_await fetch(std::move(next));
    }
    if (!state->abortReason)
        consume();

    if (!state->sinkError.isEmpty())
        throw std::runtime_error("could not write the download: " + state->sinkError.toStdString());
    if (state->abortReason)
        throw HttpClientError(*state->abortReason, state->abortDetail);

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw HttpClientError(error == QNetworkReply::NoError ? Kind::Unknown : kindOf(error),
                              reply->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.url = reply->url();
    response.headers = reply->rawHeaderPairs();
    response.body = state->collected;
    response.received = state->received;
    response.reasonPhrase =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const bool accepted = validate(response.statusCode);
    // An accepted reply that broke off is lost, not malformed: the transport failure wins over
    // whatever the part that arrived would parse to.
    if (accepted && isTransportError(error))
        throw HttpClientError(kindOf(error), reply->errorString());
    if (request.responseType == ResponseType::Json && !(streams && accepted)) {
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
    co_return response;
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
    co_return response.received;
}

QCoro::Task<qint64> HttpClient::downloadToFile(QString url, QString path, CancelToken cancelToken,
                                               ProgressCallback onReceiveProgress,
                                               std::optional<RequestOptions> options) {
    dusar::files::AtomicFile file(path);
    if (!file.open())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    // On a failure the temporary file is dropped with `file`; path is never touched.
    const qint64 written = co_await download(std::move(url), &file.device(), std::move(cancelToken),
                                             std::move(onReceiveProgress), std::move(options));
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    co_return written;
}
