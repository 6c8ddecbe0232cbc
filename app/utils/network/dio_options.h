#pragma once

#include "utils/network/http_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

// The settings and the one shared client of the API server's version 2 ("v2/"). The client is
// created on first use, below the application object, and kept for the life of the process.
class DioOptions {
public:
    DioOptions() = delete;

    // Reads the sign-in token for a request; none reads as "". Installed once at start-up by the
    // code that owns the settings store; shared by both API versions.
    using TokenReader = std::function<QCoro::Task<QString>()>;
    static void setTokenReader(TokenReader reader);

    static constexpr std::chrono::milliseconds kConnectTimeout{30000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{20000};
    static constexpr const char *kFormContentType = "application/x-www-form-urlencoded";

    // The base settings: API base address + "v2/", connect 30 s, receive 20 s.
    static const BaseOptions &options();
    static HttpClient &client();
    // The per-request options: header fields "Accept", "Content-Type", "Authorization" in this
    // order, with "Bearer " + the token read now, the form content type replacing the JSON one,
    // and the receive time-out. Throws what the token reader throws.
    static QCoro::Task<RequestOptions> option();

    // Replaces the base settings (tests shorten the time-outs); the shared client is rebuilt on
    // its next use. Without an argument the settings are read again from their sources.
    static void reconfigure(std::optional<BaseOptions> options = {});

    // The settings of an API version ("v1/", "v2/") as the product uses them.
    static BaseOptions defaultOptions(const QString &versionPath);
    // Reads the token through the installed reader; "" when none is installed.
    static QCoro::Task<QString> readToken();
};

// The same for the API server's version 1 ("v1/"), used by the volume download request.
class DioOptionsV1 {
public:
    DioOptionsV1() = delete;

    static const BaseOptions &options();
    static HttpClient &client();
    static QCoro::Task<RequestOptions> option();
    static void reconfigure(std::optional<BaseOptions> options = {});
};
