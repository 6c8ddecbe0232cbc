#pragma once

#include <QJsonValue>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The base of the program's failure values.
class Failure {
public:
    virtual ~Failure();
};

// The failure value of the generic document request. Its message is the interface text of a
// message key (through the installed translator) or another text; it may also be empty.
class ServerFailure : public Failure {
public:
    // The empty failure: no message, error or code.
    ServerFailure() = default;

    // From a reply body: "display_message" compared whole and without regard to case with the
    // known server texts, "error" as it is, and "errorCode" read as an integer when its text is
    // one. A display message that matches no row is kept as the message.
    static ServerFailure fromJson(const QJsonValue &reply);
    // From a thrown failure: no connection or another transport failure gives
    // "toast.no_internet", a failed TLS handshake "toast.serverError", a body that failed to
    // parse kFormatMessage, anything else the error's own text.
    static ServerFailure fromException(std::exception_ptr error);
    static ServerFailure fromException(const std::exception &error);

    static constexpr const char *kFormatMessage = "Bad response format";

    const std::optional<QString> &message() const { return _message; }
    const QJsonValue &error() const { return _error; }
    const std::optional<int> &errorCode() const { return _errorCode; }
    bool isEmpty() const { return !_message && _error.isUndefined() && !_errorCode; }

    // Turns message keys into interface texts; the key itself until one is installed.
    using Translator = std::function<QString(const QString &key)>;
    static void setTranslator(Translator translator);
    static QString translate(const QString &key);

private:
    std::optional<QString> _message;
    QJsonValue _error = QJsonValue(QJsonValue::Undefined);
    std::optional<int> _errorCode;
};
