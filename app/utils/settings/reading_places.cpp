/*
 * Keeps one JSON object on disk, keyed by the decimal volume id, with three numbers under each
 * key. Nothing is cached: a lookup reads and parses the whole file, and a change reads it, edits
 * the object in memory and writes all of it back.
 */
#include "utils/settings/reading_places.h"

#include "core/logging.h"
#include "utils/files/atomic_file.h"
#include "utils/settings/preferences_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// fromJson() gives a null document on a parse error, so the one isObject() test covers both broken
// text and a top level of another kind, such as an array.
QJsonObject readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

bool writeAll(const QString &path, const QJsonObject &places) {
    QString error;
    if (dusar::files::writeFileAtomically(
            path, QJsonDocument(places).toJson(QJsonDocument::Compact), &error))
        return true;
    qCDebug(dusarLog).noquote() << "Reading places could not be written: " + error;
    return false;
}

} // namespace

ReadingPlaces &ReadingPlaces::instance() {
    static ReadingPlaces places(QFileInfo(PreferencesStore::instance().filePath()).absolutePath() +
                                QLatin1Char('/') + QLatin1String(kFileName));
    return places;
}

ReadingPlaces::ReadingPlaces(QString filePath) : _path(std::move(filePath)) {}

std::optional<ReadingPlace> ReadingPlaces::place(std::int64_t volumeId) const {
    // A volume with no entry gives an undefined value, which fails isObject() just as an entry of
    // the wrong kind does.
    const QJsonValue value = readAll(_path).value(QString::number(volumeId));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = [&object](const char *key) -> std::optional<std::int64_t> {
        const QJsonValue field = object.value(QLatin1String(key));
        if (!field.isDouble())
            return std::nullopt;
        // The ids travel as doubles, exact for whole numbers up to 2^53. A fraction is cut towards
        // zero, so 7.9 reads as 7.
        return std::int64_t(field.toDouble());
    };
    const std::optional<std::int64_t> kitaab = id("kitaab");
    const std::optional<std::int64_t> baab = id("baab");
    const std::optional<std::int64_t> hadith = id("hadith");
    // A partly filled entry reads as no place rather than as one with zeros, because 0 has a
    // meaning of its own for the baab and the hadith.
    if (!kitaab || !baab || !hadith)
        return std::nullopt;
    return ReadingPlace{*kitaab, *baab, *hadith};
}

bool ReadingPlaces::remember(std::int64_t volumeId, const ReadingPlace &place) {
    // No place is unequal to any given place, so a volume's first record goes on to the write.
    if (this->place(volumeId) == place)
        return true;
    QJsonObject places = readAll(_path);
    places.insert(QString::number(volumeId),
                  QJsonObject{{QStringLiteral("kitaab"), double(place.kitaabId)},
                              {QStringLiteral("baab"), double(place.baabId)},
                              {QStringLiteral("hadith"), double(place.hadithId)}});
    return writeAll(_path, places);
}

bool ReadingPlaces::forget(std::int64_t volumeId) {
    QJsonObject places = readAll(_path);
    if (!places.contains(QString::number(volumeId)))
        return true;
    places.remove(QString::number(volumeId));
    return writeAll(_path, places);
}
