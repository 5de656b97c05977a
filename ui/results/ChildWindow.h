// Finding and showing the single windows of results analysis (the time
// chart and the statistics window) among the main window's child windows,
// by the caption or tag they are known by.
#pragma once

#include <QWidget>

#include <string>

namespace kelvo {

// The first open window whose tag or caption equals the text (letter case
// counts): the main window's children, or the top-level windows when there
// is no main window. nullptr when none.
QWidget* FindOpenWindow(const std::string& text);

// Shows a new window as a child of the main window (alone without one).
void ShowAsChild(QWidget* form);

// Brings the window's frame forward and makes it active (the program's
// window too, while the program is the active application): at its normal
// size, or maximised while the area shows a maximised window.
void RestoreWindow(QWidget* form);

}  // namespace kelvo
