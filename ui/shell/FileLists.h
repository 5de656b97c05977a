// The drive, folder and file lists of the open-file window and the multi-file
// picker: a drive list of the mounted file systems, a folder list that shows
// the way from the root to the current folder and its subfolders, and a file
// list of the folder's files that match a pattern.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace kelvo {

// The drive of a folder: the root of the file system that holds it.
QString DriveOf(const QString& folder);

class DriveList : public QComboBox {
  Q_OBJECT
 public:
  explicit DriveList(QWidget* parent = nullptr);
  QString Drive() const { return currentText(); }
  // Selects the drive (added when the list lacks it); emits DriveChanged.
  void SetDrive(const QString& drive);
 signals:
  void DriveChanged(const QString& drive);
};

class FolderList : public QListWidget {
  Q_OBJECT
 public:
  explicit FolderList(QWidget* parent = nullptr);
  QString Path() const { return path_; }
  // Shows the folder (an unreadable or missing folder is refused: false);
  // emits PathChanged.
  bool SetPath(const QString& path);
 signals:
  void PathChanged(const QString& path);

 private:
  QString path_;
};

class FileList : public QListWidget {
  Q_OBJECT
 public:
  explicit FileList(QWidget* parent = nullptr);
  QString Path() const { return path_; }
  void SetPath(const QString& path);
  // Patterns separated by ";" ("*.Shp;*.Tif"), letter case ignored.
  QString Pattern() const { return pattern_; }
  void SetPattern(const QString& pattern);
  void Refresh();
  // The selected file's name, empty when none.
  QString FileName() const;
  // Room for a data file's name ("UFGA8201.WTH", "Template.Xdb") beside the
  // scroll bar; a longer name scrolls.
  QSize minimumSizeHint() const override;

 private:
  QString path_;
  QString pattern_ = "*.*";
};

}  // namespace kelvo
