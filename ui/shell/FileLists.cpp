// Drive, folder and file lists over the file system.
#include "ui/shell/FileLists.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>

namespace kelvo {

// Fills three list widgets from the file system: drives, the folders around the current one, and
// the files matching a pattern. The drive and folder lists announce a choice through DriveChanged
// and PathChanged, while the file list only shows what SetPath and SetPattern give it, rereading
// the folder on each call.
QString DriveOf(const QString& folder) {
  QStorageInfo storage(folder);
  if (storage.isValid() && !storage.rootPath().isEmpty()) return storage.rootPath();
  return QDir::rootPath();
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  QStringList roots;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
    if (s.isValid() && s.isReady() && !roots.contains(s.rootPath())) roots << s.rootPath();
  roots.sort();
  if (!roots.contains(QDir::rootPath())) roots.prepend(QDir::rootPath());
  addItems(roots);
  // Connected after the filling, so the first item becoming current emits no DriveChanged.
  connect(this, &QComboBox::currentTextChanged, this, &DriveList::DriveChanged);
}

void DriveList::SetDrive(const QString& drive) {
  int index = findText(drive);
  if (index < 0) {
    addItem(drive);
    index = count() - 1;
  }
  // The combo box signals only a change of text, so choosing the current drive again has to emit
  // by hand.
  if (index == currentIndex()) emit DriveChanged(drive);
  else setCurrentIndex(index);
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The path is copied out of the item first, because SetPath clears the list and deletes that
    // item.
    SetPath(item->data(Qt::UserRole).toString());
  });
}

bool FolderList::SetPath(const QString& path) {
  QDir dir(path);
  // Tested before anything changes, so a refused folder leaves the list and path as they were. The
  // empty path needs its own test, as QDir takes it for the current directory.
  if (path.isEmpty() || !dir.exists() || !dir.isReadable()) return false;
  path_ = QDir::cleanPath(dir.absolutePath());
  clear();
  // The way down from the root, then the subfolders, indented one step more.
  QStringList chain;
  // Climbs from the folder to the root, prepending, so the chain reads downwards: "/data/maps"
  // gives "/", "/data", "/data/maps".
  for (QDir d(path_);; ) {
    chain.prepend(d.absolutePath());
    if (d.isRoot() || !d.cdUp()) break;
  }
  int depth = 0;
  for (const QString& folder : chain) {
    QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + name, this);
    item->setData(Qt::UserRole, folder);
    if (folder == path_) setCurrentItem(item);
    ++depth;
  }
  // Depth now equals the chain's length, so below "/data/maps" it is 3 and subfolders are indented
  // six spaces, against four for the folder itself.
  for (const QFileInfo& sub :
       QDir(path_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(QString(depth * 2, ' ') + sub.fileName(), this);
    item->setData(Qt::UserRole, sub.absoluteFilePath());
  }
  emit PathChanged(path_);
  return true;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) { setSortingEnabled(false); }

QSize FileList::minimumSizeHint() const {
  QSize least = QListWidget::minimumSizeHint();
  const int name = fontMetrics().horizontalAdvance("WWWWWWWW.WWW");
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Never narrower than the base class asks; the frame counts twice, for the left and right edges.
  least.setWidth(std::max(least.width(), name + scrollBar + 2 * frameWidth() + 8));
  return least;
}

void FileList::SetPath(const QString& path) {
  path_ = path;
  Refresh();
}

void FileList::SetPattern(const QString& pattern) {
  pattern_ = pattern;
  Refresh();
}

void FileList::Refresh() {
  clear();
  // Without this, an empty path would list the program's current directory.
  if (path_.isEmpty()) return;
  QStringList filters = pattern_.split(';', Qt::SkipEmptyParts);
  for (QString& f : filters) {
    f = f.trimmed();
    // As a wildcard "*.*" needs a dot in the name, so files without an extension would be missing.
    if (f == "*.*") f = "*";
  }
  QDir dir(path_);
  addItems(dir.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
}

QString FileList::FileName() const {
  const QListWidgetItem* item = currentItem();
  // The current item can be unselected, as when only the keyboard focus rests on it, and then no
  // name is given.
  return item && item->isSelected() ? item->text() : QString();
}

}  // namespace kelvo
