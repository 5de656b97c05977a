// Database failures in the words a user reads (see Failure.h).
#include "platform/db/Failure.h"

#include "platform/db/ReplaceError.h"

#include <cctype>
#include <new>

namespace kelvo::db {

namespace {

// True when a text ends as a sentence does, with its mark, or ends a line.
bool EndsASentence(std::string_view text) {
  return !text.empty() && std::string_view(".!?\n").find(text.back()) != std::string_view::npos;
}

// Joins what failed and why: after a colon, or after a blank or a line end
// when what failed ends a sentence or a line. A cause of the file is made a
// sentence (a capital when it starts one, a stop at its end); another text
// is joined as it stands, with a stop when it lacks one (a system's or a
// replacement's reason is a clause: "'a.Xdb' cannot be written: the disk is
// full").
std::string Join(std::string_view what, std::string why, bool sentence) {
  if (why.empty()) return std::string(what);
  std::string text(what);
  const bool starts = what.empty() || what.back() == '.' || what.back() == '\n';
  if (!starts) {
    text += what.back() == ':' ? " " : ": ";
  } else if (!what.empty() && what.back() != '\n') {
    text += ' ';
  }
  if (!sentence) return text + why + (EndsASentence(why) ? "" : ".");
  if (starts) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return text + why + ".";
}

// Another exception's text that starts by naming a file `what` names
// already ("The file 'a.Xdb' is read-only.", "'a.Xdb' is a folder, not a
// file.") goes on with "it" in the file's place, so the file is named once.
std::string WithoutRepeatedFile(std::string_view what, std::string why) {
  for (const char* lead : {"The file '", "'"}) {
    const std::string_view start(lead);
    if (why.compare(0, start.size(), start) != 0) continue;
    const std::size_t close = why.find("' ", start.size());
    if (close == std::string::npos) continue;
    const std::string quoted = why.substr(start.size() - 1, close - start.size() + 2);
    if (what.find(quoted) == std::string_view::npos) continue;
    return "it " + why.substr(close + 2);
  }
  return why;
}

}  // namespace

std::string FailureText(std::string_view what, const std::exception& e) {
  const auto* error = dynamic_cast<const Error*>(&e);
  if (!error && dynamic_cast<const std::bad_alloc*>(&e)) return Join(what, OutOfMemoryText(), true);
  // A plain file's failure, of the file `what` names: why alone.
  const auto* fileError = dynamic_cast<const FileError*>(&e);
  if (fileError && what.find("'" + fileError->Path() + "'") != std::string_view::npos)
    return Join(what, fileError->Reason(), false);
  if (!error) {
    const std::string why = WithoutRepeatedFile(what, e.what());
    // A replacement refused for what stands in its way (a link, its work
    // file, its lock file) says that alone after the file `what` names:
    // "cannot be replaced" is no word for a file that is to be made.
    const auto* refused = dynamic_cast<const ReplaceError*>(&e);
    if (refused && !refused->Reason().empty() && why != e.what())
      return Join(what, refused->Reason(), false);
    return Join(what, why, false);
  }
  if (error->cause() == Cause::Other) return Join(what, UserMessage(e), false);
  const bool named = !error->file().empty() && what.find(error->file()) != std::string_view::npos;
  return Join(what, CauseText(*error, !named), true);
}

bool EndsTheWrites(const std::exception& e) {
  const auto* error = dynamic_cast<const Error*>(&e);
  return error ? error->OfTheFile() : dynamic_cast<const std::bad_alloc*>(&e) != nullptr;
}

}  // namespace kelvo::db
