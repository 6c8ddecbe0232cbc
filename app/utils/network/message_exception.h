#pragma once

#include <QString>

#include <stdexcept>

// The bare message text that the account and catalogue services fail with: a server error code
// such as "7003", a server's display message, or a transport message such as
// "No internet connection". text() is exactly that text.
class MessageException : public std::runtime_error {
public:
    explicit MessageException(QString text);

    const QString &text() const { return _text; }

private:
    QString _text;
};
