// The packaging window frmPackage: a list of experiments gathered from open
// experiment files (by the list's Package command or by a drop), the kinds of
// file to make, the destination folder and the base name; its Package
// command writes the new file set. A single window.
#pragma once

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

#include "ui/shell/ExpListParts.h"

#include <array>
#include <string>
#include <vector>

namespace kelvo {

// The package list: drops of an experiment list add its dragged experiments.
class PackageListBox : public ExperimentDropList {
 public:
  explicit PackageListBox(class frmPackage* owner);

 protected:
  bool AcceptsDrop(const QWidget* source) const override;
  void Dropped(QWidget* source) override;

 private:
  frmPackage* owner_;
};

class frmPackage : public QWidget {
  Q_OBJECT

 public:
  explicit frmPackage(QWidget* parent = nullptr);
  ~frmPackage() override;

  // The open packaging window, nullptr when none is loaded.
  static frmPackage* Instance();
  // Loads the window when it is not loaded, and shows it.
  static frmPackage* LoadAndShow();

  // Controls, named as the system names them.
  QPushButton *CmdClose, *cmdRemove, *cmdRemoveAll, *cmdPackage, *cmdHelp, *cmdNewFolder;
  PackageListBox* ListExp;
  std::array<QCheckBox*, 5> chkType;
  QTreeView* Dir1;
  QLineEdit* txtTitle;
  std::vector<std::string> ListExpID;    // id text of each listed experiment
  std::vector<std::string> ListXdbFile;  // its experiment file

  // The destination folder.
  std::string Dir1Path() const { return dir1Path_; }
  void SetDir1Path(const std::string& path);

  // Public operations.
  void AddExpToList();
  void cmdPackage_Click();

  // Handlers.
  void RemovePackageExperiment();
  void ClearPackageList();
  void ShowPackageHelp();
  void ClosePackageWindow();
  void CreatePackageFolder();
  void EnableRemoveButton();
  void AddDroppedExperiments(QWidget* source);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InitPackageWindow();
  void ShowDir1Path();
  QFileSystemModel* dirModel_;
  std::string dir1Path_;
  bool modelMovesCurrent_ = false;  // the folder list drops rows: its current moves, not the user's
};

}  // namespace kelvo
