/*
 * Checks the requested size, has writeVolume() fill a database under a temporary name and then
 * puts that file in the target's place. Exceptions from SQLite end here as a false result with a
 * reason, and a failure after the range check removes the partial file.
 */
#include "sample_volume.h"

#include "volume_writer.h"

#include <SQLiteCpp/Database.h>

#include <QFile>

#include <exception>
#include <optional>

bool generateVolume(const QString &path, const VolumeOptions &options, QString *error,
                    VolumeSummary *summary) {
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (options.kitaabs < 1 || options.kitaabs > kMaxVolumeKitaabs || options.hadiths < 0 ||
        options.hadiths > kMaxVolumeHadiths)
        return fail(QStringLiteral("the volume size is out of range"));

    // Built beside the target and moved into place when complete, so that a reader never sees a
    // half-written volume.
    const QString partial = path + QStringLiteral(".part");
    // A leftover from an interrupted run could already hold the tables, and creating them again
    // would fail.
    QFile::remove(partial);
    VolumeSummary made;
    QString failure;
    {
        // Lives inside the block so that its destructor closes the file before the partial is
        // removed or renamed; Windows can refuse both on an open file.
        std::optional<SQLite::Database> db;
        try {
            db.emplace(QFile::encodeName(partial).toStdString(),
                       SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        } catch (const std::exception &e) {
            failure =
                QStringLiteral("cannot create %1: %2").arg(partial, QString::fromUtf8(e.what()));
        }
        if (db) {
            try {
                sample_volume::writeVolume(*db, options, made);
            } catch (const std::exception &e) {
                failure =
                    QStringLiteral("cannot write %1: %2").arg(partial, QString::fromUtf8(e.what()));
            }
        }
    } // the file is closed here
    if (!failure.isEmpty()) {
        QFile::remove(partial);
        return fail(failure);
    }
    // QFile::rename doesn't overwrite, so the old file has to go first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot replace %1").arg(path));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("cannot move %1 to %2").arg(partial, path));
    }
    // Reached on success only, so a failed call leaves the caller's summary as it was.
    if (summary)
        *summary = made;
    return true;
}
