#pragma once

class QObject;

// Start-up timing for the cold-start benchmark and the installed-program test. Does nothing unless
// the environment variable "DUSAR_STARTUP_PROBE" is set. Then, on standard error:
//   startup-probe: splash-painted <ms>
// once the splash screen has painted its first frame, and
//   startup-probe: home-painted <ms> rss-kb <VmRSS> hwm-kb <VmHWM> assets <assets root>
// once the home screen has, after which the program quits with exit code 0. Times are
// milliseconds since the process started: since the launcher's CLOCK_MONOTONIC reading when the
// variable holds one in nanoseconds (the launcher takes it just before it starts the program),
// otherwise since the kernel's record of the process start (10 ms steps). Between them, each
// start-up step that marks itself writes
//   startup-probe: mark <name> <ms>
// so that a slow start shows which step took the time.
namespace StartupProbe {

enum class Stage { Splash, Home };

bool enabled();
// Reports stage after the first paint of screen (the splash or the home screen). Later paints
// and a stage already reported are ignored.
void watch(QObject *screen, Stage stage);
// Writes a mark line with the time since the process started; name holds no spaces.
void mark(const char *name);

} // namespace StartupProbe
