// The setup window frmSetup: the default folders of soil, weather, crop and
// experiment files, the three DSSAT import folders and the show-data-help
// flag. Its boxes are the live settings other windows read; Save writes them
// to kelvo.ini.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <string>

#include "ui/shell/SetupIni.h"

namespace kelvo {

class frmSetup : public QWidget {
  Q_OBJECT

 public:
  explicit frmSetup(QWidget* parent = nullptr);

  QPushButton *cmdClose, *cmdSave, *cmdHelp;
  std::array<QPushButton*, SetupFolderCount> cmdSelect;
  QLineEdit *txtSoilDir, *txtWeatherDir, *txtCropDir, *txtExpDir, *txtImpXDir, *txtImpSoilDir,
      *txtImpWeaDir;
  QCheckBox* ChkShowHelp;

  // The box of a folder setting, and its text.
  QLineEdit* Box(SetupBox folder) const;
  std::string Folder(SetupBox folder) const;

  void LoadSetup();
  void SaveSetup();
  void SelectDefaultDirectory(int index);
  void MinimiseSetupWindow();
  void ShowSetupHelp();

 private:
  void SetFolder(SetupBox folder, const std::string& text);
};

}  // namespace kelvo
