// What the soil and weather file editors share: their small buttons and
// caption labels, the load of the data dictionary behind their help pane,
// and the main window's "Save as..." that their activation disables.
#pragma once

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string>

#include "foundation/DataFiles.h"
#include "platform/qt/DataControl.h"
#include "ui/common/MainFrame.h"

namespace kelvo {

class DataHelpPane;

// A "+", "-" or "C" button beside a data control.
QPushButton* SmallButton(const char* text, const char* tip, QWidget* parent);
// The position caption of a data control (" 1 of  5").
QLabel* PositionLabel(QWidget* parent);
// The file label of the tool strip: dark blue fixed-pitch text on grey.
QLabel* FileLabel(QWidget* parent);

// The editors' tool strip: "X", "File:", the file label, "Import...",
// "&Show data help" and "?", left to right, with the given tooltips.
struct EditorToolStrip {
  QPushButton* cmdClose;
  QPushButton* cmdFile;
  QLabel* fileLabel;
  QPushButton* cmdImport;
  QPushButton* cmdDataHelp;
  QPushButton* cmdHelp;
};
EditorToolStrip BuildToolStrip(QWidget* window, QBoxLayout* into, const char* fileTip,
                               const char* importTip, const char* dataHelpTip);

// Connects the help pane to Kelvo.Ddb of the program folder (with the
// caption " Connecting..." meanwhile) and shows the pane when the setup asks
// for it. Without the dictionary: "Data dictionary not found: ...  Cannot
// continue.", the window closes and false is returned.
bool LoadEditorDictionary(QWidget* window, DataHelpPane* pane, QPushButton* toggle);

// "File:" of an editor: the file dialog in the program folder for the
// kind's extension ("*.Cdb") with its noun in the filter and title ("crop");
// nullopt when cancelled, when what was chosen is no existing file, or when
// it is a file of another extension ("The file '...' is not a crop file
// (*.Cdb).") or reaches one of the program's own files other than the crop
// library (OwnFileOpenRefusal: "Template files cannot be opened.").
std::optional<std::string> ChooseEditorFile(DataFileKind kind);

// "File:" of an editor chose `path`. When another window of the kind shows
// that file already, it is brought forward and false is returned (the
// editor stays on its file); otherwise true, and the caller opens the file.
bool FileChoiceIsFree(DataFileKind kind, const std::string& shownFile, const std::string& path);
// The editor now shows `path`: its caption ("Weather file: " and the
// lower-cased path) and the main window's list of data-file windows follow,
// so opening the file afterwards finds this window, and opening the old
// file opens a window of its own.
void FollowChosenFile(QWidget* window, DataFileKind kind, const std::string& path);

// The key of each row of the control's recordset (empty text for Null), with
// the file the editor shows; nullopt before the control has a recordset.
std::optional<OpenEditorList> ListedKeys(qt::DataControl* control, const std::string& field,
                                         const std::string& file);

// Registers an editor window for a kind of data file: a new window gets the
// caption and the file (none when its load failed), an open one is
// positioned on an id, and the finders read its list of the given kind.
template <class Form>
void RegisterFileEditor(DataFileKind kind, EditorList list,
                        void (Form::*setFile)(const std::string&),
                        void (Form::*setId)(const std::string&),
                        std::optional<OpenEditorList> (Form::*keys)()) {
  RegisterDataFileWindow(
      kind, {[setFile](const std::string& caption, const std::string& path) -> QWidget* {
               auto* form = new Form();
               if (!form->Usable()) return nullptr;
               form->setWindowTitle(QString::fromStdString(caption));
               (form->*setFile)(path);
               return form;
             },
             [setId](QWidget* w, const std::string& id) {
               if (auto* form = qobject_cast<Form*>(w)) (form->*setId)(id);
             },
             [list, keys](QWidget* w, EditorList wanted) -> std::optional<OpenEditorList> {
               auto* form = qobject_cast<Form*>(w);
               if (!form || wanted != list) return std::nullopt;
               return (form->*keys)();
             }});
}

}  // namespace kelvo
