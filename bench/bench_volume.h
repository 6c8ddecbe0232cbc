#pragma once

#include "sample_volume.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

// The generated full-size volume the benchmarks share (about 7,500 hadiths, 25 MB of text),
// made once and kept between runs in the data folder.
namespace bench_volume {

// Part of the file names: raise it whenever the generator's output changes, so that a volume left
// in the data folder by an older generator is not measured.
inline constexpr int kRevision = 1;

// DUSAR_BENCH_DATA, or a folder in the temporary directory.
inline QString dataFolder() {
    QString folder = qEnvironmentVariable("DUSAR_BENCH_DATA");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("dusar-bench-data"));
    QDir().mkpath(folder);
    return folder;
}

// Generates the full-size volume at file unless it is there already.
inline void ensureFullVolume(const QString &file) {
    if (QFile::exists(file))
        return;
    QString error;
    if (!generateVolume(file, VolumeOptions(), &error))
        qFatal("cannot generate the benchmark volume: %s", qPrintable(error));
}

inline const QString &fullVolumePath() {
    static const QString path = [] {
        const QString file =
            QDir(dataFolder()).filePath(QStringLiteral("volume_full_seed1_r%1.db").arg(kRevision));
        ensureFullVolume(file);
        return file;
    }();
    return path;
}

} // namespace bench_volume
