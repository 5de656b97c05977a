// The measured-data window frmMsdData: for the experiments of one experiment
// file their measured variables (named series of dated values, which the
// results browser charts beside the simulated results) and one free-text
// note per experiment, with the import of DSSAT time-series files. One window
// per experiment file, captioned "Measured data: " and the file's path; the
// experiment list and the experiment editor open it through
// OpenMeasuredDataWindowFor.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

// The variable list, which the user can drag out of the window (a drop
// target learns the list's name, "ListFields").
class MsdFieldList : public QListWidget {
  Q_OBJECT

 public:
  explicit MsdFieldList(QWidget* parent = nullptr) : QListWidget(parent) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint pressPos_;
  bool pressed_ = false;
};

class LostFileWatch;

class frmMsdData : public QWidget {
  Q_OBJECT

 public:
  explicit frmMsdData(QWidget* parent = nullptr);

  // The hidden labels: setting the file opens it and lists its experiments;
  // setting the id (text, possibly with a leading blank) shows that
  // experiment. Each handler runs only when the text changes. Opening the
  // file again (OpenMsdDatabase) lets go first of a file that left its name
  // since the window read it, and says so: the window lists the
  // experiments of the file at the name, or none.
  void SetXdbFile(const std::string& path);
  void SetExpID(const std::string& idText);
  const std::string& lblXdbFile() const { return lblXdbFile_; }
  const std::string& lblExpID() const { return lblExpID_; }

  QPushButton *cmdClose, *cmdImport, *cmdHelp;
  QComboBox* CboExp;
  QPushButton *cmdAddField, *cmdRenameField, *cmdDeleteField;
  MsdFieldList* ListFields;
  QPushButton *cmdAddRec, *cmdDeleteRecord, *cmdDeleteAll;
  QLabel* lblGridCaption;  // the caption of the grid: the shown variable
  qt::DataGrid* Dg_Msd;
  QPlainTextEdit* txtNotes;
  qt::DataControl *Dc_Exp, *Dc_Notes, *Dc1, *Dc_Msd;

  // Handlers, named after what they do.
  void OpenMsdDatabase();
  void ShowMsdExperiment();
  void SelectMsdExperiment();
  void ListFields_Click();
  void cmdAddField_Click();
  void RenameMeasuredField();
  void DeleteMeasuredField();
  void AddMeasuredRecord();
  void ConfirmDeleteRecord();
  void DeleteAllFieldRecords();
  void SaveMsdNotes();
  void ImportMeasuredData();
  void ShowMsdDataHelp();
  void CloseMsdDataWindow();

 private:
  // The shown experiment's id; false when none is shown.
  bool ShownExperiment(double& expId) const;
  // Lists the shown experiment's variables and shows the first; false when
  // it has none (the grid is then hidden).
  bool ListVariables();
  // The selected variable's name; false when no entry is selected.
  bool SelectedField(std::string& name) const;
  bool MsdHasRows() const;
  // Deletes every row the grid shows (the selected variable's), in one
  // transaction; a failure is shown naming the variable and false returned.
  bool DeleteShownRows(const std::string& name);
  // Asks for a variable name until it is new and fits the column; empty when
  // the user gives up. `except` is the list row that may hold the name.
  std::string AskFieldName(const std::string& prompt, const std::string& title,
                           const std::string& defaultText, int except, bool renaming);
  void HideKeyColumns();
  void ShowError(const std::string& what, const std::exception& e);

  std::string lblXdbFile_;
  std::string lblExpID_;
  bool loadingNotes_ = false;
  bool notesErrorShown_ = false;
  LostFileWatch* lostFile_;  // lets go of the file when it left its name
};

// Opens the measured-data window of an experiment file: an open window is
// found by its caption "Measured data: " + path, else a new one is made and
// given the file. When idText is not empty, the window shows that experiment
// (an open window is switched only when switchOpenWindow is true, as the
// experiment list does; the experiment editor leaves it on its experiment).
// Returns the window.
QWidget* OpenMeasuredDataWindowFor(const std::string& xdbFile, const std::string& idText,
                                   bool switchOpenWindow);

}  // namespace kelvo
