/*
 * Keeps the current locale and a text table for each supported locale, and answers key lookups
 * from them. ensureInitialized picks the locale from the preferences and loads the tables; until
 * they are loaded, text returns the key itself. Since all tables are held at once, a later switch
 * only changes which one is searched first.
 */
#include "utils/app_localization.h"

#include "engine/asset_loader.h"
#include "utils/settings/preferences_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr const char *kLocaleKey = "locale";
}

AppLocalization &AppLocalization::instance() {
    static AppLocalization localization;
    return localization;
}

const QList<AppLocalization::Locale> &AppLocalization::supportedLocales() {
    static const QList<Locale> locales{{QStringLiteral("uz"), QStringLiteral("UZ")},
                                       {QStringLiteral("en"), QStringLiteral("EN")}};
    return locales;
}

AppLocalization::Locale AppLocalization::fallbackLocale() {
    // This and startLocale pick by position, so reordering supportedLocales changes both defaults.
    return supportedLocales().at(0);
}

AppLocalization::Locale AppLocalization::startLocale() {
    return supportedLocales().at(1);
}

void AppLocalization::ensureInitialized() {
    if (_initialized)
        return;
    _initialized = true;
    const auto saved = PreferencesStore::instance().getString(kLocaleKey);
    // The start locale is not written back here, so nothing is stored until setLocale is called.
    if (!saved) {
        _locale = startLocale();
    } else {
        // The fallback stands unless a supported name matches. An unsupported saved name is then
        // overwritten, so the store agrees with the locale in use.
        _locale = fallbackLocale();
        for (const Locale &locale : supportedLocales())
            if (locale.name() == *saved)
                _locale = locale;
        if (_locale.name() != *saved)
            PreferencesStore::instance().setString(kLocaleKey, _locale.name());
    }
    reloadTables();
}

void AppLocalization::setLocale(const Locale &locale) {
    // An unsupported locale is replaced by the fallback, and it is the replacement that gets
    // saved.
    _locale = supportedLocales().contains(locale) ? locale : fallbackLocale();
    PreferencesStore::instance().setString(kLocaleKey, _locale.name());
    Q_EMIT localeChanged();
}

QHash<QString, QString> AppLocalization::loadTable(const Locale &locale) const {
    QHash<QString, QString> table;
    const QByteArray json = dusar::engine::AssetLoader::load(
        QStringLiteral("assets/languages/") + locale.fileName() + QStringLiteral(".json"));
    // Data that is not a JSON object gives an empty table, so lookups pass on to the fallback or
    // the key.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // A value that is not a string is stored as an empty text. The key still counts as found, so
    // text returns it empty without trying the fallback.
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    return table;
}

void AppLocalization::reloadTables() {
    _tables.clear();
    // Tables are keyed by the underscore name, such as uz_UZ, while loadTable builds the path from
    // the hyphen form.
    for (const Locale &locale : supportedLocales())
        _tables.insert(locale.name(), loadTable(locale));
}

QString AppLocalization::text(const QString &key) const {
    const auto current = _tables.constFind(_locale.name());
    if (current != _tables.constEnd()) {
        const auto it = current->constFind(key);
        if (it != current->constEnd())
            return *it;
    }
    const auto fallback = _tables.constFind(fallbackLocale().name());
    if (fallback != _tables.constEnd()) {
        const auto it = fallback->constFind(key);
        if (it != fallback->constEnd())
            return *it;
    }
    return key;
}
