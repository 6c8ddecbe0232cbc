#pragma once

#include "utils/network/http_response.h"

#include <QString>

#include <optional>
#include <stdexcept>

// A failure of the HTTP client: the transport failed, a time-out passed, the request was
// cancelled, or the server answered with a status that the request does not accept.
class HttpClientError : public std::runtime_error {
public:
    enum class Kind {
        ConnectionTimeout, // no connection within the connect time-out
        SendTimeout,       // the request could not be sent within the send time-out
        ReceiveTimeout,    // no reply data within the receive time-out
        BadCertificate,    // the TLS handshake failed
        BadResponse,       // the server answered with a status the request does not accept
        Cancel,            // cancelled through the request's token
        ConnectionError,   // no connection could be made (refused, unreachable, unknown host)
        Unknown,           // anything else (connection lost mid-reply, protocol errors, ...)
    };

    HttpClientError(Kind kind, QString detail, std::optional<HttpResponse> response = {});

    Kind kind() const { return _kind; }
    // What the transport reported; for diagnostics only.
    const QString &detail() const { return _detail; }
    // The server's reply, present for BadResponse.
    const std::optional<HttpResponse> &response() const { return _response; }

    static const char *kindName(Kind kind);

private:
    Kind _kind;
    QString _detail;
    std::optional<HttpResponse> _response;
};

// A reply that declared a JSON body which does not parse.
class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString &reason);
};
