// Chart definitions of the results window: loading a standard chart of
// Kelvo.Gdb or a custom chart of Kelvo.Udb (its fields ticked, its X axis
// chosen, the chart built), and saving, saving as and deleting custom charts.
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <algorithm>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/frmResults.h"

namespace kelvo {

namespace {
std::string S(const QString& s) { return s.toStdString(); }
std::string UserDbPath() { return ProgramFilePath(kUserDbName); }

// Holds SuppressDataEvents for its lifetime and puts back what it was.
class SuppressEvents {
 public:
  SuppressEvents() : held_(SuppressDataEvents) { SuppressDataEvents = true; }
  ~SuppressEvents() { SuppressDataEvents = held_; }

 private:
  bool held_;
};

// True when the X-axis fields of a results type (0 daily, 1 seasonal), as
// the data dictionary lists them, hold the field.
bool TypeHasXAxis(int type, const std::string& field) {
  try {
    db::Connection ddb(ConnectionText(ProgramFilePath(kDictionaryDbName)),
                       db::Connection::Mode::ReadOnly);
    const results::MainFieldLists lists =
        results::ReadMainFields(ddb, type == 0 ? "Results" : "Results_Seasonal",
                                type == 0 ? "Results_Layer" : "");
    return std::find(lists.main.begin(), lists.main.end(), field) != lists.main.end();
  } catch (const std::exception&) {
    return false;
  }
}

// When a ticked field is a layer field and no layer is ticked, ticks the
// default layers, so that a definition of layer fields draws them.
void TickDefaultLayers(frmResults& w);

// The layers a definition's layer fields are drawn for when no layer is
// ticked (layers are not part of a definition): five soil layers from the
// top to the deep profile, by their position under the Layers root
// ("0-2 cm", "7-15 cm", "26-40 cm", "57-77 cm", "100-125 cm").
constexpr int kDefaultLayerNodes[] = {2, 4, 6, 8, 10};
void TickDefaultLayers(frmResults& w) {
  bool layerField = false;
  for (int i : w.Fieldcount()) {
    QTreeWidgetItem* n = w.trvinfo->Node(i);
    layerField = layerField || (w.trvinfo->ImageOf(n) == frmResults::kTicked &&
                                n->text(0).toUpper().contains("(LAYER)"));
  }
  QTreeWidgetItem* layers = w.trvinfo->Node(3);
  if (!layerField || !layers) return;
  for (int k = 0; k < layers->childCount(); ++k)
    if (w.trvinfo->ImageOf(layers->child(k)) == frmResults::kTicked) return;
  for (int k : kDefaultLayerNodes)
    if (k < layers->childCount()) w.trvinfo->SetImage(layers->child(k), frmResults::kTicked);
}

}  // namespace

void frmResults::LoadStandardChart() {
  int i = cboStdChart->currentIndex();
  if (i < 0 || i >= static_cast<int>(stdCharts_.size())) return;
  // The custom chart selected before is no longer the one shown: Save must
  // not write the standard chart over it.
  {
    SuppressEvents hold;
    cboCustomChart->setCurrentIndex(-1);
  }
  cmdCustomChart[2]->setEnabled(false);
  LoadDefinition(ProgramFilePath(kSystemDbName), stdCharts_[i]);
}

void frmResults::LoadCustomChart() {
  if (SuppressDataEvents) return;
  int i = cboCustomChart->currentIndex();
  cmdCustomChart[2]->setEnabled(i >= 0);
  if (i < 0 || i >= static_cast<int>(customCharts_.size())) return;
  LoadDefinition(UserDbPath(), customCharts_[i]);
}

void frmResults::LoadDefinition(const std::string& file, const results::ChartDefinition& def) {
  std::vector<std::string> fields;
  {
    ui::BusyPointer busy;
    // A definition whose X axis is a field of the other results type only
    // (a seasonal chart by harvest year) is shown in that type, as choosing
    // the type would show it.
    const int type = cboType->currentIndex();
    if (def.xAxis && (type == 0 || type == 1) && !TypeHasXAxis(type, *def.xAxis) &&
        TypeHasXAxis(1 - type, *def.xAxis)) {
      SuppressEvents hold;
      cboType->setCurrentIndex(1 - type);
      CboChartType->setCurrentIndex(type == 0 ? 0 : 2);
    }
    SetFieldList();
    try {
      db::Connection conn(ConnectionText(file), db::Connection::Mode::ReadOnly);
      fields = results::ReadChartFields(conn, def.chartId);
    } catch (const std::exception& e) {
      ShowError("The chart definition could not be read.", e);
      return;
    }
    for (int i : Fieldcount()) {
      QTreeWidgetItem* n = trvinfo->Node(i);
      std::string text = Trim(S(n->text(0)));
      if (std::find(fields.begin(), fields.end(), text) != fields.end())
        trvinfo->SetImage(n, kTicked);
    }
    TickDefaultLayers(*this);
    if (def.xAxis) {
      int x = cboX->findText(Q(*def.xAxis), Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (x >= 0) {
        bool held = SuppressDataEvents;
        SuppressDataEvents = true;  // one build below, not one per list
        cboX->setCurrentIndex(x);
        cboXLong->setCurrentIndex(x);
        SuppressDataEvents = held;
      }
    }
  }
  cmdBuildChart_Click();
}

void frmResults::ManageCustomChart(int index) {
  if (index == 0) {
    SaveCustomChart(cboCustomChart->currentIndex() < 0);
  } else if (index == 1) {
    SaveCustomChart(true);
  } else if (index == 2) {
    int i = cboCustomChart->currentIndex();
    if (i < 0 || i >= static_cast<int>(customCharts_.size())) return;
    if (!ui::AskDelete("Delete custom chart '" + S(cboCustomChart->currentText()) + "'?"))
      return;
    ui::BusyPointer busy;
    try {
      db::Connection conn(ConnectionText(UserDbPath()));
      results::DeleteChartDefinition(conn, customCharts_[i].chartId);
    } catch (const std::exception& e) {
      ShowError("The custom chart could not be deleted; nothing was changed.", e);
      return;
    }
    customCharts_.erase(customCharts_.begin() + i);
    bool held = SuppressDataEvents;
    SuppressDataEvents = true;
    cboCustomChart->removeItem(i);
    cboCustomChart->setCurrentIndex(-1);
    SuppressDataEvents = held;
  }
}

void frmResults::SaveCustomChart(bool saveAs) {
  results::ChartDefinition def;
  int selected = cboCustomChart->currentIndex();
  if (saveAs) {
    for (;;) {
      std::optional<std::string> answer = ui::InputBox("Specify a title for the custom chart:",
                                                       "Save chart",
                                                       S(cboCustomChart->currentText()));
      if (!answer || answer->empty()) return;
      if (cboCustomChart->findText(Q(*answer), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        ui::MsgBox(
            "The specified title already exists, please specify a unique title for the chart.",
            ui::Buttons::OK, ui::Icon::Information);
        continue;
      }
      def.title = *answer;
      break;
    }
  } else {
    def = customCharts_[selected];
  }
  std::string path = UserDbPath();
  if (!FileExists(path)) {
    ui::MsgBox("The user database was not found: '" + path + "'.  Cannot save chart.",
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  ui::BusyPointer busy;
  QString caption = windowTitle();
  setWindowTitle("Saving chart...");
  def.xAxis = S(cboX->currentText());
  def.type = CboChartType->currentIndex();
  def.threeD = chk3D;
  std::vector<std::string> modules, fields;
  QTreeWidgetItem* mod = trvinfo->Node(2);
  for (int m = 0; m < mod->childCount(); ++m)
    if (trvinfo->ImageOf(mod->child(m)) == kTicked) modules.push_back(S(mod->child(m)->text(0)));
  for (int i : Fieldcount())
    if (trvinfo->ImageOf(trvinfo->Node(i)) == kTicked) fields.push_back(S(trvinfo->Node(i)->text(0)));
  try {
    db::Connection conn(ConnectionText(path));
    results::SaveChartDefinition(conn, def, modules, fields);
    customCharts_ = results::ReadChartList(conn);
  } catch (const std::exception& e) {
    setWindowTitle(caption);
    ShowError("The custom chart could not be saved; nothing was written.", e);
    return;
  }
  bool held = SuppressDataEvents;
  SuppressDataEvents = true;
  cboCustomChart->clear();
  int select = -1;
  for (std::size_t i = 0; i < customCharts_.size(); ++i) {
    cboCustomChart->addItem(Q(customCharts_[i].title));
    if (select < 0 && customCharts_[i].chartId == def.chartId) select = static_cast<int>(i);
  }
  cboCustomChart->setCurrentIndex(select);
  SuppressDataEvents = held;
  setWindowTitle(caption);
}

}  // namespace kelvo
