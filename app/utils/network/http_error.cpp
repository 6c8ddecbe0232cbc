/*
 * Builds the transport and JSON errors' what() texts, each a short prefix followed by the given
 * detail or reason, while kind(), detail() and response() keep the parts apart for code that must
 * branch on them.
 */
#include "utils/network/http_error.h"

// The base is built before the members, so detail is still whole when the text is composed and is
// moved into _detail only afterwards.
HttpClientError::HttpClientError(Kind kind, QString detail, std::optional<HttpResponse> response)
    : std::runtime_error(std::string(kindName(kind)) + ": " + detail.toStdString()), _kind(kind),
      _detail(std::move(detail)), _response(std::move(response)) {}

const char *HttpClientError::kindName(Kind kind) {
    switch (kind) {
    case Kind::ConnectionTimeout:
        return "connection timeout";
    case Kind::SendTimeout:
        return "send timeout";
    case Kind::ReceiveTimeout:
        return "receive timeout";
    case Kind::BadCertificate:
        return "bad certificate";
    case Kind::BadResponse:
        return "bad response";
    case Kind::Cancel:
        return "cancelled";
    case Kind::ConnectionError:
        return "connection error";
    case Kind::Unknown:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enumerators.
        break;
    }
    return "unknown";
}

JsonFormatError::JsonFormatError(const QString &reason)
    : std::runtime_error("FormatException: " + reason.toStdString()) {}
