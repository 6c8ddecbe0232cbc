/*
 * Reads each contact value from the environment at every call, falling back to the build-time
 * default, and assembles the two links from those values.
 */
#include "utils/settings/contact_settings.h"

#include <QByteArray>

namespace {
QString setting(const char *name, const char *fallback) {
    const QByteArray value = qgetenv(name);
    // A variable that is set but empty counts as unset, so it can't blank out a contact value.
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(value);
}
} // namespace

namespace ContactSettings {

QString phone() {
    return setting("DUSAR_CONTACT_PHONE", DUSAR_DEFAULT_CONTACT_PHONE);
}

QString email() {
    return setting("DUSAR_CONTACT_EMAIL", DUSAR_DEFAULT_CONTACT_EMAIL);
}

QString messengerHandle() {
    QString handle = setting("DUSAR_CONTACT_MESSENGER", DUSAR_DEFAULT_CONTACT_MESSENGER);
    // Drops one leading at-sign, so "@name" and "name" give the same handle and link.
    if (handle.startsWith(QLatin1Char('@')))
        handle.remove(0, 1);
    return handle;
}

QUrl mailtoLink() {
    QUrl url;
    // The link is built from its parts, which leaves the escaping of unusual characters to QUrl.
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(email());
    return url;
}

QUrl messengerLink() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("t.me"));
    // A URL with a host needs a path that starts with a slash; without it the link would be
    // invalid.
    url.setPath(QLatin1Char('/') + messengerHandle());
    return url;
}

} // namespace ContactSettings
