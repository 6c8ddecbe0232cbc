#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>

class SqlRow;

// One volume of the catalogue; also a row of the catalogue cache.
struct BookPayload {
    std::int64_t id = 0;
    QString title;
    QString description;
    QString image;
    QString thumb;
    QString lang;
    QString mtype;
    QString friendlyUrl;
    QString contents;

    // Missing or null keys give 0 and empty texts; other keys are ignored. Throws
    // JsonTypeError for a value of another type (or when json is not an object).
    static BookPayload fromJson(const QJsonValue &json);
    // The keys of fromJson ("friendly_url" for friendlyUrl).
    QJsonObject toJson() const;
    // The same as JSON text, keys in field order.
    QByteArray toJsonText() const;

    // A catalogue cache row, whose column names are the field names. Throws RecordFormatError.
    static BookPayload fromMap(const SqlRow &row);

    bool operator==(const BookPayload &) const = default;
};
