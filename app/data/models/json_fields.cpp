/*
 * Checks the type of JSON values before converting them, and writes JSON text with keys in a
 * chosen order. Every reader looks up its value, tests it and reports a mismatch through
 * typeError(), so messages name the key, the type found and the type expected. The writers build
 * on valueText(), which orderedText() uses for keys and values alike.
 */
#include "data/models/json_fields.h"

#include <QJsonDocument>

#include <cmath>
#include <string>

namespace {
[[noreturn]] void typeError(const char *key, const QJsonValue &value, const char *expected) {
    throw JsonTypeError(std::string("type error: \"") + key + "\" is " +
                        JsonFields::typeName(value) + ", expected " + expected);
}

bool absent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}
} // namespace

const char *JsonFields::typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a text";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    // Reached for an undefined value, which is what looking up an absent key yields.
    return "missing";
}

QJsonObject JsonFields::requireObject(const QJsonValue &value, const char *what) {
    // There is no key at this level, so the name of the record stands in its place in the message.
    if (!value.isObject())
        typeError(what, value, "an object");
    return value.toObject();
}

std::int64_t JsonFields::intOr(const QJsonObject &object, const char *key, std::int64_t fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (absent(value))
        return fallback;
    if (!value.isDouble())
        typeError(key, value, "an integer");
    // toInteger() is exact for whole numbers stored as integers and 0 for anything else.
    const double number = value.toDouble();
    const qint64 whole = value.toInteger();
    // The first test catches fractions: 2.5 truncates to 2 and differs. The second catches whole
    // numbers beyond 64 bits: for 1e300 toInteger() falls back to 0 although the number is not 0.
    // A genuine 0 passes both.
    if (std::trunc(number) != number || (whole == 0 && number != 0))
        typeError(key, value, "an integer");
    return whole;
}

QString JsonFields::textOr(const QJsonObject &object, const char *key, const QString &fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (absent(value))
        return fallback;
    if (!value.isString())
        typeError(key, value, "a text");
    return value.toString();
}

bool JsonFields::requireBool(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key gives an undefined value and null has its own type, so both fail this test
    // without a separate check. The other require readers work the same way.
    if (!value.isBool())
        typeError(key, value, "a boolean");
    return value.toBool();
}

QString JsonFields::requireText(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        typeError(key, value, "a text");
    return value.toString();
}

QJsonArray JsonFields::requireArray(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        typeError(key, value, "an array");
    return value.toArray();
}

QByteArray JsonFields::valueText(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return "null";
    // Qt writes documents only for arrays and objects: wrap the value and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The text "ab" is wrapped as ["ab"], six bytes; taking four from position 1 leaves "ab" with
    // its quotes and escapes.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray JsonFields::orderedText(const OrderedObject &fields) {
    QByteArray text = "{";
    for (const auto &[key, value] : fields) {
        // A size above 1 means a field already follows the opening brace, so the first one gets no
        // comma and an empty list gives {}.
        if (text.size() > 1)
            text += ',';
        // The key goes through valueText() too, which quotes and escapes it.
        text += valueText(QJsonValue(key)) + ':' + valueText(value);
    }
    return text + '}';
}
