// Pieces the soil and weather file editors share (see FileEditor.h).
#include "ui/common/FileEditor.h"

#include <QAction>

#include "foundation/DataFilesInt.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/ui/Ui.h"
#include "ui/common/CompactButtons.h"
#include "ui/common/DataHelp.h"
#include "ui/common/MainFrame.h"
#include "ui/common/PathLabel.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

QPushButton* SmallButton(const char* text, const char* tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFixedSize(24, 24);
  if (tip) b->setToolTip(tip);
  return b;
}

QLabel* PositionLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setFrameShape(QFrame::Panel);
  // Room for " 99999 of  99999" in the label's font.
  l->setMinimumWidth(l->fontMetrics().horizontalAdvance(" 99999 of  99999") +
                     2 * l->frameWidth() + 8);
  return l;
}

QLabel* FileLabel(QWidget* parent) {
  auto* l = new PathLabel(parent);
  l->setFrameShape(QFrame::Box);
  l->setStyleSheet(
      "QLabel { background: #d3d3d3; color: #000080; font-family: 'Courier New'; }");
  return l;
}

EditorToolStrip BuildToolStrip(QWidget* window, QBoxLayout* into, const char* fileTip,
                               const char* importTip, const char* dataHelpTip) {
  EditorToolStrip t;
  t.cmdClose = SmallButton("X", "Close", window);
  // InputGate knows a close button by this object name, not by its caption: a click made while an
  // operation holds the input is then kept and carried out at its end. Renaming the button would
  // lose that.
  t.cmdClose->setObjectName("cmdClose");
  t.cmdFile = new QPushButton("File:", window);
  t.cmdFile->setToolTip(fileTip);
  t.fileLabel = FileLabel(window);
  t.cmdImport = new QPushButton("Import...", window);
  t.cmdImport->setToolTip(importTip);
  t.cmdDataHelp = new QPushButton("&Show data help", window);
  t.cmdDataHelp->setToolTip(dataHelpTip);
  t.cmdHelp = SmallButton("?", "Help", window);
  // The order of this list is the order of the strip from left to right.
  for (QWidget* w : std::initializer_list<QWidget*>{t.cmdClose, t.cmdFile, t.fileLabel,
                                                   t.cmdImport, t.cmdDataHelp, t.cmdHelp})
    into->addWidget(w);
  // The file label takes the spare width of the strip, so a long path gets the room while the
  // buttons keep theirs.
  into->setStretchFactor(t.fileLabel, 1);
  CompactButtons({t.cmdFile, t.cmdImport});
  CompactButtons({t.cmdDataHelp}, {"&Hide data help"});
  into->addStretch();
  return t;
}

bool LoadEditorDictionary(QWidget* window, DataHelpPane* pane, QPushButton* toggle) {
  const std::optional<std::string> found =
      RequiredProgramFile(window, kDictionaryDbName, "Data dictionary");
  if (!found) return false;
  const std::string& ddb = *found;
  {
    // The pointer lives only as long as this block, so it is gone before the pane may be toggled
    // below.
    ui::BusyPointer busy;
    const QString caption = window->windowTitle();
    window->setWindowTitle(" Connecting...");
    pane->Connect(ddb);
    // Events already waiting are handled while the caption still reads " Connecting..."; the
    // window's own caption comes back only after them.
    ui::DoEvents();
    window->setWindowTitle(caption);
  }
  // The start setting is kept by the main window; without one the pane stays as it is and the load
  // still counts as done.
  if (MainFrame* main = MainWindow())
    if (main->DataHelpAtStart()) pane->Toggle(toggle);
  return true;
}

std::optional<OpenEditorList> ListedKeys(qt::DataControl* control, const std::string& field,
                                         const std::string& file) {
  if (!control->HasRecordset()) return std::nullopt;
  OpenEditorList list;
  list.file = file;
  db::Recordset& rs = control->Recordset();
  // A field the recordset lacks gives a negative index, and the loop then never runs: the result
  // is a list with its file and no keys, which differs from the nullopt of a control without a
  // recordset.
  const int index = rs.FindField(field);
  for (long r = 0; r < rs.RecordCount() && index >= 0; ++r) {
    const db::Value& v = rs.ValueAt(r, index);
    // A Null key still takes its place as empty text, so keys[r] belongs to row r.
    list.keys.push_back(v.IsNull() ? std::string() : v.ToText());
  }
  return list;
}

std::optional<std::string> ChooseEditorFile(DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  if (!row) return std::nullopt;
  const std::string pattern = std::string("*") + row->extension;
  const std::string noun = row->noun;
  ui::FileDialogOptions o;
  // The dialog opens with the pattern itself as the file name, for example "*.Cdb". It can come
  // back unchanged, which is why a choice containing '*' is turned down below.
  o.fileName = pattern;
  // Captions and patterns alternate, split by '|': for crops "KELVO crop files (*.Cdb)|*.Cdb|All
  // files (*.*)|*.*".
  o.filter = "KELVO " + noun + " files (" + pattern + ")|" + pattern + "|All files (*.*)|*.*";
  o.title = "Select " + noun + " file...";
  o.initialDir = ProgramFolder();
  o.fileMustExist = true;
  std::optional<std::string> chosen = ui::OpenFileDialog(o);
  // The order matters: the optional is tested before it is read, and the disk is asked only about
  // a name that is neither empty nor a pattern. All of these end silently, as a cancel does.
  if (!chosen || chosen->empty() || chosen->find('*') != std::string::npos || !FileExists(*chosen))
    return std::nullopt;
  // A file of another kind (chosen under "All files") is named as such, as
  // the experiment's Set... buttons do, before anything reads it.
  if (DataFileKindOfExtension(*chosen) != kind) {
    ui::MsgBox(NotOfKindText(*chosen, kind), ui::Buttons::OK, ui::Icon::Exclamation);
    return std::nullopt;
  }
  // The program's templates are no user's data, whatever name reaches them.
  if (const std::string refusal = OwnFileOpenRefusal(*chosen); !refusal.empty()) {
    ui::MsgBox(refusal, ui::Buttons::OK, ui::Icon::Exclamation);
    return std::nullopt;
  }
  return chosen;
}

bool FileChoiceIsFree(DataFileKind kind, const std::string& shownFile, const std::string& path) {
  // Both paths are compared in canonical form. The editor's own file is let through before the
  // hooks are asked, since this window shows it and would otherwise be taken for another one that
  // does.
  const std::string chosen = datafiles::CanonicalPath(path);
  if (chosen == datafiles::CanonicalPath(shownFile)) return true;
  const DataFileWindowHooks& hooks = DataFileHooks();
  // Without an isShown hook no other window can be found, so the choice counts as free.
  if (!hooks.isShown || !hooks.isShown(kind, chosen)) return true;
  if (hooks.activate) hooks.activate(kind, chosen);
  return false;
}

void FollowChosenFile(QWidget* window, DataFileKind kind, const std::string& path) {
  window->setWindowTitle(QString::fromStdString(DataFileCaption(kind, path)));
  // This goes with the caption: the list entry has to name the file the window now shows, or
  // FileChoiceIsFree would go on asking about the old one.
  MoveDataFileWindow(window, kind, path);
}

}  // namespace kelvo
