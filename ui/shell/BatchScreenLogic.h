// The rules of a batch on the screen that need no window (the window side,
// and the map of every rule, is ui/shell/BatchScreen.h): when an editor a
// batch opened closes, and how the experiments a lost file kept from running
// are told.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

// The lives of the editors a batch opens, one for each experiment it checks
// or runs, by the experiment's id text. An editor the user had open before
// is the user's and is never told here. One the batch opened closes once its
// step is done, as the next step begins, unless the user touched it meanwhile
// (a click into it or its frame, a key or the wheel there): it is the user's
// from then. One whose experiment was refused stays too, to show the user
// what was refused. So a batch of thousands holds an editor or two at a time.
class BatchEditorLives {
 public:
  // The batch opened the editor of the experiment now.
  void Opened(const std::string& id) { lives_[id] = {}; }
  // The user touched it.
  void Touched(const std::string& id);
  // Whether it is one the batch opened that the user has not touched: it
  // will close once its step is done (what its check found is taken out of
  // it first, for the editor its run opens again).
  bool Closes(const std::string& id) const;
  // The step of the experiment is done: passed, its editor closes as the
  // next step begins; refused, it stays.
  void Done(const std::string& id, bool passed);
  // A step begins: the editors to close now, forgotten here.
  std::vector<std::string> CloseNow();
  // The batch ends: of the editors left, those to close (untouched) and
  // those to switch on again (touched or refused), forgotten here.
  std::pair<std::vector<std::string>, std::vector<std::string>> End();
  // The ids of the editors the batch opened and still knows.
  std::vector<std::string> Known() const;

 private:
  struct Life {
    bool touched = false;
    bool done = false;
  };
  std::map<std::string, Life> lives_;
};

// The experiments not run because a file their checks found left its name
// during the batch (moved or deleted), by that file: told in one box as the
// batch ends, not each as an id no file holds.
class LostRunFiles {
 public:
  // The experiment `title` was not run: its `kind` ("weather file", ...)
  // file at `path` was gone.
  void Add(const std::string& kind, const std::string& path, const std::string& title);
  bool Empty() const { return lost_.empty(); }
  // The box's text: for each file, what it is and the experiments it kept.
  std::string Text() const;

 private:
  std::vector<std::pair<std::pair<std::string, std::string>, std::vector<std::string>>> lost_;
};

}  // namespace kelvo
