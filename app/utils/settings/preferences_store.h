#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// The per-user key-value preferences store: texts, doubles and lists of texts, kept in a file in
// the application-support folder. Writes are visible to later reads at once; the file is
// written in the background.
class PreferencesStore {
public:
    static PreferencesStore &instance();
    ~PreferencesStore();

    QString filePath() const;

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    std::optional<double> getDouble(const QString &key) const;
    void setDouble(const QString &key, double value);
    // An absent key reads as an empty list.
    QStringList getStringList(const QString &key) const;
    void setStringList(const QString &key, const QStringList &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    // Writes pending changes to the file now.
    void flush();
    // Whether the last write to the file succeeded.
    bool writtenOk() const;

private:
    PreferencesStore();
    std::unique_ptr<QSettings> _settings;
};
