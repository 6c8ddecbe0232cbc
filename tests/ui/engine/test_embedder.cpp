// The engine interface the hosts use (engine/embedder.h), on the Qt engine.
#include "engine/embedder.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/link_opener.h"
#include "engine/plugin_registry.h"
#include "engine/screen_info.h"
#include "engine/sqlite_library.h"
#include "engine/window_service.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace embedder = dusar::embedder;

namespace {

// Starts from the default layout and swaps in the given library. The first argument has non-ASCII
// letters on purpose, so that a wrong text conversion on the way to the engine shows.
embedder::ProjectLayout layoutFor(const QByteArray &library) {
    embedder::ProjectLayout layout = embedder::defaultProjectLayout({"één", "two"});
    layout.appLibraryPath = library.toStdString();
    return layout;
}

// The entry routine of the test library raises this variable by one in the same process; while it
// is unset the count reads as 0. It is never set back, so a test must compare with the count it
// took beforehand.
int entryCalls() {
    return qEnvironmentVariableIntValue("DUSAR_TEST_ENTRY_CALLS");
}

} // namespace

class TestEmbedder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultLayoutIsRelativeToTheProgram();
    void missingApplicationLibraryGivesNoController();
    void controllerRunsTheEntryRoutineOnTheMessageLoop();
    void packagesAreRegisteredUnderTheirNames();
    void nextFrameCallbackRunsOnce();
    void windowServiceFollowsTheViewIntoTheHostWindow();
    void monitorDpi();
};

void TestEmbedder::defaultLayoutIsRelativeToTheProgram() {
    const embedder::ProjectLayout layout = embedder::defaultProjectLayout({"a", "ü b"});
    QCOMPARE(layout.assetsPath, std::string("data/dusar_assets"));
    QCOMPARE(layout.icuDataPath, std::string("data/icudtl.dat"));
    QCOMPARE(layout.appLibraryPath, std::string("data/libapp.so"));
    // The space and the non-ASCII letter must come through unchanged, with "ü b" still one
    // argument.
    QCOMPARE(layout.entrypointArguments, (std::vector<std::string>{"a", "ü b"}));
}

void TestEmbedder::missingApplicationLibraryGivesNoController() {
    // A library that cannot be found gives a null controller, and no engine instance may be left
    // behind, since later tests create their own.
    QVERIFY(!embedder::createViewController(300, 200, layoutFor("no/such/libapp.so")));
    QCOMPARE(dusar::engine::Engine::instance(), nullptr);
}

void TestEmbedder::controllerRunsTheEntryRoutineOnTheMessageLoop() {
    // Taken before the controller is made, because tests run earlier may already have raised the
    // count.
    const int before = entryCalls();
    auto controller =
        embedder::createViewController(300, 200, layoutFor(qgetenv("DUSAR_TEST_ENTRY_APP")));
    QVERIFY(controller);
    QVERIFY(controller->engine());
    auto *view = static_cast<QWidget *>(controller->viewWindow());
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(300, 200));
    // The arguments, resolved paths and the one engine of the process.
    auto *engine = dusar::engine::Engine::instance();
    QVERIFY(engine);
    QCOMPARE(engine->layout().entrypointArguments, (QStringList{"één", "two"}));
    // The default layout holds the relative path data/dusar_assets; the engine must have turned it
    // into an absolute one with the same ending.
    QVERIFY(QDir::isAbsolutePath(engine->layout().assetsPath));
    QVERIFY(engine->layout().assetsPath.endsWith("/data/dusar_assets"));
    // Not before the host has finished setting up: on the first turn of the message loop.
    QCOMPARE(entryCalls(), before);
    QTRY_COMPARE(entryCalls(), before + 1);
    // The view belongs to the host, here the test, and goes before the controller. Once the
    // controller is gone too, the process has no engine instance left.
    delete view;
    controller.reset();
    QCOMPARE(dusar::engine::Engine::instance(), nullptr);
}

