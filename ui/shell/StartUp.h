// The start-up procedure Main: shows the main window, checks that the system
// database Kelvo.Gdb lies in the program folder, keeps its path in
// SystemDbPath, loads the setup window and shows the open-file window.
#pragma once

namespace kelvo {

class frmMDI;

// Returns the main window it made (the caller owns it). Without Kelvo.Gdb
// the message "System file not found: ..." is shown and start-up stops with
// the main window open and SystemDbPath empty.
frmMDI* Main();

}  // namespace kelvo
