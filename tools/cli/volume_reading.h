#pragma once

#include "data/models/hadith_model.h"
#include "data/models/kalvora_baab_model.h"
#include "data/models/kitaab_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the commands that read one volume's texts share: their options and the volume itself.
namespace cli {

// The arguments of a command: "--name VALUE" for the names in valued, the rest in order.
struct Arguments {
    QHash<QString, QString> options;
    QStringList positional;
};
// Empty when an option of valued is last, without its value.
std::optional<Arguments> split(const QStringList &arguments, const QStringList &valued);

// "--script": true for latin (also when absent), false for cyrillic, empty for anything else.
std::optional<bool> latinScript(const Arguments &arguments);

// The whole of volume ID: the file ID.db in dir.
struct Volume {
    QString path;
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
};
// Empty, with the message for standard error in *error, when there is no such file or it cannot
// be read as a volume.
std::optional<Volume> readVolume(const QString &dir, std::int64_t id, QString *error);

} // namespace cli
