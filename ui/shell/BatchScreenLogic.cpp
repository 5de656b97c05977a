// The rules of a batch on the screen that need no window.
#include "ui/shell/BatchScreenLogic.h"

#include <algorithm>

namespace kelvo {

// Keeps a batch's bookkeeping in plain data: which editors it opened, with a touched and a done
// flag each, and which files went missing, with the titles they stopped. An id enters through
// Opened and leaves through CloseNow or End. Touched and Done ignore an id that is not held, so an
// editor the user already had open passes through without effect.
void BatchEditorLives::Touched(const std::string& id) {
  if (auto it = lives_.find(id); it != lives_.end()) it->second.touched = true;
}

bool BatchEditorLives::Closes(const std::string& id) const {
  auto it = lives_.find(id);
  return it != lives_.end() && !it->second.touched;
}

void BatchEditorLives::Done(const std::string& id, bool passed) {
  auto it = lives_.find(id);
  if (it == lives_.end()) return;
  // A refusal is stored as a touch, so CloseNow passes the editor over and End lists it to be
  // switched on again.
  if (passed) it->second.done = true;
  else it->second.touched = true;
}

std::vector<std::string> BatchEditorLives::CloseNow() {
  std::vector<std::string> ids;
  for (auto it = lives_.begin(); it != lives_.end();) {
    if (!it->second.done || it->second.touched) {
      ++it;
      continue;
    }
    ids.push_back(it->first);
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = lives_.erase(it);
  }
  return ids;
}

std::pair<std::vector<std::string>, std::vector<std::string>> BatchEditorLives::End() {
  std::pair<std::vector<std::string>, std::vector<std::string>> left;
  // The done flag is not asked here: an untouched editor goes to the closing list even if no later
  // step came to close it.
  for (const auto& [id, life] : lives_) (life.touched ? left.second : left.first).push_back(id);
  lives_.clear();
  return left;
}

std::vector<std::string> BatchEditorLives::Known() const {
  std::vector<std::string> ids;
  for (const auto& [id, life] : lives_) ids.push_back(id);
  return ids;
}

void LostRunFiles::Add(const std::string& kind, const std::string& path,
                       const std::string& title) {
  const std::pair<std::string, std::string> file{kind, path};
  auto at =
      std::find_if(lost_.begin(), lost_.end(), [&](const auto& l) { return l.first == file; });
  // A new file goes to the end, so the box names files in the order they were first lost; the same
  // kind and path again only gains a title.
  if (at == lost_.end()) at = lost_.insert(lost_.end(), {file, {}});
  at->second.push_back(title);
}

std::string LostRunFiles::Text() const {
  std::string text;
  for (const auto& [file, titles] : lost_) {
    text += (text.empty() ? "The " : "\n\nThe ") + file.first + " '" + file.second +
            "' was moved or deleted during the run.  Not run, and keeping the results "
            "they had:";
    for (const std::string& title : titles)
      text += "\n" + (title.empty() ? std::string("(untitled)") : title);
  }
  return text;
}

}  // namespace kelvo
