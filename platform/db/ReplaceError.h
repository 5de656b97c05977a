// The failure of a replacement, an open mark or a claim of a database file.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvo::db {

// A replacement that could not be made; what() says why in words for a
// message ("The file '...' is in use by another program.").
class ReplaceError : public std::runtime_error {
 public:
  explicit ReplaceError(const std::string& what, bool inUse = false)
      : std::runtime_error(what), inUse_(inUse) {}
  // True when another program or a run holds the file.
  bool InUse() const { return inUse_; }
  // True when another file or a link took the file's name since it was
  // checked, so that it was not used.
  bool Changed() const { return changed_; }
  ReplaceError& AsChanged() {
    changed_ = true;
    return *this;
  }
  // Why, without naming the file itself, for a message that names it
  // already ("its lock file '...' is a symbolic link, ..."); "" when what()
  // alone says it.
  const std::string& Reason() const { return reason_; }
  ReplaceError& WithReason(std::string reason) {
    reason_ = std::move(reason);
    return *this;
  }

 private:
  bool inUse_;
  bool changed_ = false;
  std::string reason_;
};

}  // namespace kelvo::db
