// The management-parameter window frmManParam over the six parameter tables
// of the system database Kelvo.Gdb: fertilizer types, irrigation methods,
// residue types, tillage implements, crops and the soil biochemistry's
// kinetic rates, one tab each with a grid and its "+", "-" and "C" buttons.
// A single child window, captioned "Management Parameters", opened from the
// main window's menu.
#pragma once

#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

class frmManParam : public QWidget {
  Q_OBJECT

 public:
  explicit frmManParam(QWidget* parent = nullptr);

  // False when the load found no system database (the window has closed).
  bool Usable() const { return usable_; }

  // One tab: its table, the key column the "+" and "C" ask for, its data
  // control, grid and buttons.
  struct ParamTab {
    const char* caption;
    const char* table;
    const char* key;
    qt::DataControl* dc = nullptr;
    qt::DataGrid* dg = nullptr;
    QPushButton *add = nullptr, *remove = nullptr, *copy = nullptr;
  };
  static constexpr int kTabs = 6;
  std::array<ParamTab, kTabs> tabs;

  QTabWidget* SSTab1;
  // The controls by their names, pointing into `tabs`.
  qt::DataControl *DC_Fert, *DC_Irr, *DC_Res, *DC_Till, *DC_CropPar, *DC_SB_Kinetic;
  qt::DataGrid *dg_Fert, *dg_Irr, *dg_Res, *dg_Till, *dg_CropPar, *dg_SBKinetic;
  QPushButton *cmdAddFert, *cmdRemoveFert, *cmdCopy_Fert;
  QPushButton *cmdAddIrr, *CmdRemoveIrr, *CmdCopy_Irr;
  QPushButton *cmdAddRes, *cmdRemoveRes, *CmdCopy_Res;
  QPushButton *cmdAddTill, *cmdRemoveTill, *CmdCopy_Till;
  QPushButton *cmdAddCropPar, *cmdRemoveCropPar, *cmdCopy_CropPar;
  QPushButton *CmdAddSBK, *CmdRemoveSBK, *cmdCopy_SBK;

  // "+": a new row under a code the user gives (an element on "SB Kinetic").
  void AddParamRecord(int tab);
  // "C": a copy of the current row under a new code.
  void CopyGridRecord(int tab);
  // "-": the current row, after a question.
  void ConfirmDeleteRecord(int tab);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Asks for a key of the tab's table until it is unused and fits its
  // column; empty when the user gives up.
  std::string AskNewKey(const ParamTab& t, const std::string& title);

  bool usable_ = true;
  std::string gdbPath_;
};

}  // namespace kelvo
