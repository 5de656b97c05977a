// The multi-file picker frmSelectFiles: several files of one folder, chosen
// by pattern. The caller sets the pattern and the start folder, shows it
// modal, and reads the chosen paths and the last drive and folder from the
// main window's ListFiles, TmpDrv and TmpDir.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kelvo {

class DriveList;
class FolderList;
class FileList;

class frmSelectFiles : public QDialog {
  Q_OBJECT

 public:
  explicit frmSelectFiles(QWidget* parent = nullptr);

  QPushButton *cmdOK, *cmdCancel, *cmdReset, *cmdSelectAll, *cmdSelectNone;
  QLabel* lblDef;  // hidden: the caller's pattern
  DriveList* Drive1;
  FolderList* Dir1;
  QLineEdit* txtPattern;
  FileList* File1;

  // The calling protocol: pattern, then start drive and folder.
  void SetPattern(const QString& pattern);
  void SetStartFolder(const QString& folder);

  void AcceptFileSelection();
  void CancelFileSelection();
  // Escape and the frame's close box end the picker as Cancel does: the
  // caller finds no files, never those of an earlier call.
  void reject() override;
  void ResetFilePattern();
  void SelectAllFiles();
  void SelectNoFiles();
};

}  // namespace kelvo
