#include "utils/settings/reading_places.h"

#include "core/logging.h"
#include "utils/files/atomic_file.h"
#include "utils/files/local_files.h"
#include "utils/settings/preferences_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// The places in the file at path: none when a file is there but cannot be read as places (it is
// not a JSON object, is cut short, or cannot be opened); an absent file holds no places.
std::optional<QJsonObject> readAll(const QString &path) {
    if (!QFileInfo::exists(path))
        return QJsonObject();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The places to write over: what the file holds, or, when it cannot be read, nothing once the
// file is set aside (its places may still be got back by hand). None when it cannot be set aside:
// then nothing is written.
std::optional<QJsonObject> placesToChange(const QString &path) {
    if (std::optional<QJsonObject> places = readAll(path))
        return places;
    const QString aside = ReadingPlaces::asidePath(path);
    QString error;
    if (!dusar::files::setAside(path, aside, &error)) {
        qCWarning(dusarLog).noquote()
            << QStringLiteral("Reading places: %1 cannot be read and could not be set aside (%2); "
                              "it is left as it is and no place is stored.")
                   .arg(path, error);
        return std::nullopt;
    }
    qCWarning(dusarLog).noquote()
        << QStringLiteral("Reading places: %1 cannot be read; set aside as %2.").arg(path, aside);
    return QJsonObject();
}

bool writeAll(const QString &path, const QJsonObject &places) {
    QString error;
    if (dusar::files::writeFileAtomically(
            path, QJsonDocument(places).toJson(QJsonDocument::Compact), &error))
        return true;
    dusar::files::reportUnwritable(path, error);
    return false;
}

} // namespace

ReadingPlaces &ReadingPlaces::instance() {
    static ReadingPlaces places(QFileInfo(PreferencesStore::instance().filePath()).absolutePath() +
                                QLatin1Char('/') + QLatin1String(kFileName));
    return places;
}

ReadingPlaces::ReadingPlaces(QString filePath) : _path(std::move(filePath)) {}

QString ReadingPlaces::asidePath(const QString &path) {
    return path + QStringLiteral(".aside");
}

std::optional<ReadingPlace> ReadingPlaces::place(std::int64_t volumeId) const {
    const QJsonValue value =
        readAll(_path).value_or(QJsonObject()).value(QString::number(volumeId));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = [&object](const char *key) -> std::optional<std::int64_t> {
        const QJsonValue field = object.value(QLatin1String(key));
        if (!field.isDouble())
            return std::nullopt;
        return std::int64_t(field.toDouble());
    };
    const std::optional<std::int64_t> kitaab = id("kitaab");
    const std::optional<std::int64_t> baab = id("baab");
    const std::optional<std::int64_t> hadith = id("hadith");
    if (!kitaab || !baab || !hadith)
        return std::nullopt;
    return ReadingPlace{*kitaab, *baab, *hadith};
}

bool ReadingPlaces::remember(std::int64_t volumeId, const ReadingPlace &place) {
    if (this->place(volumeId) == place)
        return true;
    std::optional<QJsonObject> places = placesToChange(_path);
    if (!places)
        return false;
    places->insert(QString::number(volumeId),
                   QJsonObject{{QStringLiteral("kitaab"), double(place.kitaabId)},
                               {QStringLiteral("baab"), double(place.baabId)},
                               {QStringLiteral("hadith"), double(place.hadithId)}});
    return writeAll(_path, *places);
}

bool ReadingPlaces::forget(std::int64_t volumeId) {
    // A file that cannot be read holds no place to forget: it stays as it is until a place is
    // remembered.
    std::optional<QJsonObject> places = readAll(_path);
    if (!places || !places->contains(QString::number(volumeId)))
        return true;
    places->remove(QString::number(volumeId));
    return writeAll(_path, *places);
}
