/*
 * Turns a reply body or a thrown error into a ServerFailure value that callers can inspect without
 * catching anything. Both routes pass their message keys through one program-wide translator, and
 * the text is fixed when the failure is made. Installing another translator later therefore
 * doesn't change failures that already exist.
 */
#include "utils/network/server_failure.h"

#include "utils/network/dio_exceptions.h"
#include "utils/network/http_error.h"

#include <QJsonObject>

#include <array>
#include <utility>

Failure::~Failure() = default;

namespace {
// A function-local static is built on first use, so a translator can be installed even during
// static initialization.
ServerFailure::Translator &translator() {
    static ServerFailure::Translator instance;
    return instance;
}

struct KnownMessage {
    const char *displayMessage; // lower case
    const char *key;
};

constexpr std::array<KnownMessage, 5> kKnownMessages{{
    {"incorrect username or password.", "toast.unauthorized"},
    {"user already exists", "toast.user_exists"},
    {"user not found", "toast.tempUserNotFound"},
    {"invalid confirmation code", "toast.wrong_confirmation_code"},
    {"bad request", "toast.badRequest"},
}};
} // namespace

// The parameter hides the function of the same name, hence the leading "::".
void ServerFailure::setTranslator(Translator translator) {
    ::translator() = std::move(translator);
}

QString ServerFailure::translate(const QString &key) {
    const Translator &current = ::translator();
    return current ? current(key) : key;
}

// A reply that is not an object converts to an empty one, so every lookup below yields Undefined.
// The message is then an empty text rather than unset, which means isEmpty() is false for every
// failure made here.
ServerFailure ServerFailure::fromJson(const QJsonValue &reply) {
    const QJsonObject object = reply.toObject();
    const QJsonValue display = object.value(QStringLiteral("display_message"));
    const QString displayMessage = display.isString() ? display.toString() : QString();
    const QString lowered = displayMessage.toLower();

    ServerFailure failure;
    failure._message = displayMessage;
    for (const KnownMessage &known : kKnownMessages) {
        // Only the reply's side is lowered, so table rows must be lower case. "User Not Found"
        // matches and becomes the text of "toast.tempUserNotFound"; "User not found!" doesn't
        // match and stays as received.
        if (lowered == QLatin1String(known.displayMessage)) {
            failure._message = translate(QString::fromLatin1(known.key));
            break;
        }
    }
    failure._error = object.value(QStringLiteral("error"));
    bool isNumber = false;
    const int code =
        DioExceptions::jsonText(object.value(QStringLiteral("errorCode"))).toInt(&isNumber);
    // toInt() clears the flag for text that is no integer or doesn't fit an int, and the code then
    // stays unset.
    if (isNumber)
        failure._errorCode = code;
    return failure;
}

ServerFailure ServerFailure::fromException(const std::exception &error) {
    ServerFailure failure;
    if (const auto *httpError = dynamic_cast<const HttpClientError *>(&error)) {
        // Every kind but BadCertificate gets the no-connection text, BadResponse included; the
        // reply the error carries is not read here.
        failure._message = translate(httpError->kind() == HttpClientError::Kind::BadCertificate
                                         ? QStringLiteral("toast.serverError")
                                         : QStringLiteral("toast.no_internet"));
    } else if (dynamic_cast<const JsonFormatError *>(&error)) {
        failure._message = QString::fromLatin1(kFormatMessage);
    } else {
        // A MessageException ends up here, and since its what() is UTF-8, its text comes back
        // intact.
        failure._message = QString::fromUtf8(error.what());
    }
    return failure;
}

// An exception_ptr gives no direct access to its object, so it is rethrown and caught by
// reference. A null pointer throws nothing and falls through to the empty failure at the end.
ServerFailure ServerFailure::fromException(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return fromException(thrown);
    } catch (...) {
        ServerFailure failure;
        failure._message = QStringLiteral("Unknown error");
        return failure;
    }
    return ServerFailure();
}
