#include "db/search_index_recovery.h"

#include "core/logging.h"
#include "data/models/collections.h"
#include "db/db_helper_desktop.h"
#include "db/hive/hive_service.h"
#include "db/volume_file_check.h"
#include "engine/platform_folders.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <functional>

namespace {
struct Check {
    QString box;
    qint64 volumeId = 0;
    QString volume;
    qint64 hadithCount = 0;
    std::function<QList<HadithModel>()> hadiths;
    QByteArray source;
};

// The boxes whose volume file is present, with the volume's hadith count (done before any
// suspension: GCC 12 destroys twice an object declared in a loop body that a coroutine suspends
// in, so the loop below declares none).
QList<Check> checksIn(const QString &folder) {
    QList<Check> checks;
    for (const Collection &collection : kCollectionTable) {
        Check check{collection.boxName(),
                    collection.id,
                    QDir(folder).filePath(QString::number(collection.id) + QStringLiteral(".db")),
                    0,
                    {},
                    {}};
        if (!QFileInfo(check.volume).isFile())
            continue;
        // Taken before the volume is read: a file replaced meanwhile is then told apart later.
        check.source = VolumeFileCheck::fingerprint(check.volume);
        try {
            check.hadithCount = DbHelperDesktop::hadithCountOfVolumeFile(check.volume);
        } catch (const std::exception &failure) {
            qCWarning(dusarLog).noquote()
                << QStringLiteral("%1 cannot be checked against %2: %3")
                       .arg(check.box, check.volume, QString::fromUtf8(failure.what()));
            continue;
        }
        const QString volume = check.volume;
        check.hadiths = [volume] { return DbHelperDesktop::readVolumeHadiths(volume); };
        checks.append(check);
    }
    return checks;
}
} // namespace

namespace SearchIndexRecovery {

QCoro::Task<> run(QString folder) {
    const QList<Check> checks = checksIn(folder);
    for (const Check &check : checks)
        co_await HiveService::refillIfIncomplete(check.box, check.volumeId, check.hadithCount,
                                                 check.hadiths, check.source);
}

} // namespace SearchIndexRecovery

namespace SearchIndexRecovery {

QCoro::Task<> run() {
    co_await run(dusar::engine::PlatformFolders::documents());
}

} // namespace SearchIndexRecovery
