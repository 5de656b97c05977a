// The program's own files: one list of what the build puts into the program
// folder (its databases, the templates among them, the help documents and
// the programs) and of what the program writes there itself (its settings,
// its recent-file list, the name of the text editor, its reports). The
// writers of those files take their names from here, and every command that
// opens or writes a file the user names asks OwnFileAt before anything else,
// so that it never takes one of them for a user's file, whatever name
// reaches it.
#pragma once

#include <string>
#include <vector>

namespace kelvo {

// The files the program writes into its folder.
inline constexpr char kSetupFileName[] = "kelvo.ini";      // the setup window's settings
inline constexpr char kRecentListName[] = "KELVO.LST";     // the recent-file list
inline constexpr char kRecentScratchName[] = "KELVO.TMP";  // the list's next version
inline constexpr char kEditorFileName[] = "notepad.ini";   // the text editor that shows reports
inline constexpr char kReportFileName[] = "Report.Txt";    // the experiment, soil and crop reports
inline constexpr char kStatsFileName[] = "stats.txt";      // the statistics window's text

// The program folder's databases that the program reads and edits there
// (the build puts them there among its other files; ProgramFiles.cpp checks
// that its list holds these names).
inline constexpr char kSystemDbName[] = "Kelvo.Gdb";      // the system database
inline constexpr char kDictionaryDbName[] = "Kelvo.Ddb";  // the data dictionary
inline constexpr char kUserDbName[] = "Kelvo.Udb";        // the user's charts

// The path of the program's own file `name` in the program folder, found
// without regard to letter case (PathNoCase).
std::string ProgramFilePath(const std::string& name);

// The names of all the program's own files, in lower case: those above and
// those the build puts into the program folder.
const std::vector<std::string>& ProgramFileNames();

// The program's own file that a path reaches.
struct OwnFile {
  std::string path;          // the file in the program folder; "" when the path reaches none
  bool isTemplate = false;   // one of the templates new files are copied from
  bool isCropLibrary = false;  // the crop library, a crop file the user edits in place
  bool throughLink = false;  // reached by another name: a symbolic link, a linked folder or a
                             // second (hard) link of the file
  explicit operator bool() const { return !path.empty(); }
};

// The program's own file that `path` reaches, told by the file itself: the
// name in the program folder (letter case ignored, also when nothing stands
// there yet, since the program writes it there) that the path leads to
// through any link of its own or of its folders, or, for a file with more
// than one name, the program's file with the same device and inode. A few
// calls on the file system, so it is asked once per command.
OwnFile OwnFileAt(const std::string& path);

// The start of a refusal of `path`: "The file '...' is one of Kelvo's own
// files" (the file as it stands in the program folder), or, reached through
// a link, "The file '<path>' is a link to Kelvo's own file '...'" (where it
// leads). The caller adds what is refused (" and cannot be opened.").
std::string OwnFileWords(const std::string& path, const OwnFile& own);

// Why `path` is not opened as a data file: it reaches one of the program's
// own files other than the crop library (which the crop editor changes in
// place). "Template files cannot be opened." for a template named as it is,
// else OwnFileWords and " and cannot be opened."; "" when it may be opened.
std::string OwnFileOpenRefusal(const std::string& path);

// Why a run does not write its results into `path`: it reaches one of the
// program's own files, any of them (a run never writes into one):
// OwnFileWords and " and cannot be written."; "" otherwise.
std::string OwnFileWriteRefusal(const std::string& path);

// Refuses to open `path` when OwnFileOpenRefusal gives a reason, and shows
// it (exclamation icon). True when refused. For the windows that open a
// data file by a path stored or shown elsewhere (an experiment's soil or
// weather file, the measured data of a list's experiment file).
bool RefusedAsOwnFileToOpen(const std::string& path);

// Refuses to change `path` when it reaches one of the program's own files
// other than the crop library: OwnFileWords and " and cannot be changed."
// (exclamation icon). True when refused. For the commands that write into an
// open file (an import, a copy of an experiment).
bool RefusedAsOwnFileToChange(const std::string& path);

// Refuses a target that reaches one of the program's own files (OwnFileAt),
// with its message: "Template files cannot be created or overwritten.
// Please specify another file name." for a template named as it is, else
// OwnFileWords and " and cannot be overwritten.  Please specify another file
// name." (a link says where it leads). True when refused. For the commands
// that make or replace a file the user names (a new file, a copy).
bool RefusedAsProgramFile(const std::string& target);

// Whether the file the user chose in a Save As dialog (one that leaves the
// question to its caller, OverwritePrompt::ByCaller) may be written, for the
// commands that write a text of the program's into it (an export, a saved
// report or log): one of the program's own files is refused
// (RefusedAsProgramFile), then a file that stands there is replaced only on
// the user's Yes (ConfirmReplacing).
bool MayWriteChosenFile(const std::string& target);

}  // namespace kelvo
