#pragma once

#include <QUrl>

// The two server addresses of the publisher. Each has a build-time default that an environment
// variable overrides: DUSAR_API_BASE_URL for the API server, DUSAR_SITE_URL for the web site.
// Both are absolute http(s) addresses ending in "/"; an override that is not one is ignored.
class NetworkSettings {
public:
    NetworkSettings() = delete;

    // Scheme and host of the API server; the version paths ("v1/", "v2/") are resolved below it.
    static QUrl apiBaseUrl();
    // Scheme and host of the web site: "version.json" and the "download" page live below it.
    static QUrl siteUrl();

    // An address read from the environment variable, or fallback when it is unset or unusable.
    static QUrl addressFrom(const char *variable, const QUrl &fallback);
};
