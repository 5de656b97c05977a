// What the soil and weather file editors share: their small buttons and
// caption labels, the load of the data dictionary behind their help pane,
// and the main window's "Save as..." that their activation disables.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace kelvo {

class DataHelpPane;

// A "+", "-" or "C" button beside a data control.
QPushButton* SmallButton(const char* text, const char* tip, QWidget* parent);
// The position caption of a data control (" 1 of  5").
QLabel* PositionLabel(QWidget* parent);
// The file label of the tool strip: dark blue fixed-pitch text on grey.
QLabel* FileLabel(QWidget* parent);

// Connects the help pane to Kelvo.Ddb of the program folder (with the
// caption " Connecting..." meanwhile) and shows the pane when the setup asks
// for it. Without the dictionary: "Data dictionary not found: ...  Cannot
// continue.", the window closes and false is returned.
bool LoadEditorDictionary(QWidget* window, DataHelpPane* pane, QPushButton* toggle);

// The main window's "Save as..." is disabled while an editor is active.
void DisableMdiSaveAs();

}  // namespace kelvo