void TestEmbedder::packagesAreRegisteredUnderTheirNames() {
    auto controller =
        embedder::createViewController(300, 200, layoutFor(qgetenv("DUSAR_TEST_ENTRY_APP")));
    QVERIFY(controller);
    // Declared after the controller so that it is destroyed first, the same order as the explicit
    // deletes in the test above.
    std::unique_ptr<QWidget> view(static_cast<QWidget *>(controller->viewWindow()));
    embedder::Engine *engine = controller->engine();
    // Asking twice for one name must give the same registrar, not a second one.
    QCOMPARE(engine->registrarForPlugin(embedder::kSqlitePlugin),
             engine->registrarForPlugin(embedder::kSqlitePlugin));
    QCOMPARE(engine->registrarForPlugin(embedder::kSqlitePlugin)->name(),
             std::string("sqlite3_library"));

    embedder::registerScreenInfoPlugin(engine->registrarForPlugin(embedder::kScreenInfoPlugin));
    embedder::registerSqlitePlugin(engine->registrarForPlugin(embedder::kSqlitePlugin));
    embedder::registerLinkOpenerPlugin(engine->registrarForPlugin(embedder::kLinkOpenerPlugin));
    embedder::registerWindowManagerPlugin(
        engine->registrarForPlugin(embedder::kWindowManagerPlugin));

    // The services are looked up by their written-out names, not by the constants used to register
    // them, so a changed constant fails here.
    auto &registry = dusar::engine::PluginRegistry::current();
    QVERIFY(registry.service<dusar::engine::ScreenInfo>("screen_retriever"));
    QVERIFY(registry.service<dusar::engine::SqliteLibrary>("sqlite3_library"));
    QVERIFY(registry.service<dusar::engine::LinkOpener>("url_launcher"));
    QVERIFY(registry.service<dusar::engine::WindowService>("window_manager"));
    // A name registered by no host finds nothing.
    QVERIFY(!registry.lookup("screen_brightness"));
}

void TestEmbedder::nextFrameCallbackRunsOnce() {
    auto controller =
        embedder::createViewController(300, 200, layoutFor(qgetenv("DUSAR_TEST_ENTRY_APP")));
    QVERIFY(controller);
    std::unique_ptr<QWidget> view(static_cast<QWidget *>(controller->viewWindow()));
    int calls = 0;
    controller->engine()->setNextFrameCallback([&calls] { ++calls; });
    controller->engine()->forceRedraw();
    // forceRedraw only asks for a frame: the callback must not run inside the call, but on a later
    // turn of the event loop.
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    // A second frame with no new callback set: the 50 ms give a repeated call time to show, and
    // the count must stay 1.
    controller->engine()->forceRedraw();
    QTest::qWait(50);
    QCOMPARE(calls, 1);
    // Qt takes its window messages itself: nothing offered is handled.
    QVERIFY(!controller->engine()->handleTopLevelWindowMessage(view.get(), 0x001D, 0, 0));
}

void TestEmbedder::windowServiceFollowsTheViewIntoTheHostWindow() {
    auto controller =
        embedder::createViewController(300, 200, layoutFor(qgetenv("DUSAR_TEST_ENTRY_APP")));
    QVERIFY(controller);
    auto *view = static_cast<QWidget *>(controller->viewWindow());
    embedder::registerWindowManagerPlugin(
        controller->engine()->registrarForPlugin(embedder::kWindowManagerPlugin));
    auto *service = dusar::engine::PluginRegistry::current().service<dusar::engine::WindowService>(
        "window_manager");
    QVERIFY(service);
    // Without a parent the view is its own top-level window.
    QCOMPARE(service->window(), view);

    QWidget host;
    // The host now owns the view and deletes it on leaving the test, before the controller
    // declared above. The service is not registered again, yet must report the new window.
    view->setParent(&host);
    QCOMPARE(service->window(), &host);
    // With a factor of 1.0 the size is taken as it is. It must land on the host window and leave
    // the view's own minimum at zero.
    service->setMinimumSize(QSize(1000, 700), 1.0);
    QCOMPARE(host.minimumSize(), QSize(1000, 700));
    QCOMPARE(view->minimumSize(), QSize(0, 0));
}

void TestEmbedder::monitorDpi() {
    // A null monitor stands for the primary screen. The value is 96 times the pixel ratio,
    // rounded: a ratio of 1.25 gives 120.
    QCOMPARE(embedder::dpiForMonitor(nullptr),
             unsigned(qRound(96 * QGuiApplication::primaryScreen()->devicePixelRatio())));
    QCOMPARE(embedder::dpiForMonitor(QGuiApplication::primaryScreen()),
             embedder::dpiForMonitor(nullptr));
}

QTEST_MAIN(TestEmbedder)
#include "test_embedder.moc"
