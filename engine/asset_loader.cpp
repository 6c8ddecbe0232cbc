/*
 * Joins asset names to one root folder and reads the files there; the root is worked out again on
 * each call, so a changed DUSAR_ASSETS_ROOT applies from the next one.
 */
#include "engine/asset_loader.h"

#include "engine/platform_folders.h"

#include <QDir>
#include <QFile>

namespace dusar::engine {

QString AssetLoader::root() {
    const QByteArray overridden = qgetenv("DUSAR_ASSETS_ROOT");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    return QDir(PlatformFolders::installation())
        .filePath(QStringLiteral("data/") + QStringLiteral(DUSAR_ASSETS_FOLDER));
}

QString AssetLoader::path(const QString &assetName) {
    return QDir(root()).filePath(assetName);
}

QByteArray AssetLoader::load(const QString &assetName) {
    QFile file(path(assetName));
    // A file that cannot be opened gives the same empty array as an empty file; exists() tells a
    // missing one apart.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool AssetLoader::exists(const QString &assetName) {
    return QFile::exists(path(assetName));
}

} // namespace dusar::engine
