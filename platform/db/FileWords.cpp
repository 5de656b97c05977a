// The words of a file's failures that need no engine (see FileWords.h).
#include "platform/db/FileWords.h"

#include <cerrno>
#include <cstring>

namespace kelvo::db {

std::string InUseByAnotherProgram(std::string_view subject) {
  // No stop is added because callers go on after these words: InUseText appends the holder in
  // brackets first.
  return std::string(subject) + " is in use by another program";
}

std::string FileInUseByAnotherProgram(std::string_view path) {
  const std::string subject = path.empty() ? "The file" : "The file '" + std::string(path) + "'";
  return InUseByAnotherProgram(subject) + ".";
}

std::string OutOfMemoryText() { return "there is not enough memory"; }

// Each text is a fragment to follow a colon, as in "cannot be replaced: the disk is full", so a
// new one should start in lower case and carry no stop.
std::string SystemErrorText(int error) {
  switch (error) {
    case ENOMEM: return OutOfMemoryText();
    case ENOSPC:
    // A used-up quota (EDQUOT) reads the same as a disk without space.
    case EDQUOT: return "the disk is full";
    case EFBIG: return "the file has reached its size limit";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "access is denied";
    case EIO: return "a disk error (the disk could not be read or written)";
    case EISDIR: return "it is a folder";
    case ENOENT: return "there is no such file or folder";
    case ENAMETOOLONG: return "its name is too long";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EBUSY:
    case ETXTBSY: return InUseByAnotherProgram("it");
    // The text is copied into the returned string at once, so a later strerror call cannot change
    // it.
    default: return std::strerror(error);
  }
}

}  // namespace kelvo::db
