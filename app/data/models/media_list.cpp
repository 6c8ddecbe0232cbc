/*
 * Reads the catalogue reply into an envelope and a list of books, and writes it back as an object
 * or as ordered text. BookPayload reads and writes the single books, while this code keeps their
 * order and the envelope around them.
 */
#include "data/models/media_list.h"

#include "data/models/json_fields.h"

#include <QJsonArray>

MediaList MediaList::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "MediaList");
    MediaList list;
    list.success = JsonFields::requireBool(object, "success");
    list.displayMessage = JsonFields::requireText(object, "display_message");
    // Absent becomes null, since an undefined value would drop the key from toJson().
    const QJsonValue error = object.value(QStringLiteral("error"));
    list.error = error.isUndefined() ? QJsonValue(QJsonValue::Null) : error;
    const QJsonArray payload = JsonFields::requireArray(object, "payload");
    list.payload.reserve(payload.size());
    // One element that does not fit ends the whole read with its exception.
    for (const QJsonValue &element : payload)
        list.payload.append(BookPayload::fromJson(element));
    return list;
}

QJsonObject MediaList::toJson() const {
    QJsonArray books;
    for (const BookPayload &book : payload)
        books.append(book.toJson());
    return QJsonObject{
        {QStringLiteral("success"), success},
        {QStringLiteral("display_message"), displayMessage},
        {QStringLiteral("error"), error},
        {QStringLiteral("payload"), books},
    };
}

QByteArray MediaList::toJsonText() const {
    QByteArray books = "[";
    for (const BookPayload &book : payload) {
        // The size is 1 only while the opening bracket stands alone, so a comma precedes each book
        // but the first, and an empty list gives [].
        if (books.size() > 1)
            books += ',';
        books += book.toJsonText();
    }
    books += ']';
    // The payload is already text: splice it in place of a placeholder value.
    QByteArray text = JsonFields::orderedText({
        {QStringLiteral("success"), success},
        {QStringLiteral("display_message"), displayMessage},
        {QStringLiteral("error"), error},
    });
    text.chop(1);
    return text + ",\"payload\":" + books + '}';
}
