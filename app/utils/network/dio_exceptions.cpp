#include "utils/network/dio_exceptions.h"

#include "utils/network/http_error.h"
#include "utils/network/http_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// The text is worked out here and stored, so the error need not outlive this constructor.
DioExceptions::DioExceptions(const HttpClientError &error) : _message(messageFor(error)) {}

QString DioExceptions::messageFor(const HttpClientError &error) {
    using Kind = HttpClientError::Kind;
    switch (error.kind()) {
    case Kind::ConnectionTimeout:
        return QStringLiteral("Connection timeout with API server");
    case Kind::SendTimeout:
        return QStringLiteral("Send timeout in connection with API server");
    case Kind::ReceiveTimeout:
        return QStringLiteral("Receive timeout in connection with API server");
    case Kind::BadCertificate:
        return QStringLiteral("Something went wrong");
    case Kind::BadResponse:
        // A reply body of {"errorCode": 1042} gives the message "1042".
        return replyField(error, QStringLiteral("errorCode"));
    case Kind::Cancel:
        return QStringLiteral("Request to API server was cancelled");
    case Kind::ConnectionError:
        return QStringLiteral("Something went wrong");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("No internet connection");
}

QString DioExceptions::jsonText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // 3.0 becomes "3". For 1e300 toInteger() gives 0 although the number is not 0, so it falls
        // through to the general form below; the second test lets a real 0 through as "0".
        if (std::trunc(number) == number) {
            // toInteger() is exact for whole numbers that fit 64 bits and 0 for the others.
            const qint64 whole = value.toInteger();
            if (whole != 0 || number == 0)
                return QString::number(whole);
        }
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

namespace {
struct StandardPhrase {
    int status;
    const char *phrase;
};
constexpr StandardPhrase kStandardPhrases[] = {
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
    {511, "Network Authentication Required"},
};
} // namespace

QString DioExceptions::statusText(const HttpResponse &response) {
    const QString own = QString::fromUtf8(response.reasonPhrase).trimmed();
    if (!own.isEmpty())
        return own;
    for (const StandardPhrase &known : kStandardPhrases)
        if (known.status == response.statusCode)
            return QString::fromLatin1(known.phrase);
    return QStringLiteral("No internet connection");
}

QString DioExceptions::shownMessage(const HttpClientError &error) {
    if (error.kind() == HttpClientError::Kind::BadResponse && error.response() &&
        !error.response()->jsonBody)
        return statusText(*error.response());
    return messageFor(error);
}

QString DioExceptions::replyField(const HttpClientError &error, const QString &key) {
    // A body that was plain text or broken JSON is stored as a string, not an object, and ends
    // here too.
    if (!error.response() || !error.response()->data.isObject())
        return QStringLiteral("null");
    return jsonText(error.response()->data.toObject().value(key));
}
