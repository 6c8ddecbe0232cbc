#pragma once

#include "core/wait_for.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"

#include <QJsonObject>
#include <QString>

#include <exception>

// Signs the publisher stand-in's demo account in at apiUrl (http://127.0.0.1:P/api/), past the
// repositories: its token (in test mode the first is "test-token-1"), or "failed: " and why, so
// that a failure reaches the test as a failed comparison instead of ending it.
inline QString signInDemoAt(const QString &apiUrl) {
    HttpClient client;
    RequestOptions form;
    form.contentType = DioOptions::kFormContentType;
    try {
        const HttpResponse reply = dusar::waitFor(
            client.post(apiUrl + QStringLiteral("v2/auth"),
                        {{QStringLiteral("username"), QStringLiteral("demo@kalvora.example")},
                         {QStringLiteral("password"), QStringLiteral("demo1234")}},
                        form));
        return reply.data.toObject().value("payload").toObject().value("token").toString();
    } catch (const std::exception &error) {
        return QStringLiteral("failed: ") + QString::fromUtf8(error.what());
    }
}
