// Import of DSSAT soil profile files ("*.SOL") into a soil database (.Sdb):
// each soil section becomes one Soil_Base row (a soil id already stored is
// overwritten) and its layer lines replace the soil's Soil_Layers rows. Each
// soil is written in one transaction, so a soil that is cut short or
// malformed is left out whole while the others are imported. Toolkit-free;
// the soil file window calls it and shows the message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace kelvo::sol {

// The progress of an import, as a caption for the window: an empty caption
// says the work is done, before the final message, and the window shows its
// own caption again.
using ProgressCallback = std::function<void(const std::string& caption)>;

struct SoilImportSummary {
  bool refused = false;                  // not a soil file or unreadable: nothing written
  int soilsImported = 0;                 // soils written
  std::vector<std::string> replacedIds;  // ids that were already in the database
  int layers = 0;                        // layer rows written
  int soilsSkipped = 0;                  // malformed or truncated soils left out
  int linesSkipped = 0;                  // malformed layer lines left out
  // The import failed and stopped: a write failed for a cause of the soil
  // file (a full disk; a file no longer at its name, because another file,
  // or another folder of its path, was put there since it was opened; a
  // file without the soil tables) or of the machine (memory that could not
  // be had), so nothing more was written to it. The soils written before
  // stay; `failedSoil` and the `soilsNotReached` after it were not
  // imported. Also set, with refused and nothing written, when the memory
  // to read the soil file could not be had; and, with no `failedSoil`, when
  // the name no longer held the file the soils went to when the import
  // ended (the message says so).
  bool failed = false;
  // The failure was the soil file's leaving its name: the soils written are
  // in the file that was opened, which stands at `writtenFileNowAt` (none:
  // in no folder, or where the program cannot tell).
  bool leftItsName = false;
  std::optional<std::string> writtenFileNowAt;
  std::string failedSoil;
  int soilsNotReached = 0;
  std::vector<std::string> warnings;
  std::string message;
};

inline constexpr const char* kNotASolFile =
    "The selected file does not appear to be in standard DSSAT 'SOL' format.  Cannot continue.";

// Reads the SOL file into the open soil database. The file is refused when
// its path does not contain ".sol" (any case) or its first line lacks
// "*SOILS". A soil that cannot be written for its own values is left out
// with a warning and the next one is written; a write that fails for a
// cause of the soil file (a full disk, a file no longer at its name) or for
// want of memory stops the import there, failed (summary.failed), with one message that says
// what was imported before. Never throws for bad input.
SoilImportSummary ImportSol(db::Connection& sdb, const std::string& solPath,
                            const ProgressCallback& progress = {});

// The soil window's side of an import: asks "File '...' will be imported to
// '...'.  Do you want to continue?" (Yes goes on), holds the hourglass and
// SuppressDataEvents, imports into toFile and shows the final message (the
// refusal with an exclamation icon). Returns the summary; refused and empty
// when the user did not say Yes.
SoilImportSummary Import_Sol(const std::string& fromFile, const std::string& toFile,
                             const ProgressCallback& progress = {});

// The Import button: an open dialog for "*.Sol" files starting in
// lastImpSoilDir (kept as the chosen file's folder, its first two characters
// in lastImpSoilDrv), then Import_Sol of an existing chosen file. Returns
// its summary; refused and empty when no file was chosen.
SoilImportSummary ChooseSolFile(const std::string& toFile, std::string& lastImpSoilDir,
                                std::string& lastImpSoilDrv,
                                const ProgressCallback& progress = {});

}  // namespace kelvo::sol
