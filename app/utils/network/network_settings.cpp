/*
 * Picks each server address from its environment variable or the build-time default, and ends its
 * path with a slash either way.
 */
#include "utils/network/network_settings.h"

#include <QtGlobal>

namespace {
QUrl withTrailingSlash(QUrl url) {
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
        url.setPath(path);
    }
    return url;
}

bool usable(const QUrl &url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

QUrl NetworkSettings::addressFrom(const char *variable, const QUrl &fallback) {
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (!text.isEmpty()) {
        // Strict parsing makes malformed text an invalid URL, which usable() then rejects, where
        // the default mode would try to correct it.
        const QUrl url(text, QUrl::StrictMode);
        if (usable(url))
            return withTrailingSlash(url);
        qWarning("%s is not an absolute http(s) address; using the default", variable);
    }
    return withTrailingSlash(fallback);
}

QUrl NetworkSettings::apiBaseUrl() {
    return addressFrom("DUSAR_API_BASE_URL", QUrl(QStringLiteral(DUSAR_DEFAULT_API_BASE_URL)));
}

QUrl NetworkSettings::siteUrl() {
    return addressFrom("DUSAR_SITE_URL", QUrl(QStringLiteral(DUSAR_DEFAULT_SITE_URL)));
}
