/*
 * Turns the sign-in reply into typed records and back into JSON, either as an object or as text
 * with a fixed key order. LoginData handles the envelope and hands the nested payload to
 * LoginPayload in both directions. Reading throws at the first field that does not fit, so no
 * half-filled record is returned.
 */
#include "data/models/login_data.h"

#include "data/models/json_fields.h"

namespace {
QJsonValue lastNameValue(const std::optional<QString> &lastName) {
    return lastName ? QJsonValue(*lastName) : QJsonValue(QJsonValue::Null);
}
} // namespace

LoginPayload LoginPayload::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "LoginPayload");
    LoginPayload payload;
    payload.token = JsonFields::requireText(object, "token");
    payload.username = JsonFields::requireText(object, "username");
    payload.firstName = JsonFields::requireText(object, "first_name");
    // Three cases are accepted here: a text is kept, while null and a missing key both leave
    // lastName empty. A number such as 5 throws.
    const QJsonValue lastName = object.value(QStringLiteral("last_name"));
    if (lastName.isString())
        payload.lastName = lastName.toString();
    else if (!lastName.isNull() && !lastName.isUndefined())
        throw JsonTypeError(std::string("type error: \"last_name\" is ") +
                            JsonFields::typeName(lastName) + ", expected a text or null");
    return payload;
}

QJsonObject LoginPayload::toJson() const {
    return QJsonObject{
        {QStringLiteral("token"), token},
        {QStringLiteral("username"), username},
        {QStringLiteral("first_name"), firstName},
        {QStringLiteral("last_name"), lastNameValue(lastName)},
    };
}

// QJsonObject sorts its keys, so text made from toJson() would begin with "first_name"; the list
// of pairs keeps "token" in front.
QByteArray LoginPayload::toJsonText() const {
    return JsonFields::orderedText({
        {QStringLiteral("token"), token},
        {QStringLiteral("username"), username},
        {QStringLiteral("first_name"), firstName},
        {QStringLiteral("last_name"), lastNameValue(lastName)},
    });
}

LoginData LoginData::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "LoginData");
    LoginData data;
    data.success = JsonFields::requireBool(object, "success");
    data.displayMessage = JsonFields::requireText(object, "display_message");
    // A missing key reads as undefined. It becomes null because QJsonObject drops a key whose
    // value is undefined, and toJson() has to write "error" either way.
    const QJsonValue error = object.value(QStringLiteral("error"));
    data.error = error.isUndefined() ? QJsonValue(QJsonValue::Null) : error;
    data.payload = LoginPayload::fromJson(object.value(QStringLiteral("payload")));
    return data;
}

QJsonObject LoginData::toJson() const {
    return QJsonObject{
        {QStringLiteral("success"), success},
        {QStringLiteral("display_message"), displayMessage},
        {QStringLiteral("error"), error},
        {QStringLiteral("payload"), payload.toJson()},
    };
}

QByteArray LoginData::toJsonText() const {
    QByteArray text = JsonFields::orderedText({
        {QStringLiteral("success"), success},
        {QStringLiteral("display_message"), displayMessage},
        {QStringLiteral("error"), error},
    });
    // Cuts the closing brace so that the payload can follow as one more member:
    // {"success":true,...,"error":null} ends as {"success":true,...,"error":null,"payload":{...}}.
    text.chop(1);
    return text + ",\"payload\":" + payload.toJsonText() + '}';
}
