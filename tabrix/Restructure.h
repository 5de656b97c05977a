// The conversion behind Tabrix's Go button: a database file is brought to
// the table and column structure of a template database while its rows are
// kept. The converted file is built beside the user's file from the
// template's tables, receives every row column by column (matched by name,
// letter case ignored), is verified, and only then renamed over the user's
// file; until that rename the user's file is never written. No window is
// used here: questions and progress go through the callbacks, so the whole
// conversion runs in tests and in a child process that a test kills.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo::tabrix {

// A failure that leaves the user's file as it was; `number` is the error
// number the window shows before the description.
class ConversionError : public std::runtime_error {
 public:
  ConversionError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Error numbers of the failures (as the window shows them).
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrFileInUse = 70;
inline constexpr int kErrFileAccess = 75;
inline constexpr int kErrBadInput = 5;
inline constexpr int kErrRowRefused = 3022;
inline constexpr int kErrOther = 440;

// The steps of a conversion, in order; a test can fail any of them.
enum class Step {
  Check,       // both files read and compared
  Backup,      // the copy of the old file under the chosen name
  Plan,        // the two passes and their questions
  Create,      // the new file's tables made from the template
  CopyRows,    // every row copied
  Verify,      // the new file checked against the template and the old rows
  Replace,     // the new file renamed over the old one
};

struct Callbacks {
  // "Delete Table?": true deletes the old file's table that the template
  // lacks; false keeps it with its rows.
  std::function<bool(const std::string& table)> deleteTable;
  // "Delete Field?": true deletes the column that the template's table lacks.
  std::function<bool(const std::string& table, const std::string& column)> deleteField;
  // The progress bar's value (0..100).
  std::function<void(float percent)> progress;
  // Called as each step begins; a test throws here to fail that step.
  std::function<void(Step)> onStep;
};

struct ConversionOptions {
  std::string oldPath;       // the file to convert; it keeps its path
  std::string templatePath;  // the file whose structure it receives
  std::string backupPath;    // empty: no copy; else the unconverted file is copied here first
};

struct ConversionSummary {
  long tablesCreated = 0;   // template tables the old file lacked
  long columnsAdded = 0;    // template columns the old tables lacked
  long tablesDeleted = 0;   // old tables the user agreed to delete
  long columnsDeleted = 0;  // old columns the user agreed to delete
  long rowsCopied = 0;
  // The old file's views and triggers that no longer run on the converted
  // tables (they name a table or field it lacks), each with the reason:
  // "view 'name': no such column: x". Every other one is kept.
  std::vector<std::string> notKept;
};

// The progress step: 85 / (2 x the template's tables), to the nearest
// integer with halves to even (34 tables: 1; 17 tables: 2; 85 or more: 0).
int ProgressStep(int templateTables);

// Converts the file; the old file's views and triggers are made again in the
// converted one where they still run on its tables (see
// ConversionSummary::notKept). Throws ConversionError, with the user's file unchanged,
// when a file is missing, is not a database, is the template itself or is in
// use, when a value of a row cannot be stored in the template's column (each
// refused row is named, none is dropped), or when any step fails.
ConversionSummary RestructureFile(const ConversionOptions& options, const Callbacks& callbacks);

// The path of the new file built beside `oldPath` (removed after a failure).
std::string WorkPathOf(const std::string& oldPath);

}  // namespace kelvo::tabrix
