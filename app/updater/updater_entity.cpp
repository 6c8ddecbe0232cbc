/*
 * Reads the version document from JSON, writes it back, and decides whether a published version is
 * newer than the running one. Parsing goes from the document to a platform to its product texts,
 * and accepts any text as a version. The texts are examined only in checkVersion, so a malformed
 * one surfaces during the comparison, as an exception.
 */
#include "updater/updater_entity.h"

#include "data/models/json_fields.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
// The order must match the fields array in UpdaterVersionModel::fromJson, which pairs the two by
// index.
const char *const kProducts[] = {"kavrenta", "musovrant", "dusarkalvora"};

// A part of a version text: decimal digits only, no sign, no blanks.
quint64 partNumber(const QString &part, const QString &text) {
    // The digits are checked here because toULongLong alone would let through a sign or
    // surrounding blanks. An empty part, as in the middle of "1..2", fails at once, and a number
    // above 64 bits fails in the conversion.
    bool ok = !part.isEmpty();
    for (const QChar c : part)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const quint64 value = ok ? part.toULongLong(&ok) : 0;
    if (!ok)
        throw VersionFormatError("not a version: \"" + text.toStdString() + "\"");
    return value;
}

UpdaterVersion platformOf(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        throw JsonTypeError(std::string("type error: \"") + key + "\" is " +
                            JsonFields::typeName(value) + ", expected an object");
    return UpdaterVersionModel::fromJson(value);
}
} // namespace

QJsonObject UpdaterVersion::toJson() const {
    return QJsonObject{
        {"kavrenta", kavrenta}, {"musovrant", musovrant}, {"dusarkalvora", dusarkalvora}};
}

QString UpdaterVersion::toString() const {
    return QStringLiteral("UpdaterVersion{kavrenta: ") + kavrenta +
           QStringLiteral(", musovrant: ") + musovrant + QStringLiteral(", dusarkalvora: ") +
           dusarkalvora + QLatin1Char('}');
}

UpdaterVersion UpdaterVersionModel::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "UpdaterVersion");
    UpdaterVersion version;
    QString *fields[] = {&version.kavrenta, &version.musovrant, &version.dusarkalvora};
    for (int i = 0; i < 3; ++i)
        *fields[i] = JsonFields::textOr(object, kProducts[i], QString());
    return version;
}

QJsonObject UpdaterEntity::toJson() const {
    return QJsonObject{{"linux", linux_.toJson()}, {"mac", mac.toJson()}, {"win", win.toJson()}};
}

QString UpdaterEntity::toString() const {
    return QStringLiteral("UpdaterEntity{linux: ") + linux_.toString() + QStringLiteral(", mac: ") +
           mac.toString() + QStringLiteral(", win: ") + win.toString() + QLatin1Char('}');
}

UpdaterEntity UpdaterModel::fromJson(const QJsonValue &json) {
    const QJsonObject object = JsonFields::requireObject(json, "UpdaterEntity");
    UpdaterEntity entity;
    entity.linux_ = platformOf(object, "linux");
    entity.mac = platformOf(object, "mac");
    entity.win = platformOf(object, "win");
    return entity;
}

bool UpdaterEntity::checkVersion(const QString &installed, const QString &published) {
    // Equal texts return before any parsing, so two identical malformed texts give false rather
    // than an exception.
    if (installed == published)
        return false;
    const QStringList mine = installed.split(QLatin1Char('.'));
    const QStringList theirs = published.split(QLatin1Char('.'));
    // Every part is read before any is compared, so a malformed text always fails.
    QList<quint64> a, b;
    for (const QString &part : mine)
        a.append(partNumber(part, installed));
    for (const QString &part : theirs)
        b.append(partNumber(part, published));
    // The first differing part decides: installed "1.9.0" against published "1.10.0" gives true at
    // the second part, as 9 < 10 in numbers though not as text. Installed "1.2.0" against "1.3" is
    // also settled there, while against "1.2" it reaches the third part and throws. Parts that
    // only the published version has are not looked at.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i >= b.size())
            throw VersionRangeError("the published version \"" + published.toStdString() +
                                    "\" has fewer parts than \"" + installed.toStdString() + "\"");
        if (a[i] < b[i])
            return true;
        if (b[i] < a[i])
            return false;
    }
    return false;
}

QString UpdaterEntity::installedVersion() {
    const QString version = QCoreApplication::applicationVersion();
    // "2.1.0+45" becomes "2.1.0"; with the suffix left on, the last part "0+45" would be refused
    // by partNumber.
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    return plus < 0 ? version : version.left(plus);
}

QCoro::Task<bool> UpdaterEntity::hasUpdate() const {
    co_return checkVersion(installedVersion(), win.dusarkalvora);
}
