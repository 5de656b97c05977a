// Makes experiment files open in the experiment list window and connects the
// list to the experiment editor and the results window.
#pragma once

namespace kelvo {

void InstallExperimentList();

}  // namespace kelvo
