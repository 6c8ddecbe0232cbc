#pragma once

#include "engine/engine_export.h"

#include <QString>

namespace dusar::engine {

// The platform's folders. Each is created when missing.
class DUSAR_PLATFORM_API PlatformFolders {
public:
    // The user's documents folder: downloaded volumes and search index boxes live here.
    static QString documents();
    // The per-user application-support folder: settings and small databases.
    static QString applicationSupport();
    // The folder of the installation (where the host program is).
    static QString installation();
};

} // namespace dusar::engine
