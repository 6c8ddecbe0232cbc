#pragma once

// What the interface shows, for tests that drive the real program from outside (the Windows
// reader under Wine, where no accessibility bridge reaches the test). Does nothing unless the
// environment variable "DUSAR_UI_STATE_FILE" names a file. Then, after every batch of painting,
// the file is replaced (atomically) by a description of the visible windows, walked through
// their accessibility interfaces, so painted rows are listed as well as widgets:
//   ui-state <serial> animations <running animations of the windows' widgets>
//   <depth> role=<QAccessible::Role, hex> class=<class> name="<name>" rect=<x>,<y>,<w>,<h>
//       [value="<text>" | value-length=<n>] [focused] [checked] [disabled]
// with the rectangle in screen pixels. A line edit shows its text, or only its length where it
// hides what is typed (a password). While an animation runs (a page sliding in), the places are
// those of that moment; a test acts once none runs.
namespace dusar::engine::ui_state_probe {

void installIfAsked();

} // namespace dusar::engine::ui_state_probe
