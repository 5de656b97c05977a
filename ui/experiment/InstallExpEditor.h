// Connects the experiment editor to the rest of the program: the run driver,
// the results window, the main window that holds the editors and the setup
// window's data-help box.
#pragma once

namespace kelvo {

void InstallExperimentEditor();

}  // namespace kelvo
