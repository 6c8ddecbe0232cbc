/*
 * Runs the command-line tool to generate volume files, lists and clears what lies in the documents
 * folder under a volume's name, and turns download states into text. The folder is asked from
 * PlatformFolders at each call, so listing and removal look in the same place. Removal goes
 * through the listing, and so also takes temporary files and directories that share the "<id>.db"
 * prefix.
 */
#include "download_test_support.h"
#include "support/child_process.h"

#include "engine/platform_folders.h"

#include <QFile>
#include <QProcess>

namespace download_test {

namespace {
struct Describe {
    QString operator()(const DownloadInitial &) const { return QStringLiteral("DownloadInitial"); }
    QString operator()(const DownloadLoadInProgress &state) const {
        return QStringLiteral("DownloadLoadInProgress(%1, %2)").arg(state.progress).arg(state.id);
    }
    QString operator()(const DownloadSuccess &state) const {
        return QStringLiteral("DownloadSuccess(%1)").arg(state.id);
    }
    QString operator()(const DownloadFailure &) const { return QStringLiteral("DownloadFailure"); }
    QString operator()(const Cancel &) const { return QStringLiteral("Cancel"); }
    QString operator()(const Delete &state) const {
        return QStringLiteral("Delete(%1)").arg(state.id);
    }
};
} // namespace

QString describe(const DownloadState &state) {
    // std::visit needs an overload for each alternative of DownloadState, so a new state without
    // one in Describe stops the build here.
    return std::visit(Describe{}, state);
}

QString documents() {
    return dusar::engine::PlatformFolders::documents();
}

QStringList volumeEntries(std::int64_t id) {
    // For id 236 the pattern is "236.db*", which matches "236.db" and "236.db.part" but not
    // "1236.db". Hidden and system entries count too, and sorting by name keeps comparisons
    // stable.
    return QDir(documents())
        .entryList({QString::number(id) + QStringLiteral(".db*")},
                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

void removeVolumeEntries(std::int64_t id) {
    QDir folder(documents());
    for (const QString &name : volumeEntries(id)) {
        // QFile::remove fails on a directory, and one test creates a directory named like a
        // volume, hence the recursive fallback.
        if (!QFile::remove(folder.filePath(name)))
            QDir(folder.filePath(name)).removeRecursively();
    }
}

bool makeVolume(const QString &path, int kitaabs, int hadiths, int seed) {
    QProcess cli;
    test_process::start(
        cli,
        QDir(qEnvironmentVariable("DUSAR_BIN_DIR")).filePath(QStringLiteral("dusarkalvora-cli")),
        {QStringLiteral("make-volume"), QStringLiteral("--out"), path, QStringLiteral("--seed"),
         QString::number(seed), QStringLiteral("--kitaabs"), QString::number(kitaabs),
         QStringLiteral("--hadiths"), QString::number(hadiths)});
    // Two minutes at most; a tool that never started also ends here with false.
    if (!cli.waitForFinished(120000))
        return false;
    return cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0 && QFile::exists(path);
}

} // namespace download_test
