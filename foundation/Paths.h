// Paths and files: joining and splitting paths, testing files and folders,
// the program folder, and the Save As dialog that returns a folder and a name.
// Stored paths may use "\" or "/"; paths made here use "/".
#pragma once

#include <string>

namespace kelvo {

// The folder of the running program, without a trailing separator (the
// folder of the executable unless a test or the start-up set another).
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Folder and name with exactly one separator at the seam; both are trimmed of
// blanks. An empty folder gives the trimmed name.
std::string JoinPath(const std::string& folder, const std::string& name);

// Splits at the last "\" or "/": folder up to and including it, name after
// it, each without trailing blanks; exists = FileExists of the two joined. A
// path without a separator leaves the three outputs unchanged.
void SplitPath(const std::string& path, std::string& folder, std::string& name, bool& exists);

// True for a file that exists and is not empty; any failure gives false.
bool FileExists(const std::string& path);

// True for an existing folder (letter case counts); any failure gives false.
bool DirExists(const std::string& path);

// The path of the file in the folder whose name equals the name without
// regard to letter case (the exact name first); the joined path when none.
std::string PathNoCase(const std::string& folder, const std::string& name);

// Who asks before a file the user picks in a Save As dialog is replaced: the
// dialog, or its caller, which first refuses the targets it never writes
// (so that no question comes before a refusal).
enum class OverwritePrompt { InDialog, ByCaller };

// The Save As dialog: title (used when not blank), filter ("Text|*.Txt|..."),
// default extension; asks before overwriting unless the caller asks. On a
// choice: folder and name of the chosen path (SplitPath) and ok true, and in
// *type (when given) the 1-based index of the type chosen in the filter's
// list; a cancel leaves ok false. The dialog starts in initialDir when one
// is given.
void ShowSaveDialog(const std::string& title, const std::string& filter, std::string& folder,
                    std::string& name, const std::string& defaultExt, bool& ok,
                    const std::string& initialDir = "",
                    OverwritePrompt prompt = OverwritePrompt::InDialog, int* type = nullptr);

// The extension of the type at the 1-based index of a filter's list
// ("Weather File (*.Wdb)|*.wdb|..." and 4 give "Wdb": the first letter upper
// case, the rest lower); `fallback` where that type names no one extension
// (all files, several kinds) or the index is outside the list.
std::string ExtensionOfType(const std::string& filter, int index, const std::string& fallback);

// Asks before a file that stands at the target is replaced: "The file '...'
// already exists.  Do you want to replace it?" (Yes and No, No the default,
// so that Enter keeps the file). True when nothing stands there or the user
// answers Yes. Asked only once every refusal of the target has been said.
bool ConfirmReplacing(const std::string& target);

}  // namespace kelvo
