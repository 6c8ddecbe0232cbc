/*
 * Converts a catalogue volume to and from its JSON object and reads it from a cache row. Both JSON
 * writers take their keys and values from one ordered list, fields(), so they cannot differ in
 * content, only in key order. The two readers differ in strictness: fromJson() fills gaps with
 * defaults, while fromMap() asks for every column.
 */
#include "data/models/book_payload.h"

#include "data/models/json_fields.h"
#include "data/models/sql_row.h"

namespace {
// The list order is the key order of toJsonText(). The qint64 cast picks QJsonValue's integer
// constructor, which std::int64_t may not match unambiguously on every platform.
JsonFields::OrderedObject fields(const BookPayload &book) {
    return {
        {QStringLiteral("id"), QJsonValue(qint64(book.id))},
        {QStringLiteral("title"), book.title},
        {QStringLiteral("description"), book.description},
        {QStringLiteral("image"), book.image},
        {QStringLiteral("thumb"), book.thumb},
        {QStringLiteral("lang"), book.lang},
        {QStringLiteral("mtype"), book.mtype},
        {QStringLiteral("friendly_url"), book.friendlyUrl},
        {QStringLiteral("contents"), book.contents},
    };
}
} // namespace

BookPayload BookPayload::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "BookPayload");
    BookPayload book;
    book.id = JsonFields::intOr(object, "id", 0);
    book.title = JsonFields::textOr(object, "title", {});
    book.description = JsonFields::textOr(object, "description", {});
    book.image = JsonFields::textOr(object, "image", {});
    book.thumb = JsonFields::textOr(object, "thumb", {});
    book.lang = JsonFields::textOr(object, "lang", {});
    book.mtype = JsonFields::textOr(object, "mtype", {});
    book.friendlyUrl = JsonFields::textOr(object, "friendly_url", {});
    book.contents = JsonFields::textOr(object, "contents", {});
    return book;
}

QJsonObject BookPayload::toJson() const {
    // QJsonObject sorts its keys, so the order of the list is lost here.
    QJsonObject object;
    for (const auto &[key, value] : fields(*this))
        object.insert(key, value);
    return object;
}

QByteArray BookPayload::toJsonText() const {
    return JsonFields::orderedText(fields(*this));
}

BookPayload BookPayload::fromMap(const SqlRow &row) {
    BookPayload book;
    book.id = row.requireInt("id");
    book.title = row.requireText("title");
    book.description = row.requireText("description");
    book.image = row.requireText("image");
    book.thumb = row.requireText("thumb");
    book.lang = row.requireText("lang");
    book.mtype = row.requireText("mtype");
    // The cache column is spelled differently from the JSON key "friendly_url"; the two names must
    // not be unified.
    book.friendlyUrl = row.requireText("friendlyUrl");
    book.contents = row.requireText("contents");
    return book;
}
