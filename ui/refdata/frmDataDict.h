// The data-dictionary window frmDataDict over Kelvo.Ddb of the program
// folder: the dictionary rows of a chosen table (short name, units, comments,
// limits, result grouping of each field) in the upper grid and the valid
// values of the current row's field in the lower grid, with adding, copying
// and deleting in both. A single child window, captioned "Data Dictionary",
// opened from the main window's menu.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

class frmDataDict : public QWidget {
  Q_OBJECT

 public:
  explicit frmDataDict(QWidget* parent = nullptr);

  // False when the load found no dictionary file (the window has closed).
  bool Usable() const { return usable_; }
  const std::string& DictionaryPath() const { return ddbPath_; }

  QPushButton* CmdClose;
  QComboBox* cboTable;
  QGroupBox *Frame1, *Frame2;
  QPushButton *cmdAddField, *cmdDeleteField, *CmdCopy_FieldData;
  QPushButton *cmdAddDataChoice, *cmdDeleteDataChoice, *CmdCopy_DataChoices;
  // The captions of the two visible data controls (their positions).
  QLabel *lblFieldData, *lblDataChoices;
  qt::DataControl *Dc_FieldData, *Dc_DataChoices, *Dc_DD;
  qt::DataGrid *Dg_FieldData, *Dg_DataChoices;

  void SetTableList();
  void cboTable_Click();
  void ShowFieldChoices();
  void ShowRecordPosition();
  void AddDictionaryField();
  void AddFieldChoice();
  void CopyFieldRow();
  void CopyChoiceRow();
  void ConfirmDeleteRecord(qt::DataGrid* grid);
  void CloseDataDictWindow();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The table chosen from the list; false when the user typed a name or
  // nothing is chosen.
  bool ChosenTable(std::string& table) const;
  // The current dictionary row's field; false without a current row or name.
  bool CurrentField(std::string& field) const;
  void KeepTableNamed(int column);
  void ShowError(const std::string& what, const std::exception& e);

  bool usable_ = true;
  std::string ddbPath_;
  std::string shownTable_;  // the table whose rows the upper grid shows
};

}  // namespace kelvo
