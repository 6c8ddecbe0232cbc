/*
 * Looks up header fields by a linear, case-blind search and uses that lookup to classify the
 * declared content type.
 */
#include "utils/network/http_response.h"

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpResponse::declaresJson() const {
    QByteArray type = header("Content-Type");
    const qsizetype semicolon = type.indexOf(';');
    // Parameters are cut off first: "Application/JSON; charset=utf-8" becomes "application/json"
    // after trimming and lowering.
    if (semicolon >= 0)
        type.truncate(semicolon);
    type = type.trimmed().toLower();
    return type == "application/json" || type == "text/json" || type.endsWith("+json");
}
