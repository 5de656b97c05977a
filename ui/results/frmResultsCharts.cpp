// Chart definitions of the results window: loading a standard chart of
// Kelvo.Gdb or a custom chart of Kelvo.Udb (its fields ticked, its X axis
// chosen, the chart built), and saving, saving as and deleting custom charts.
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/Ui.h"
#include "ui/results/frmResults.h"

namespace kelvo {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string UserDbPath() { return PathNoCase(ProgramFolder(), "Kelvo.Udb"); }
}  // namespace

void frmResults::LoadStandardChart() {
  int i = cboStdChart->currentIndex();
  if (i < 0 || i >= static_cast<int>(stdCharts_.size())) return;
  LoadDefinition(PathNoCase(ProgramFolder(), "Kelvo.Gdb"), stdCharts_[i]);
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
    if (ui::MsgBox("Delete custom chart '" + S(cboCustomChart->currentText()) + "'?",
                   ui::Buttons::YesNoCancel, ui::Icon::Question, "", 2) != ui::Answer::Yes)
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
