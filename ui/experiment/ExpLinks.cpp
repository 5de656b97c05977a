// The experiment editor's buttons that reach data kept elsewhere: Set and
// View of the soil and weather files, Select and View of the planting's
// crop, the measured data of the experiment file and the help topic of the
// page on show. Only the Set buttons change the experiment: they store the
// chosen path in its soilfp or weatherfp field.
#include <QApplication>

#include <algorithm>

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Upgrade.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/db/FileKinds.h"
#include "platform/ui/Ui.h"
#include "ui/experiment/ExpLogic.h"
#include "ui/experiment/frmExp.h"

namespace kelvo {

namespace {

bool OnRow(qt::DataControl* dc) {
  return dc && dc->HasRecordset() && dc->Recordset().AbsolutePosition() > 0;
}

// Why a chosen file cannot be the experiment's soil or weather file; empty
// when it can: a file of the kind, none of the program's own files,
// readable, with the kind's main table.
std::string DataFileProblem(DataFileKind kind, const std::string& path) {
  const std::string noun = DataFileKindRow(kind)->noun;
  if (DataFileKindOf(path) != kind) return NotOfKindText(path, kind);
  // The program's templates are no user's data, whatever name reaches them.
  if (const std::string refusal = OwnFileOpenRefusal(path); !refusal.empty()) return refusal;
  if (!FileExists(path)) return "File not found: " + path;
  try {
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    const std::string missing = MissingMainTable(conn, kind);
    if (!missing.empty())
      return db::NotAKelvoFileText("The file '" + path + "'", noun, missing) + ".";
  } catch (const std::exception&) {
    return "The file '" + path + "' cannot be opened as a KELVO " + noun + " file.";
  }
  return {};
}

// The open editors of crop files, each once, in the order they were opened.
std::vector<OpenEditorList> OpenCropEditors() {
  const auto& hooks = DataFileHooks();
  std::vector<OpenEditorList> editors;
  if (!hooks.openEditors) return editors;
  for (EditorList list : {EditorList::SimpleCrop, EditorList::ComplexSpeciesBase})
    for (OpenEditorList& e : hooks.openEditors(list))
      if (std::none_of(editors.begin(), editors.end(),
                       [&](const OpenEditorList& o) { return datafiles::SameFile(o.file, e.file); }))
        editors.push_back(std::move(e));
  return editors;
}

// Brings a file's editor forward, positioned on an id when one is given.
void ShowEditorOn(DataFileKind kind, const std::string& file, const std::string& id) {
  const auto& hooks = DataFileHooks();
  const std::string canonical = datafiles::CanonicalPath(file);
  if (hooks.activate) hooks.activate(kind, canonical);
  if (!id.empty() && hooks.showId) hooks.showId(kind, canonical, id);
}

// The crop editor of a file brought forward on a species of its simple
// (page 0) or complex (page 1) species list. The crop editor's own way to
// show a species is reached from here alone.
void ShowCropSpecies(const std::string& file, EditorList list, const std::string& species) {
  if (ExpHooks().showCropSpecies)
    ExpHooks().showCropSpecies(file, list == EditorList::SimpleCrop ? "S" : "C", species);
  else
    ShowEditorOn(DataFileKind::Crop, file, species);
}

// The measured-data window of the experiment file on the experiment; false
// when the program has none. The measured-data window is reached from here alone.
bool OpenMeasuredDataWindow(const std::string& xdb, const std::string& expIdText) {
  return ExpHooks().openMeasuredData && ExpHooks().openMeasuredData(xdb, expIdText);
}

// Yes to the question: the open-file window on the kind of file.
void AskToOpenFile(const std::string& question, DataFileKind kind) {
  if (ui::MsgBox(question, ui::Buttons::YesNoCancel, ui::Icon::Question) != ui::Answer::Yes) return;
  if (ExpHooks().offerOpenFile) ExpHooks().offerOpenFile(kind);
}

}  // namespace

void frmExp::SelectSoilFile() { SelectDataFile(DataFileKind::Soil); }
void frmExp::SelectWeatherFile() { SelectDataFile(DataFileKind::Weather); }
void frmExp::ViewSoil() { ViewDataFile(DataFileKind::Soil); }
void frmExp::ViewWeather() { ViewDataFile(DataFileKind::Weather); }

void frmExp::SelectDataFile(DataFileKind kind) {
  const bool soil = kind == DataFileKind::Soil;
  ui::FileDialogOptions options;
  const std::string data = JoinPath(ProgramFolder(), "Data");
  options.initialDir = DirExists(data) ? data : ProgramFolder();
  options.title = soil ? "Select Soil File" : "Select Weather File";
  options.filter = soil ? "Soil File (*.Sdb)|*.Sdb|" : "Weather File (*.Wdb)|*.Wdb|";
  options.fileMustExist = true;
  const std::optional<std::string> chosen = ui::OpenFileDialog(options);
  if (!chosen || chosen->empty()) return;  // cancelled: nothing changes
  const std::string& path = *chosen;
  if (const std::string problem = DataFileProblem(kind, path); !problem.empty()) {
    ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  if (!OnRow(Dc_Exp)) return;
  QLabel* label = soil ? lblSdbFile : lblWdbFile;
  const QString before = label->text();
  label->setText(QString::fromStdString(path));
  // Written through the editor's own row, so that the row it holds stays
  // the stored one; a change pending in it (the run mode) goes along.
  db::Recordset& exp = Dc_Exp->Recordset();
  ui::BusyPointer busy;
  try {
    exp.SetValue(soil ? "soilfp" : "weatherfp", db::Value(path));
    exp.UpdateBatch();
  } catch (const std::exception&) {
    if (exp.GetEditMode() != db::EditMode::None) exp.CancelUpdate();
    for (int mode = 0; mode < 4; ++mode)  // the run mode stays pending as it was
      if (OptRunMode[mode]->isChecked()) SetRunMode(mode);
    label->setText(before);
    ui::SetBusyPointer(false);
    ui::MsgBox(std::string("The ") + DataFileKindRow(kind)->noun +
                   " file could not be stored for this experiment in '" +
                   lblXdbFile->text().toStdString() + "'.",
               ui::Buttons::OK, ui::Icon::Exclamation);
  }
}

void frmExp::ViewDataFile(DataFileKind kind) {
  const bool soil = kind == DataFileKind::Soil;
  const std::string id = Trim(Text1[soil ? SoilBox : StationBox]->text().toStdString());
  if (id.empty()) {
    ui::MsgBox(soil ? "A soil must be identified first." : "A weather station must be selected first.",
               ui::Buttons::OK, ui::Icon::Information);
    GiveFocus(soil ? cmdSelectSoil : CmdSelectWeather);
    return;
  }
  const std::string file = (soil ? lblSdbFile : lblWdbFile)->text().toStdString();
  if (FileExists(file)) {
    // The program's own files are not shown, whatever name reaches them (the
    // version check would offer to upgrade them, the editor to change them).
    if (RefusedAsOwnFileToOpen(file)) return;
    // Only a file whose version passes is shown: an older file is shown
    // after its upgrade, at the next View.
    bool current = false;
    CheckFileVersion(this, file, current);
    if (!current) return;
    bool shown = false;
    if (soil)
      ShowSoilInForm(file, id, shown);
    else
      ShowStationInForm(file, id, shown);
    return;
  }
  // Not in the label's file: the open editors of the kind, each left where it stood.
  std::vector<OpenEditorList> editors;
  if (DataFileHooks().openEditors)
    editors = DataFileHooks().openEditors(soil ? EditorList::SoilBase : EditorList::Stations);
  for (const OpenEditorList& editor : editors) {
    if (std::find(editor.keys.begin(), editor.keys.end(), id) == editor.keys.end()) continue;
    ShowEditorOn(kind, editor.file, id);
    return;
  }
  if (soil)
    AskToOpenFile(editors.empty() ? "No soil files are open, do you want to open a soil file now?"
                                  : "Soil '" + id +
                                        "' not found in the currently open soil files.  Do you "
                                        "want to open another soil file now?",
                  kind);
  else
    AskToOpenFile(editors.empty() ? "No weather files are open, do you want to open a file now?"
                                  : "Weather station '" + id +
                                        "' not found in the currently open weather files.  Do "
                                        "you want to open another file now?",
                  kind);
}

void frmExp::SelectCrop() {
  const std::vector<OpenEditorList> editors = OpenCropEditors();
  for (const OpenEditorList& editor : editors) ShowEditorOn(DataFileKind::Crop, editor.file, "");
  if (editors.empty())
    AskToOpenFile("No crop files are open, do you want to open a crop file now?", DataFileKind::Crop);
}

void frmExp::ViewCrop() {
  qt::DataControl* planting = Grid("Mgt_Planting").dc;
  if (!OnRow(planting)) {
    ui::MsgBox("A planting record must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  const std::vector<OpenEditorList> editors = OpenCropEditors();
  const db::Recordset& row = planting->Recordset();
  const std::string species = UpperCase(Trim(GetFieldString(row, "SpeciesID")));
  if (!editors.empty()) {
    const std::string model = UpperCase(Trim(GetFieldString(row, "CropMod")));
    if (model != "S" && model != "C") {
      ui::MsgBox("The crop model to be used should be specified first.", ui::Buttons::OK,
                 ui::Icon::Information);
      return;
    }
    const EditorList list = model == "S" ? EditorList::SimpleCrop : EditorList::ComplexSpeciesBase;
    const std::vector<OpenEditorList> shown =
        DataFileHooks().openEditors ? DataFileHooks().openEditors(list) : editors;
    for (const OpenEditorList& editor : shown) {
      for (const std::string& key : editor.keys) {
        if (UpperCase(key) != species) continue;
        ShowCropSpecies(editor.file, list, key);
        return;
      }
    }
  }
  AskToOpenFile(editors.empty() ? "No crop files are open, do you want to open a file now?"
                                : "Crop code '" + species +
                                      "' not found in the currently open crop files.  Do you "
                                      "want to open another file now?",
                DataFileKind::Crop);
}

void frmExp::OpenMeasuredData() {
  // The editor's file may since lead to one of the program's own files.
  if (RefusedAsOwnFileToOpen(lblXdbFile->text().toStdString())) return;
  std::string id;
  if (OnRow(Dc_Exp)) id = IdText(Dc_Exp->Recordset().GetValue("ExpID").AsReal());
  if (!OpenMeasuredDataWindow(lblXdbFile->text().toStdString(), id))
    ui::MsgBox("There is no measured-data window in this version of Kelvo.", ui::Buttons::OK,
               ui::Icon::Information);
}

void frmExp::ShowExpHelp() {
  const int page = SSTab1->currentIndex();
  ShowHelpTopic(page >= 0 && page < ExpPageCount ? kExpPages[page].helpTopic : "");
}

void frmExp::PlantingGridColChange() {
  qt::DataGrid* grid = Grid("Mgt_Planting").dg;
  const int column = grid->currentIndex().column();
  if (column < 0 || !grid->model()) return;
  const QString caption = grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  // The species column, and the cultivar column beside it, name a crop.
  const bool crop = caption == "SpeciesID" || caption == "CultivarID";
  cmdSelectCrop->setEnabled(crop);
  cmdViewCrop->setEnabled(crop);
}

}  // namespace kelvo
