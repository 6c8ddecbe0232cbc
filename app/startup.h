#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;
class QWidget;

namespace dusar::engine {
class WindowService;
}

// The start-up of the application, in its fixed order. Each step waits for the one before it,
// except the window preparation, which runs in the background.
namespace Startup {

// Steps 1-2: the engine binding and the localisation layer, all that the splash screen needs.
// Done once; later calls do nothing more.
void prepareInterface();
// Steps 1-9: the stores, services and databases that the home screen needs. Throws when a step
// fails.
QCoro::Task<> prepareServices(dusar::engine::WindowService *windowService);
// Step 6: once the window is ready, leave full screen, un-maximise, restore, set the minimum
// size, then show and focus it.
void prepareWindow(dusar::engine::WindowService *windowService);
// Step 10: the interface root, whose first route is the splash screen. run() builds it before
// steps 3-9, so that the splash shows while they run.
QWidget *buildRoot(dusar::engine::WindowService *windowService);

// The catalogue cache opened at start-up, for the catalogue machine; none before step 9.
std::shared_ptr<AppDatabase> catalogueCache();

// The whole start-up on the running engine: steps 1-2, the root with the splash screen on the
// view, its first frame, steps 3-9 while the splash shows, and then the splash lets the home
// screen come. On failure the view shows what went wrong.
QCoro::Task<> run();

} // namespace Startup
