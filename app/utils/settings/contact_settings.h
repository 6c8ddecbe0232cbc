#pragma once

#include <QString>
#include <QUrl>

// The publisher's contact values shown in the About dialog. Build-time defaults, each
// overridable by an environment variable of the same name.
namespace ContactSettings {
QString phone();           // DUSAR_CONTACT_PHONE
QString email();           // DUSAR_CONTACT_EMAIL
QString messengerHandle(); // DUSAR_CONTACT_MESSENGER, without the at-sign
QUrl mailtoLink();
// The messenger's https page for the handle.
QUrl messengerLink();
} // namespace ContactSettings
