#pragma once

// The engine inside a Win32 host (Windows only): the host owns the process, the top-level
// window and the message loop; Qt's application object, its view and the window service live
// inside them.

#include <QSize>

#include <cstdint>
#include <optional>

class QWidget;

namespace dusar::engine::windows {

// Makes the application object on first use, named after the host program's version block
// (company and product names, product version), so the per-user folders are named after it.
void ensureApplication();

// Prepares the view as the native window the host places inside its own; once the host has
// done so (on the next turn of the message loop) it becomes Qt's child of the host's window.
void prepareView(QWidget *view);

// The host's top-level window that holds the view, or null.
void *hostWindow(const QWidget *view);

// The smallest size the host window may take, in physical pixels of its client area.
void setMinimumClientSize(QSize physical);

// The engine's part in the host's top-level message handling: a result means handled.
std::optional<std::intptr_t> handleTopLevelMessage(void *window, unsigned message,
                                                   std::uintptr_t wparam, std::intptr_t lparam);

} // namespace dusar::engine::windows
