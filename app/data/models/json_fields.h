#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <stdexcept>

// Thrown when a JSON value does not fit its record: a required key is missing or null, or a
// present value is of another type.
struct JsonTypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Typed readers for the JSON records. "Or" readers give the fallback for a missing or null key
// and throw JsonTypeError for a present value of another type; "require" readers also throw for
// a missing or null key.
class JsonFields {
public:
    JsonFields() = delete;

    static QJsonObject requireObject(const QJsonValue &value, const char *what);

    // Integers must be whole numbers within 64 bits.
    static std::int64_t intOr(const QJsonObject &object, const char *key, std::int64_t fallback);
    static QString textOr(const QJsonObject &object, const char *key, const QString &fallback);
    static bool requireBool(const QJsonObject &object, const char *key);
    static QString requireText(const QJsonObject &object, const char *key);
    static QJsonArray requireArray(const QJsonObject &object, const char *key);

    // JSON text of an object whose keys keep the given order (QJsonObject sorts its keys).
    using OrderedObject = QList<QPair<QString, QJsonValue>>;
    static QByteArray orderedText(const OrderedObject &fields);
    // Compact JSON text of any value (nested objects in Qt's key order).
    static QByteArray valueText(const QJsonValue &value);

    static const char *typeName(const QJsonValue &value);
};
