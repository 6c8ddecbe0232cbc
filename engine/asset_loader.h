#pragma once

#include "engine/engine_export.h"

#include <QByteArray>
#include <QString>

namespace dusar::engine {

// Reads the application's assets from the installed assets folder. Asset names are the
// application's own relative names, such as "assets/svg/logo.svg".
class DUSAR_PLATFORM_API AssetLoader {
public:
    // The folder that holds "assets/...": data/<assets folder> of the installation. Can be
    // overridden for tools and tests with DUSAR_ASSETS_ROOT.
    static QString root();
    static QString path(const QString &assetName);
    static QByteArray load(const QString &assetName);
    static bool exists(const QString &assetName);
};

} // namespace dusar::engine
