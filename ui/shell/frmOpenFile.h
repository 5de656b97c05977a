// The open-file window frmOpenFile: opens an existing experiment, weather,
// soil or crop file from a folder (tab "Existing") or from the recent-file
// list (tab "Recent"), and creates a new file of a chosen kind from its
// template.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <string>

class QMdiSubWindow;

namespace kelvo {

class DriveList;
class FolderList;
class FileList;

class frmOpenFile : public QWidget {
  Q_OBJECT

 public:
  explicit frmOpenFile(QWidget* parent = nullptr);

  QLabel *lblTitle, *lblVersion;
  QTabWidget* SSTab1;
  DriveList* Drive1;
  FolderList* Dir1;
  QComboBox* cboFileType;
  FileList* File1;
  QListWidget* ListRecent;
  std::array<QRadioButton*, 2> OptFileType;
  std::array<QPushButton*, 7> cmdOpenFile;

  // Load: size, place, file types, start folder, recent list, first tab.
  void InitOpenFileWindow(QMdiSubWindow* frame);
  // Shows the window in front.
  void ShowWindow();
  // Selects a file type by list index (0 experiment, 1 weather, 2 soil, 3 crop).
  void SetFileTypeFilter(int index);
  // The selected type's extension in lower case ("xdb"); cboFileType's tag.
  std::string FileTypeTag() const { return tag_; }

  void SetListRecent();
  void RunOpenFileCommand(int index);

 protected:
  // Escape is the Cancel button of the tab shown.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OpenExistingFile();
  void OpenRecentFile();
  void NewFile();
  void Unload();

  std::string tag_;
  bool recentListFileMissing_ = false;
};

}  // namespace kelvo
