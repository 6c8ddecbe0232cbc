/*
 * Turns a command's raw arguments into options and positionals, and loads one volume database into
 * memory. A command calls split first, passes the result to latinScript for the script, and hands
 * the folder and id to readVolume. Bad input comes back as an empty optional, which leaves the
 * exit code to the command.
 */
#include "volume_reading.h"

#include "db/db_helper_desktop.h"

#include <QFileInfo>

#include <exception>

namespace cli {

std::optional<Arguments> split(const QStringList &arguments, const QStringList &valued) {
    Arguments split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!valued.contains(argument)) {
            split.positional << argument;
            continue;
        }
        if (i + 1 >= arguments.size())
            return std::nullopt;
        // Takes the next argument whatever it looks like: "--out --dir" stores "--dir" as the file
        // name. A repeated option keeps its last value.
        split.options.insert(argument, arguments[++i]);
    }
    return split;
}

std::optional<bool> latinScript(const Arguments &arguments) {
    const QString script =
        arguments.options.value(QStringLiteral("--script"), QStringLiteral("latin"));
    if (script == QLatin1String("latin"))
        return true;
    if (script == QLatin1String("cyrillic"))
        return false;
    return std::nullopt;
}

std::optional<Volume> readVolume(const QString &dir, std::int64_t id, QString *error) {
    Volume volume;
    volume.path = dir + QLatin1Char('/') + QString::number(id) + QStringLiteral(".db");
    if (!QFileInfo(volume.path).isFile()) {
        *error = QStringLiteral("no volume ") + QString::number(id) + QStringLiteral(" in ") + dir;
        return std::nullopt;
    }
    // The getters take no path, so the volume has to be opened before them.
    try {
        DbHelperDesktop::openVolumeFile(volume.path);
        volume.kitaabs = DbHelperDesktop::getkitab();
        volume.baabs = DbHelperDesktop::getSections();
        volume.hadiths = DbHelperDesktop::getHadisList();
    } catch (const std::exception &failure) {
        *error = QStringLiteral("cannot read ") + volume.path + QStringLiteral(": ") +
                 QString::fromUtf8(failure.what());
        return std::nullopt;
    }
    return volume;
}

} // namespace cli
