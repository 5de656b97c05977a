// A window's watch over the data file it shows. A window holds its file
// open through its data controls; when another file is put at the file's
// name, or the file is removed or renamed, while the window is open, the
// controls go on reading the lost file, and every write to it is refused.
// The watch lets go of such a file before the window reads its file again
// and when the keyboard comes into the window from elsewhere: the controls
// are closed, the user is told once, and the window shows the file now at
// the name, or none when nothing stands there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "platform/qt/DataControl.h"

namespace kelvo {

// What a window's data controls have open, against what stands at its name.
enum class FileAtName {
  Kept,      // the file they have open is still at its name (or none is open)
  Replaced,  // they had a file open that left its name, and another stands there
  Gone,      // they had a file open that left its name, and nothing stands there
};

class LostFileWatch : public QObject {
 public:
  // The watch of `window`, which shows the file `file()` of `kind` through
  // `controls`. `reload` reads the window's file again (it starts with
  // LetGoIfLost()); the watch calls it when the keyboard comes into the
  // window and a control's file has left its name, after the event and
  // never while an operation goes on or a box waits.
  LostFileWatch(QWidget* window, DataFileKind kind, std::function<std::string()> file,
                std::vector<qt::DataControl*> controls, std::function<void()> reload);

  // True when a control has a file open that has left its name.
  bool Lost() const;

  // Lets go of a lost file: every control is closed and the user is told
  // what the window shows now: "The soil file '…' was replaced since this
  // window opened it: the window now shows the file at that name." or
  // "… is no longer at its name: it was removed or moved since this window
  // opened it, and the window no longer shows it.". Kept, and nothing done,
  // when no control has such a file open.
  FileAtName LetGoIfLost();

 private:
  void KeyboardCameIn();

  QPointer<QWidget> window_;
  DataFileKind kind_;
  std::function<std::string()> file_;
  std::vector<QPointer<qt::DataControl>> controls_;
  std::function<void()> reload_;
  bool looking_ = false;  // a look after the keyboard came in is pending
};

}  // namespace kelvo
