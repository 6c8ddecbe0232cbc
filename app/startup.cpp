#include "startup.h"

#include "app.h"
#include "app_root.h"
#include "core/logging.h"
#include "data/di/locator.h"
#include "data/repositories/bookmark_store.h"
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
#include "ui/screens/splash/splash_screen.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/snack_bar.h"
#include "utils/app_localization.h"
#include "utils/files/local_files.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"
#include "utils/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroSignal>

#include <chrono>

namespace Startup {

namespace {
std::shared_ptr<AppDatabase> g_catalogueCache;

// Lets the message loop take a turn: what is waiting (a paint, the window's own events, the
// window preparation) runs before the next step.
// (A zero timer, as before; its timeout is passed on through a public signal, which QCoro's
// signal awaiting takes: QTimer::timeout is a private one.)
class Turn : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void came();
};

QCoro::Task<> nextTurn() {
    Turn turn;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &turn, &Turn::came);
    timer.start(0);
    co_await qCoro(&turn, &Turn::came);
}

// Tells, on the turn after the watched widget's first paint (the frame has gone out by then),
// that it has been painted; a widget destroyed first counts as painted.
class FirstPaint : public QObject {
    Q_OBJECT
public:
    explicit FirstPaint(QWidget *widget) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, &FirstPaint::painted);
    }

    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, this, &FirstPaint::painted);
        }
        return false;
    }

Q_SIGNALS:
    void painted();

private:
    bool _seen = false;
};

// What the program could not write is told to the reader once, over the home screen; the debug
// log names each file.
void tellUnwritableOnce() {
    if (dusar::files::takeUnwritableNotice())
        SnackBar::show(t(QStringLiteral("Баъзи файлларни ёзиб бўлмади: дастур уларсиз ишлайди, "
                                        "баъзи ўзгаришлар сақланмаслиги мумкин.")));
}

// Waits until widget has painted its first frame, or limit has passed (a view that is never
// shown paints nothing).
QCoro::Task<> firstFrame(QWidget *widget, std::chrono::milliseconds limit) {
    if (!widget)
        co_return;
    FirstPaint watch(widget);
    co_await qCoro(&watch, &FirstPaint::painted, limit);
}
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

void prepareInterface() {
    // 1. The engine binding is ready: the engine runs this routine on its message loop.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("VorunNashr"));
    // Before the first setting is read: the settings store moves an earlier build's bookmark
    // list when it is made, and tells bookmarks apart by their identity.
    PreferencesStore::useBookmarkIdentity(BookmarkStore::identityOfText);
    // 2. The localisation layer reads the saved locale.
    AppLocalization::instance().ensureInitialized();
}

QCoro::Task<> prepareServices(dusar::engine::WindowService *windowService) {
    prepareInterface();
    // Between the steps the message loop takes a turn, so that the splash stays drawn and the
    // window answers while the stores open.
    // 3. The search index store; a box left incomplete by an earlier run is filled again.
    co_await HiveService::init();
    StartupProbe::mark("boxes-opened");
    co_await nextTurn();
    co_await SearchIndexRecovery::run();
    StartupProbe::mark("boxes-checked");
    co_await nextTurn();
    // 4. The service locator.
    co_await locatorSetUp();
    // 5-6. The window service; the window is prepared without waiting.
    prepareWindow(windowService);
    // 7. The SQLite library shipped with the program.
    dusar::engine::SqliteLibrary::select();
    co_await nextTurn();
    // 8. The bookmark database.
    co_await DbHelperDesktop::openDbs();
    StartupProbe::mark("bookmarks-opened");
    co_await nextTurn();
    // 9. The catalogue cache.
    g_catalogueCache = co_await AppDatabase::open();
    StartupProbe::mark("catalogue-cache-opened");
}

QWidget *buildRoot(dusar::engine::WindowService *windowService) {
    fonts::registerAssetFonts();
    StartupProbe::mark("fonts-registered");
    return new AppRoot(windowService);
}

QCoro::Task<> run() {
    auto *engine = dusar::engine::Engine::instance();
    auto *windowService =
        dusar::engine::PluginRegistry::current().service<dusar::engine::WindowService>(
            dusar::engine::kWindowManagerPlugin);
    dusar::engine::EngineView *view = engine ? engine->view() : nullptr;
    StartupProbe::mark("entry");
    try {
        prepareInterface();
        // The splash comes first: the root, whose first route it is, is built and its first
        // frame drawn before the stores open. The root's state machines are made only when a
        // screen asks for one, and the splash holds the home screen (which asks for the
        // catalogue cache and the boxes) until every step below is done.
        SplashScreen::hold();
        if (view) {
            auto *root = static_cast<AppRoot *>(buildRoot(windowService));
            view->setRoot(root);
            // MyApp fills the whole root and paints behind the splash in the same frame.
            co_await firstFrame(root->app(), std::chrono::milliseconds(1000));
        }
        StartupProbe::mark("splash-shown");
        co_await prepareServices(windowService);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        qCCritical(dusarLog).noquote() << "start-up failed:" << message;
        if (engine && engine->view()) {
            auto *label = new QLabel(QStringLiteral("Dastur ishga tushmadi: ") + message);
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            engine->view()->setRoot(label);
        }
        co_return;
    }
    // Everything the home screen needs is open: the splash may give way to it.
    SplashScreen::release();
    tellUnwritableOnce();
    QObject::connect(&dusar::files::unwritableNotices(),
                     &dusar::files::UnwritableNotices::firstReported, qApp, tellUnwritableOnce);
}

} // namespace Startup

#include "startup.moc"
