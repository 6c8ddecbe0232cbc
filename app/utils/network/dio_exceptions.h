#pragma once

#include <QJsonValue>
#include <QString>

class HttpClientError;
struct HttpResponse;

// The program's exception for a failed request: one message text chosen by the kind of the
// client's failure. Services throw the text itself (MessageException), not this object.
class DioExceptions {
public:
    explicit DioExceptions(const HttpClientError &error);

    const QString &message() const { return _message; }

    // The message of a failure of the given kind (the table below, in dio_exceptions.cpp).
    static QString messageFor(const HttpClientError &error);

    // A JSON value as text: texts as they are, whole numbers without a fraction, null and
    // absent values as "null", objects and arrays as compact JSON.
    static QString jsonText(const QJsonValue &value);
    // The text of key in the decoded body of the error's reply; "null" when the reply, the
    // object or the key is missing.
    static QString replyField(const HttpClientError &error, const QString &key);

    // The message a reader is shown: messageFor(), except that a refused reply whose body is
    // not JSON (an error page of a proxy or a web server) gives statusText() instead of "null".
    static QString shownMessage(const HttpClientError &error);
    // The status's own text: the reason phrase of the status line, else the standard phrase of
    // the code ("Bad Gateway"), else the transport message "No internet connection".
    static QString statusText(const HttpResponse &response);

private:
    QString _message;
};
