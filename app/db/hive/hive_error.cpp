/*
 * Carries a QString message through std::runtime_error as UTF-8: toStdString encodes it and
 * message() decodes what() again, so non-ASCII box names and paths survive the trip.
 */
#include "db/hive/hive_error.h"

HiveError::HiveError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString HiveError::message() const {
    return QString::fromUtf8(what());
}

BoxNotOpenError::BoxNotOpenError(const QString &boxName)
    : HiveError(
          QStringLiteral("Box not found. Did you forget to open the box \"%1\"?").arg(boxName)) {}

BoxLockedError::BoxLockedError(const QString &lockPath)
    : HiveError(QStringLiteral("The box is already open in another process (lock file %1).")
                    .arg(lockPath)) {}
