#pragma once

#include "data/models/book_payload.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// The reply envelope of the catalogue list.
struct MediaList {
    bool success = false;
    QString displayMessage;
    QJsonValue error = QJsonValue(QJsonValue::Null);
    QList<BookPayload> payload;

    // "success" (boolean), "display_message" (text, not null) and "payload" (array of objects,
    // each read as BookPayload in order) are required; "error" may be anything. Throws
    // JsonTypeError when one does not fit.
    static MediaList fromJson(const QJsonValue &json);
    QJsonObject toJson() const;
    // "success", "display_message", "error", "payload" in this order.
    QByteArray toJsonText() const;

    bool operator==(const MediaList &) const = default;
};
