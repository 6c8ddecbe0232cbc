#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>

// The localisation layer: one key-to-text table per supported locale, loaded from
// "assets/languages/<language>-<country>.json", and the current locale, saved under "locale".
class AppLocalization : public QObject {
    Q_OBJECT
public:
    struct Locale {
        QString language;
        QString country;
        QString name() const { return language + QLatin1Char('_') + country; }     // "uz_UZ"
        QString fileName() const { return language + QLatin1Char('-') + country; } // "uz-UZ"
        bool operator==(const Locale &) const = default;
    };

    AppLocalization() = default;
    // The layer the interface uses.
    static AppLocalization &instance();

    static const QList<Locale> &supportedLocales(); // uz-UZ, en-EN, in that order
    static Locale fallbackLocale();                 // uz-UZ
    static Locale startLocale();                    // en-EN

    // Reads the saved locale: none gives the start locale; an unsupported one the fallback.
    void ensureInitialized();
    bool initialized() const { return _initialized; }

    Locale locale() const { return _locale; }
    // Switches the locale, saves it under "locale" and tells the listeners.
    void setLocale(const Locale &locale);

    // The text of key in the current locale's table, then in the fallback's; the key itself
    // when neither has it.
    QString text(const QString &key) const;
    // Reloads the tables from the assets.
    void reloadTables();

Q_SIGNALS:
    void localeChanged();

private:
    QHash<QString, QString> loadTable(const Locale &locale) const;

    bool _initialized = false;
    Locale _locale = startLocale();
    QHash<QString, QHash<QString, QString>> _tables;
};

// The text of a translation key in the current locale.
inline QString trKey(const QString &key) {
    return AppLocalization::instance().text(key);
}
