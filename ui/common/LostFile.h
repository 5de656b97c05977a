// A window's watch over the data file it shows. A window holds its file
// open through its data controls; when another file is put at the file's
// name, or the file is removed or renamed, while the window is open, the
// controls go on reading the lost file, and every write to it is refused.
// Only another program replaces or removes a file this one holds open, so
// the watch lets go of such a file before the window reads its file again
// and when the user comes back to this program from another: the controls
// are closed, the user is told once, and the window shows the file now at
// the name, or none when nothing stands there or it is one of the
// program's own files. Every window that shows the same lost file lets go
// of it at the same moment (this program can open the file now at the name
// only once none holds the lost one), and reads its file again after it
// without another word.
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
  // LetGoIfLost()); the watch calls it when the user comes back to this
  // program and the window's file has left its name, and when a write of a
  // grid of the window was refused for it (after the event, never while an
  // operation goes on or a box waits), and when another window of the same
  // file lets go of it.
  LostFileWatch(QWidget* window, DataFileKind kind, std::function<std::string()> file,
                std::vector<qt::DataControl*> controls, std::function<void()> reload);
  ~LostFileWatch() override;

  // True when the window shows a file that has left its name: a control
  // has it open, or another window of the file let go of it and this one
  // has not read its file again since.
  bool Lost() const;

  // Lets go of a lost file: the controls of every window that shows it are
  // closed, and the user is told once what the windows show now: "The soil
  // file '…' was replaced since this window opened it: the window now shows
  // the file at that name." (Replaced); "… is no longer at its name: it was
  // removed or moved since this window opened it, and the window no longer
  // shows it." (Gone); and for a name that now reaches one of the program's
  // own files, which no window opens, "… was replaced since this window
  // opened it, and the window no longer shows it." and the refusal's words
  // (Gone). Then the other windows read their file again, and there the
  // same call gives the same answer without a word. Kept, and nothing done,
  // when the window's file is still at its name.
  FileAtName LetGoIfLost();

  // Lets go of a lost file that an operation found (its open of the name was
  // refused because a window holds the file that left it): the controls of
  // every window that shows it are closed, the user is told once as
  // LetGoIfLost tells it, and each window reads its file again after the
  // event, once no operation goes on and no box waits. False, and nothing
  // done, when no window holds a file that left that name. Installed as
  // DataFileHooks().letGoOfLostFile.
  static bool LetGoOfLostFile(const std::string& path);

 private:
  // Closes the controls of every window but `except` that holds the file
  // at `path` that left its name, marks them with what stands there now
  // (`found`), and tells the user once; the windows it closed.
  static std::vector<QPointer<LostFileWatch>> LetGoOfFile(const std::string& path,
                                                          LostFileWatch* except,
                                                          FileAtName& found);
  bool ControlsLost() const;
  void CloseControls();
  // Reads the window's file again after the event that called for it;
  // while an operation goes on or a box waits, once they have ended.
  void ReloadLater();

  QPointer<QWidget> window_;
  DataFileKind kind_;
  std::function<std::string()> file_;
  std::vector<QPointer<qt::DataControl>> controls_;
  std::function<void()> reload_;
  FileAtName pending_ = FileAtName::Kept;  // what another window's let-go found
  bool reloading_ = false;                 // a reload after the event is due
  bool wasActive_ = false;                 // the program was active since the watch was made
  bool left_ = false;                      // the user left the program since
};

}  // namespace kelvo
