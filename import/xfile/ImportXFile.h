// Import of DSSAT experiment files ("*.??X") and sequence files ("*.SQX")
// into an experiment database (.Xdb): each treatment number becomes an
// experiment, each treatment line a rotation component, and every section of
// the file rows of the management, initial-condition and run-setting tables.
// The reader is toolkit-free; the experiment list window calls
// ImportExperimentFile from its Import button and shows the progress captions
// and the final message.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace kelvo::xfile {

// Called with a caption for each step ("Processing treatments...",
// "Adding rotation component 'Cotton11'...").
using ProgressCallback = std::function<void(const std::string& caption)>;

// Makes a new time-stamp id (yyyymmddhhmmss); false when none can be made.
using IdSource = std::function<bool(double& id)>;

struct ImportOptions {
  ProgressCallback progress;  // may be empty
  IdSource newId;             // empty: TimestampIds on the target database
};

// What one import did; `message` is the final message for the window.
struct ImportSummary {
  bool refused = false;    // not an experiment file, or the import failed: nothing written
  // The failure was the experiment file's (a full disk; a file no longer at
  // its name, because another file, or another folder of its path, was put
  // there since it was opened) or the machine's (memory that could not be
  // had), so nothing more is written to it. Set with refused. Also set when
  // the rows were committed but the name no longer held the file they went
  // to when the import ended: the message says so.
  bool failed = false;
  bool committed = false;  // the rows were written
  std::string fileTitle;   // text after "*EXP.DETAILS:"
  int experiments = 0;     // experiments made
  int components = 0;      // rotation components made
  std::map<std::string, int> rowsAdded;    // new rows per table
  std::map<std::string, int> rowsUpdated;  // rows overwritten per table
  int linesSkipped = 0;                    // malformed data lines left out
  int fieldWarnings = 0;                   // values a field refused (the rest of the row written)
  std::vector<std::string> warnings;       // one text per skipped line or refused value
  std::vector<std::string> sectionsNotImported;  // "*" lines of sections not read
  std::string message;  // "Import completed." with what was written and skipped, or the refusal
};

// Messages of the import.
inline constexpr const char* kNotAnExperimentFile =
    "The selected file does not appear to be in standard DSSAT experiment file format.  "
    "Cannot continue.";
inline constexpr const char* kImportCompleted = "Import completed.";

// Ids from the clock: the first is the current local time, each next one a
// second later than the last (without waiting), and an id already used as an
// ExpID or RcID in the database is passed over.
class TimestampIds {
 public:
  explicit TimestampIds(db::Connection& xdb) : xdb_(xdb) {}
  bool operator()(double& id);

 private:
  db::Connection& xdb_;
  long long last_ = 0;  // seconds since the epoch of the last id, 0 before the first
};

// Reads the DSSAT file and writes its experiments into the open experiment
// database in one transaction: a file that is not an experiment file, one
// that cannot be read, or a database failure leaves the database unchanged
// (summary.refused, with the reason in summary.message). Malformed data lines
// are skipped and counted; a value a field refuses is left out of its row and
// counted. Never throws for bad input.
ImportSummary ImportXFile(db::Connection& xdb, const std::string& xFilePath,
                          const ImportOptions& options = {});

// The experiment list window as the import sees it.
class ExperimentListTarget {
 public:
  virtual ~ExperimentListTarget() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;  // progress; may pump events
  virtual void lblXdbFile_Change() = 0;                     // reloads the experiment list
};

// The Import button's procedure: asks "File '...' will be imported to '...'.
// Do you want to continue?" (Yes goes on), shows the hourglass, holds
// SuppressDataEvents, shows the progress in the window's caption, imports
// into xdbPath, gives the caption back, reloads the list after a committed
// import and shows the final message. result is set false when the file is
// refused. Returns the summary (empty when the user said No).
ImportSummary ImportExperimentFile(ExperimentListTarget& listWindow, const std::string& xFilePath,
                                   const std::string& xdbPath, bool& result);

// The Import button of the experiment list window: an open dialog for
// "*.??X" files starting in lastImpXDir; the chosen file's folder is kept in
// lastImpXDir and its first two characters in lastImpXDrv. A cancelled dialog
// or a name that is not an existing file ends it; otherwise the file is
// imported into xdbPath by ImportExperimentFile.
void SelectAndImportXFile(ExperimentListTarget& listWindow, const std::string& xdbPath,
                          std::string& lastImpXDir, std::string& lastImpXDrv);

}  // namespace kelvo::xfile
