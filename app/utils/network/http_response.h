#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QUrl>

// A reply of the HTTP client, successful or not.
struct HttpResponse {
    int statusCode = 0;
    // The final address, after redirects.
    QUrl url;
    // The header fields in the order they arrived.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The raw body; empty when it was streamed to a sink.
    QByteArray body;
    // Body bytes received, whether kept in body or streamed to a sink.
    qint64 received = 0;
    // For JSON replies: the decoded body when the server declared a JSON content type (null for
    // an empty one), else the body as text. Undefined for raw-byte replies.
    QJsonValue data;
    // Whether data was decoded from a JSON body (false for a text, an empty or a broken body).
    bool jsonBody = false;
    // The reason phrase of the status line ("Bad Gateway"); empty when the server sent none.
    QByteArray reasonPhrase;

    // The first value of a header field, matched without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // Whether the declared content type is JSON ("application/json", "text/json", "...+json").
    bool declaresJson() const;
};
