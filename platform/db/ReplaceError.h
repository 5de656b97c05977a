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

 private:
  bool inUse_;
};

}  // namespace kelvo::db
