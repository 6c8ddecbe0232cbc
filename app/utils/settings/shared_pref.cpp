/*
 * Turns settings values into JSON text and back, and picks the store for each key: the token goes
 * through the secret store, other values through the preferences store. What save() encodes comes
 * back through decode() in read(). Doubles skip the JSON step and go to the preferences store as
 * numbers.
 */
#include "utils/settings/shared_pref.h"

#include "core/logging.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/secret_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// save(), read() and remove() all ask here, so that they agree on where a key lives.
bool isSecret(const QString &key) {
    return key == QLatin1String(SharedPref::kTokenKey);
}
} // namespace

ChangeNotifier &SharedPref::onChange() {
    static ChangeNotifier notifier;
    return notifier;
}

QString SharedPref::encode(const QJsonValue &value) {
    // Qt writes JSON documents only for arrays and objects: wrap the value and strip the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value true becomes [true], and dropping the first and last byte leaves true. This relies
    // on the compact form: indented output would leave line breaks and spaces inside the brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QJsonValue SharedPref::decode(const QString &text) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size test refuses text that parses only because of the added brackets: empty text gives
    // [] and 1,2 gives [1,2].
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1)
        throw FormatError("invalid JSON text in the settings: " + text.toStdString());
    return document.array().first();
}

QCoro::Task<> SharedPref::save(QString key, QJsonValue value) {
    // Raised before the store is touched, so a slot that reads the key at once still gets the old
    // value.
    Q_EMIT onChange().changed();
    const QString text = encode(value);
    if (isSecret(key))
        co_await SecretStore::write(key, text);
    else
        PreferencesStore::instance().setString(key, text);
}

QCoro::Task<std::optional<QJsonValue>> SharedPref::read(QString key) {
    std::optional<QString> text;
    if (isSecret(key)) {
        // A secret store that is missing or refuses counts as no token: what needs no sign-in
        // goes on working, and signing in again stores a new one.
        try {
            text = co_await SecretStore::read(key);
        } catch (const SecretStore::Error &error) {
            qCWarning(dusarLog).noquote()
                << QStringLiteral("The sign-in token could not be read; reading as none (%1).")
                       .arg(QString::fromUtf8(error.what()));
        }
    } else
        text = PreferencesStore::instance().getString(key);
    // An absent key takes the path of a stored null. Text that is not JSON throws FormatError from
    // here, for the token too, since the catch above covers only the secret store's errors.
    const QJsonValue value = decode(text.value_or(QStringLiteral("null")));
    if (value.isNull())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<QString> SharedPref::readText(QString key) {
    // A FormatError from read() passes through to the caller.
    const auto value = co_await read(key);
    co_return value && value->isString() ? value->toString() : QString();
}

QCoro::Task<> SharedPref::saveDouble(QString key, double value) {
    // Done before any suspension, so a caller that drops the task, as SliderValue does, has still
    // handed its value over. Unlike save(), this does not raise changed().
    PreferencesStore::instance().setDouble(key, value);
    co_return;
}

QCoro::Task<std::optional<double>> SharedPref::readDouble(QString key) {
    co_return PreferencesStore::instance().getDouble(key);
}

QCoro::Task<bool> SharedPref::remove(QString key) {
    if (!isSecret(key))
        co_return PreferencesStore::instance().remove(key);
    try {
        co_await SecretStore::remove(key);
        co_return true;
    } catch (const SecretStore::Error &error) {
        qCWarning(dusarLog).noquote()
            << QStringLiteral("The sign-in token could not be removed (%1).")
                   .arg(QString::fromUtf8(error.what()));
        co_return false;
    }
}
