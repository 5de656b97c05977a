// Connects the measured-data, data-dictionary and management-parameter
// windows to the rest of the program: the main window's menu entries and the
// experiment list's "Measured data..." button open them.
#pragma once

#include <string>

namespace kelvo {

void InstallReferenceEditors();

// The experiment editor's "Measured data...": the file's window, on the
// editor's experiment when the window is new; true when a window is shown.
bool OpenMeasuredData(const std::string& xdbFile, const std::string& expIdText);

}  // namespace kelvo
