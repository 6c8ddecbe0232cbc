/*
 * Turns failure codes that arrive as message text into sentences for the reader, by exact
 * comparison in one of two tables.
 */
#include "ui/screens/auth/account_messages.h"

#include "utils/app_localization.h"
#include "utils/interface_text.h"

namespace AccountMessages {

QString errorText(const QString &message) {
    if (message == QLatin1String("7001"))
        return trKey(QStringLiteral("toast.tempUserNotFound"));
    if (message == QLatin1String("7003"))
        return trKey(QStringLiteral("toast.wrong_confirmation_code"));
    if (message == QLatin1String("7005"))
        return trKey(QStringLiteral("toast.unauthorized"));
    if (message == QLatin1String("7006"))
        return trKey(QStringLiteral("toast.wrong_user"));
    if (message == QLatin1String("7007"))
        return trKey(QStringLiteral("toast.user_exists"));
    if (message == QLatin1String("7012"))
        return t(QStringLiteral("3 тадан кўп белги киритилиши керак."));
    // Text outside the table comes back untouched, an empty one too, so a message that is already
    // readable can pass through.
    return message;
}

QString registerErrorText(const QString &message) {
    if (message == QLatin1String("7007"))
        return trKey(QStringLiteral("toast.user_exists"));
    // The same code reads differently here: errorText() gives "toast.wrong_user" for it.
    if (message == QLatin1String("7006"))
        return trKey(QStringLiteral("toast.invalidUsername"));
    return message;
}

} // namespace AccountMessages
