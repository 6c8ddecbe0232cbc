#include "utils/settings/preferences_store.h"

#include "engine/platform_folders.h"

#include <QDir>
#include <QSettings>

namespace {
// Values carry their kind so that a text that looks like a number stays a text.
constexpr QLatin1StringView kTextTag("t:");
constexpr QLatin1StringView kDoubleTag("d:");
} // namespace

PreferencesStore &PreferencesStore::instance() {
    static PreferencesStore store;
    return store;
}

PreferencesStore::PreferencesStore() {
    const QString path =
        QDir(dusar::engine::PlatformFolders::applicationSupport()).filePath("shared_preferences.ini");
    _settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

PreferencesStore::~PreferencesStore() = default;

QString PreferencesStore::filePath() const {
    return _settings->fileName();
}

std::optional<QString> PreferencesStore::getString(const QString &key) const {
    const QVariant value = _settings->value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (!text.startsWith(kTextTag))
        return std::nullopt;
    return text.mid(kTextTag.size());
}

void PreferencesStore::setString(const QString &key, const QString &value) {
    _settings->setValue(key, kTextTag + value);
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const {
    const QString text = _settings->value(key).toString();
    if (!text.startsWith(kDoubleTag))
        return std::nullopt;
    bool ok = false;
    const double value = text.mid(kDoubleTag.size()).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

void PreferencesStore::setDouble(const QString &key, double value) {
    _settings->setValue(key, kDoubleTag + QString::number(value, 'g', 17));
}

QStringList PreferencesStore::getStringList(const QString &key) const {
    const QVariant value = _settings->value(key);
    if (!value.isValid())
        return {};
    // A list is stored with a leading marker element so that one- and zero-element lists keep
    // their kind in the ini format.
    QStringList list = value.toStringList();
    if (list.isEmpty() || list.first() != QLatin1String("list"))
        return {};
    list.removeFirst();
    return list;
}

void PreferencesStore::setStringList(const QString &key, const QStringList &value) {
    QStringList stored;
    stored.reserve(value.size() + 1);
    stored << QStringLiteral("list") << value;
    _settings->setValue(key, stored);
}

bool PreferencesStore::contains(const QString &key) const {
    return _settings->contains(key);
}

void PreferencesStore::remove(const QString &key) {
    _settings->remove(key);
}

void PreferencesStore::flush() {
    _settings->sync();
}

bool PreferencesStore::writtenOk() const {
    return _settings->status() == QSettings::NoError;
}
