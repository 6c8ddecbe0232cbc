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

// Steps 1-9: everything before the interface root is built. Throws when a step fails.
QCoro::Task<> prepareServices(dusar::engine::WindowService *windowService);
// Step 6: once the window is ready, leave full screen, un-maximise, restore, set the minimum
// size, then show and focus it.
void prepareWindow(dusar::engine::WindowService *windowService);
// Step 10: the interface root.
QWidget *buildRoot(dusar::engine::WindowService *windowService);

// The catalogue cache opened at start-up, for the catalogue machine; none before step 9.
std::shared_ptr<AppDatabase> catalogueCache();

// The whole start-up on the running engine; on failure the view shows what went wrong.
QCoro::Task<> run();

} // namespace Startup
