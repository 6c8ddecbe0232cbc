/*
 * Holds the settings and the shared client for two versions of the API, each created on first use
 * by its own ApiVersion object. Both public classes forward to the same code and differ just in
 * the version object they pick. Per-request options are built by reading the token afresh through
 * one installed reader, so install it before the first request that needs a token.
 */
#include "utils/network/dio_options.h"

#include "utils/network/network_settings.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace {

// One API version: its base settings and its shared client.
class ApiVersion {
public:
    explicit ApiVersion(QString versionPath) : _versionPath(std::move(versionPath)) {}

    // The reference points into _options, so a later reconfigure() changes or empties what it
    // refers to.
    const BaseOptions &options() {
        if (!_options)
            _options = DioOptions::defaultOptions(_versionPath);
        return *_options;
    }

    HttpClient &client() {
        // The pointer turns null by itself if the application object deletes the client, so a
        // dangling client is not returned.
        if (!_client) {
            // Owned by the application object, so that it goes before Qt's networking does.
            _client = new HttpClient(options(), QCoreApplication::instance());
        }
        return *_client;
    }

    void reconfigure(std::optional<BaseOptions> options) {
        // Empty options make the next options() call read the defaults again. The old client goes
        // through deleteLater(), so it is not destroyed in the middle of the current call.
        _options = std::move(options);
        if (_client)
            _client->deleteLater();
        _client = nullptr;
    }

private:
    QString _versionPath;
    std::optional<BaseOptions> _options;
    QPointer<HttpClient> _client;
};

ApiVersion &v2() {
    static ApiVersion version(QStringLiteral("v2/"));
    return version;
}

ApiVersion &v1() {
    static ApiVersion version(QStringLiteral("v1/"));
    return version;
}

DioOptions::TokenReader &tokenReader() {
    static DioOptions::TokenReader reader;
    return reader;
}

QCoro::Task<RequestOptions> buildOption(std::chrono::milliseconds receiveTimeout) {
    const QString token = co_await DioOptions::readToken();
    RequestOptions options;
    // HttpClient::fetch puts contentType in place of the JSON value in this list, so the form type
    // is sent at the same position.
    options.headers = {
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"Authorization", "Bearer " + token.toUtf8()},
    };
    options.contentType = DioOptions::kFormContentType;
    options.receiveTimeout = receiveTimeout;
    co_return options;
}

} // namespace

void DioOptions::setTokenReader(TokenReader reader) {
    tokenReader() = std::move(reader);
}

QCoro::Task<QString> DioOptions::readToken() {
    // The copy keeps the function object alive across the wait, even if setTokenReader() replaces
    // the installed one meanwhile.
    const TokenReader reader = tokenReader();
    if (!reader) {
        qWarning("no token reader installed: requests go out without a token");
        co_return QString();
    }
    co_return co_await reader();
}

BaseOptions DioOptions::defaultOptions(const QString &versionPath) {
    BaseOptions options;
    // URL resolution depends on the trailing slash: a base path "/api/" gives "/api/v2/", but
    // "/api" gives "/v2/".
    options.baseUrl = NetworkSettings::apiBaseUrl().resolved(QUrl(versionPath));
    options.connectTimeout = kConnectTimeout;
    options.receiveTimeout = kReceiveTimeout;
    return options;
}

const BaseOptions &DioOptions::options() {
    return v2().options();
}
HttpClient &DioOptions::client() {
    return v2().client();
}
void DioOptions::reconfigure(std::optional<BaseOptions> options) {
    v2().reconfigure(std::move(options));
}
QCoro::Task<RequestOptions> DioOptions::option() {
    return buildOption(v2().options().receiveTimeout);
}

const BaseOptions &DioOptionsV1::options() {
    return v1().options();
}
HttpClient &DioOptionsV1::client() {
    return v1().client();
}
void DioOptionsV1::reconfigure(std::optional<BaseOptions> options) {
    v1().reconfigure(std::move(options));
}
QCoro::Task<RequestOptions> DioOptionsV1::option() {
    return buildOption(v1().options().receiveTimeout);
}
