#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The signed-in reader as the sign-in reply names them.
struct LoginPayload {
    QString token;
    // The login: a telephone number or an e-mail address.
    QString username;
    QString firstName;
    // None when the server sends null.
    std::optional<QString> lastName;

    // Throws JsonTypeError when a required key is missing, null or of another type, or when
    // "last_name" is neither a text nor null.
    static LoginPayload fromJson(const QJsonValue &json);
    QJsonObject toJson() const;
    // The JSON text with the keys in reply order: "token", "username", "first_name", "last_name".
    QByteArray toJsonText() const;

    bool operator==(const LoginPayload &) const = default;
};

// The envelope of a successful sign-in reply.
struct LoginData {
    bool success = false;
    QString displayMessage;
    // Any JSON value; null when absent.
    QJsonValue error;
    LoginPayload payload;

    // Throws JsonTypeError like LoginPayload::fromJson.
    static LoginData fromJson(const QJsonValue &json);
    QJsonObject toJson() const;
    // Keys in reply order: "success", "display_message", "error", "payload".
    QByteArray toJsonText() const;

    bool operator==(const LoginData &) const = default;
};
