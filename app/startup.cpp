#include "startup.h"

#include "app_root.h"
#include "data/di/locator.h"
#include "db/db_helper_desktop.h"
#include "db/floor/app_database.h"
#include "db/hive/hive_service.h"
#include "db/search_index_recovery.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/plugin_registry.h"
#include "engine/screen_info.h"
#include "engine/sqlite_library.h"
#include "engine/window_service.h"
#include "ui/widgets/app_fonts.h"
#include "utils/app_localization.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include "engine/asset_loader.h"

namespace Startup {

namespace {
std::shared_ptr<AppDatabase> g_catalogueCache;
} // namespace

std::shared_ptr<AppDatabase> catalogueCache() {
    return g_catalogueCache;
}

void prepareWindow(dusar::engine::WindowService *windowService) {
    if (!windowService)
        return;
    windowService->waitUntilReadyToShow([windowService] {
        if (windowService->isFullScreen())
            windowService->setFullScreen(false);
        if (windowService->isMaximized())
            windowService->unmaximize();
        if (windowService->isMinimized())
            windowService->restore();
        const QPoint origin = windowService->window() ? windowService->window()->pos() : QPoint();
        windowService->setMinimumSize(QSize(1000, 700),
                                      dusar::engine::ScreenInfo::scaleFactorAt(origin));
        windowService->show();
        windowService->focus();
    });
}

QCoro::Task<> prepareServices(dusar::engine::WindowService *windowService) {
    // 1. The engine binding is ready: the engine runs this routine on its message loop.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("VorunNashr"));
    // 2. The localisation layer reads the saved locale.
    AppLocalization::instance().ensureInitialized();
    // 3. The search index store; a box left incomplete by an earlier run is filled again.
    co_await HiveService::init();
    co_await SearchIndexRecovery::run();
    // 4. The service locator.
    co_await locatorSetUp();
    // 5-6. The window service; the window is prepared without waiting.
    prepareWindow(windowService);
    // 7. The SQLite library shipped with the program.
    dusar::engine::SqliteLibrary::select();
    // 8. The bookmark database.
    co_await DbHelperDesktop::openDbs();
    // 9. The catalogue cache.
    g_catalogueCache = co_await AppDatabase::open();
}

QWidget *buildRoot(dusar::engine::WindowService *windowService) {
    fonts::registerAssetFonts();
    return new AppRoot(windowService);
}

QCoro::Task<> run() {
    auto *engine = dusar::engine::Engine::instance();
    auto *windowService = dusar::engine::PluginRegistry::current().service<dusar::engine::WindowService>(
        dusar::engine::kWindowManagerPlugin);
    try {
        co_await prepareServices(windowService);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        qCCritical(dusarLog).noquote() << "start-up failed:" << message;
        if (engine && engine->view()) {
            auto *label = new QLabel(QStringLiteral("Dastur ishga tushmadi: ") + message);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            engine->view()->setRoot(label);
        }
        co_return;
    }
    // 10. The interface root.
    if (engine && engine->view())
        engine->view()->setRoot(buildRoot(windowService));
}

} // namespace Startup
