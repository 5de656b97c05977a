// Import of DSSAT daily weather files ("*.WTH") and hourly rain files
// ("*.RAI") into a weather database (.Wdb), all rows under the station id the
// user gives. The columns of a weather file are found from its "@" header
// lines (DATE, SRAD, TMAX, ...), so files with other column sets or
// four-digit years read right. Each file is written in one transaction:
// a refused or failed file leaves the database unchanged. Toolkit-free; the
// weather editor window calls it and shows the messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace kelvo::wth {

// The progress of an import, as a caption for the window: an empty caption
// says the work is done, before the final message, and the window shows its
// own caption again.
using ProgressCallback = std::function<void(const std::string& caption)>;

// What one file's import did; `message` is the text for the window.
struct WeatherImportSummary {
  bool refused = false;  // not a file of its kind, a bad station id, or a failure: nothing written
  // The failure was the weather file's (a full disk; a file no longer at its
  // name, because another file, or another folder of its path, was put
  // there since it was opened; a file without the weather tables) or the
  // machine's (memory that could not be had), so nothing more is written to
  // it. Set with refused. Also set when the rows were committed but the
  // name no longer held the file they went to when the import ended: the
  // message says so, and they are not told as imported.
  bool failed = false;
  bool committed = false;             // the rows were written
  std::string stationName;            // WTH: text after ":" of the first line
  bool stationWritten = false;        // WTH: the station row was written from a station line
  int rowsAdded = 0;                  // new daily (or hourly) rows
  int rowsUpdated = 0;                // daily (or hourly) rows that held the day already
  int linesSkipped = 0;               // malformed data lines left out
  int flagsIgnored = 0;               // WTH: flag letters beside daily values, read past
  // WTH: the file's record of skipped lines (Skipped_Lines) refused a row
  // for a reason of its own (a trigger that aborts): the days were imported
  // without it.
  bool skipRecordLeftOut = false;
  std::vector<std::string> warnings;  // one text per skipped line
  std::string message;
};

inline constexpr const char* kNotAWthFile =
    "The selected file does not appear to be in standard DSSAT 'WTH' format.  Cannot continue.";
inline constexpr const char* kNotARaiFile =
    "The selected file does not appear to be in standard 'RAI' format.Cannot continue.";
inline constexpr const char* kStationIdTooLong = "Station ID must be 4 characters or less.";
inline constexpr const char* kFileImportCompleted = "File import completed.";

// The station id as it is stored: without surrounding blanks. Empty when the
// id is blank or longer than 4 characters (the caller asks again).
std::string CheckedStationId(const std::string& typed);

// The station id a weather file's name gives, as the DSSAT experiment files
// name their stations: the first four characters of the name without its
// folder and extension, in capitals ("ufga8201.wth" gives "UFGA"). The
// headless imports (benchmarks, fuzz run, tests) take it; the window's
// import offers it as the answer to its question for the id, when every file
// chosen gives the same.
std::string StationIdOfFileName(const std::string& wthPath);

// Reads a WTH file into the open weather database under the station id:
// the station row (name and coordinates; its twelve storm-intensity rows are
// made with -0.1 only when missing, so values a user set stay), and one
// Weather row per day (a day already stored is updated). Blank values are
// stored as missing (Null); -99 is stored as read. A flag letter right after
// a daily value ("41.0a") is ignored and counted. A daily line whose columns
// fail is read again with tabs taken as blanks and flag letters before values
// ("7.4r340.0", "15.1r-99.0") ignored and counted: at the heading's columns,
// else by its words, two values run together at a minus sign ("-0.20-10.40")
// taken as two: in the heading's order when there is one word per name, else
// each under the name whose column it ends in or up to two characters right
// of (when none begins left of that column), else in order into the first
// names (the names left over are missing). In a line with tabs, an empty
// field between two tabs is its column's missing value, never a shift of the
// values after it; such a line is read only when it then holds one field per
// name, the empty fields at its end counted up to the heading's last name
// (there an empty field is a missing value; tabs and blanks at a line's end
// are otherwise no field). Headings are read with tabs as blanks; under a
// heading with a tab before its last name, whose columns a tab has moved,
// the lines are read by their values in order, never at the columns.
// A station line whose columns fail is read again the same way, tabs taken as
// blanks. Other malformed data lines are skipped and counted, each quoted as
// the file has it; where daily lines were skipped, a Skipped_Lines row of the
// station keeps the days read before and after them (not in a file made
// before that table existed; a row the table refuses, by a constraint or a
// trigger of its own, is left out while the days are imported). Tabs and blanks around the station name are no
// part of it. Never throws for bad input.
WeatherImportSummary ImportWth(db::Connection& wdb, const std::string& wthPath,
                               const std::string& stationId, const ProgressCallback& progress = {});

// Reads a RAI hourly rain file: one HourlyRain row per day and hour.
WeatherImportSummary ImportRai(db::Connection& wdb, const std::string& raiPath,
                               const std::string& stationId, const ProgressCallback& progress = {});

// The hourly rain file beside a weather file: same folder and name, the
// extension "RAI" in any letter case, not empty. Empty when there is none.
std::string CompanionRaiPath(const std::string& wthPath);

// The weather window's Import button after its file picker: checks the
// chosen paths (all "*.wth"), asks to go on, asks for the station id (at most
// 4 characters; the box offers the id the files' names give when they give
// one, StationIdOfFileName), confirms a shared id for several files and the update of a
// station that exists, then imports each file into wdbPath with its hourly
// rain file (CompanionRaiPath) and shows one final message with what each
// file gave. A write that fails for a cause of the weather file (a full
// disk, a file no longer at its name) stops the import there: the final
// message says the import failed, what the files before wrote, and which
// files were not imported. Messages go through kelvo::ui. Returns the
// summaries in order (WTH, then its RAI when there is one), up to the one
// that failed; empty when the user stopped.
std::vector<WeatherImportSummary> ImportWeatherFiles(const std::vector<std::string>& files,
                                                     const std::string& wdbPath,
                                                     const ProgressCallback& progress = {});

}  // namespace kelvo::wth
