// How the windows find each other: the one place that knows every window
// folder. Each window folder includes only its own folder and ui/common; a
// window that opens or asks another does it through hooks (the main window's
// registry of data-file and utility windows, the experiment list's and
// editor's hooks, the run status window's, the chart windows') that these
// functions fill. main() and the tests that walk every window call
// InstallWindows before the main window is made; a test of one window may
// call the part it needs.
#pragma once

namespace kelvo {

// Everything below, and the main window's multi-file picker for the weather
// editor's import.
void InstallWindows();

// The run status window in the main window's child area (a top-level window
// while there is no main window).
void InstallRunStatusWindow();
// Experiment files open in the experiment list window.
void InstallExperimentListWindow();
// The list window, and the list's hooks to the experiment editor (open,
// find, run) and the results window (the experiments of a run of several).
void InstallExperimentList();
// The experiment editor's hooks: the run driver, the results window, the
// main window that holds the editors, the open-file and setup windows, the
// crop editor and the measured-data window.
void InstallExperimentEditor();
// The run status window's "View results..." opens the results window, a run
// closes the results window of its experiment, and View > Results makes the
// "Results" window.
void InstallResultsWindow();
// A .Sdb opens in the soil editor.
void InstallSoilEditor();
// A .Cdb opens in the crop editor, and View > "Crop Parameters" opens the
// "Crop Data" window.
void InstallCropEditor();
// A .Wdb opens in the weather editor, whose chart buttons reach the
// time-chart and statistics windows.
void InstallWeatherEditor();
// View > "Data Dictionary" and "Management Parameters", and the experiment
// list's "Measured data..." button.
void InstallReferenceEditors();

}  // namespace kelvo
