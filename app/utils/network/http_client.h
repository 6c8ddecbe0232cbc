#pragma once

#include "utils/network/cancel_token.h"
#include "utils/network/http_response.h"
#include "utils/network/reply_limits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Bytes received so far and the announced total length (-1 when the server gives none).
using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
// Form fields, sent as name=value pairs in this order.
using FormBody = QList<QPair<QString, QString>>;

// The settings a client is created with. A zero time-out is no time-out.
struct BaseOptions {
    // Relative request paths resolve against it; empty means absolute addresses only.
    QUrl baseUrl;
    // From the start of a request until it has been written to a connection.
    std::chrono::milliseconds connectTimeout{0};
    // Longest silence while waiting for the reply (its head or the next piece of its body).
    std::chrono::milliseconds receiveTimeout{0};
};

// Per-request settings.
struct RequestOptions {
    // Header fields, sent in this order.
    QList<QPair<QByteArray, QByteArray>> headers;
    // When set, replaces the value of the "Content-Type" field (added when absent).
    QByteArray contentType;
    // Replaces the client's receive time-out for this request.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Which statuses succeed; by default 200-299.
    std::function<bool(int status)> validateStatus;
    // What the reply is: it chooses the ceiling of a body kept in memory and the limit of the
    // whole request (reply_limits.h).
    ReplyKind reply = ReplyKind::Other;
};

enum class ResponseType {
    Json,  // decode a declared JSON body (HttpResponse::data)
    Bytes, // keep the raw bytes only
};

struct HttpRequest {
    QByteArray method = "GET";
    QString path;
    std::optional<FormBody> body;
    std::optional<RequestOptions> options;
    CancelToken cancelToken;
    ProgressCallback onReceiveProgress;
    ResponseType responseType = ResponseType::Json;
    // When set, the body of an accepted reply is written here as it arrives instead of being
    // kept in memory. The device must be open for writing and outlive the request.
    QIODevice *sink = nullptr;
    // Redirects still allowed for this request.
    int redirectsLeft = 10;
};

// An HTTP client on QNetworkAccessManager for coroutines on the thread that owns it. Several
// requests may run at once. Every failure is thrown as HttpClientError (JsonFormatError for a
// declared JSON body that does not parse). A transfer that breaks off is a transport failure,
// whatever part of the body arrived.
//
// A body kept in memory never grows past the ceiling of its kind (that of refused replies once
// the status is refused), and a request of a kind with a limit for the whole takes no longer:
// past either the request fails (Unknown for the ceiling, ReceiveTimeout for the time).
//
// Only http and https addresses are fetched. Redirects are followed to http(s) addresses, never
// from https down to http; the "Authorization" field goes along only while the redirect stays
// on the scheme, host and port of the address it was first sent to.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(BaseOptions options = {}, QObject *parent = nullptr);
    ~HttpClient() override;

    const BaseOptions &options() const { return _options; }
    // A relative path against the base address; an absolute address unchanged.
    QUrl resolve(const QString &path) const;

    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, std::optional<RequestOptions> options = {},
                                  CancelToken cancelToken = {});
    QCoro::Task<HttpResponse> post(QString path, FormBody body,
                                   std::optional<RequestOptions> options = {},
                                   CancelToken cancelToken = {});
    QCoro::Task<HttpResponse> deleteResource(QString path, std::optional<FormBody> body = {},
                                             std::optional<RequestOptions> options = {},
                                             CancelToken cancelToken = {});

    // Streams the body of url into sink. Returns the number of bytes written. Fails like
    // fetch(); a reply that is not accepted writes nothing to sink.
    QCoro::Task<qint64> download(QString url, QIODevice *sink, CancelToken cancelToken = {},
                                 ProgressCallback onReceiveProgress = {},
                                 std::optional<RequestOptions> options = {});

    // Streams the body of url into a temporary file beside path, which replaces path only when
    // the whole body has arrived. On any failure or cancellation path is left as it was.
    QCoro::Task<qint64> downloadToFile(QString url, QString path, CancelToken cancelToken = {},
                                       ProgressCallback onReceiveProgress = {},
                                       std::optional<RequestOptions> options = {});

    // name=value pairs with form escaping (blank as "+"), joined by "&".
    static QByteArray encodeForm(const FormBody &body);

private:
    QNetworkReply *send(const HttpRequest &request, const QNetworkRequest &networkRequest);

    BaseOptions _options;
    QNetworkAccessManager *_manager;
};
