// Import of DSSAT time-series files of measured data ("*.??T": per treatment
// and date one value per measured variable) into the measured data of an
// experiment database (.Xdb). A treatment's rows go to the experiment that
// the experiment import made from that treatment of the experiment file of
// the same name (titled "<code> ... - <treatment>", the code being the file
// name's eight letters and the first two of its extension, e.g. UFGA8201MZ).
// Codes that have a results field are stored under that field's name, so the
// results browser charts them beside the simulated series; other codes keep
// their DSSAT name. Toolkit-free: the measured-data window calls it and shows
// the message.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace kelvo::tfile {

// The name a DSSAT measured code is stored under and the factor that turns
// the file's unit into that field's unit: LAID is stored as LAI, RDPD (root
// depth, m) as RootDep (cm, factor 100), SW1D .. SW9D and SW0D (soil water
// of layers 1 .. 10) as the results window's layer names "SW( 1)" ..
// "SW( 10)", TS1D .. as "ST( 1)" ..; a code that is already a results field
// name (CWAD, GWAD, LWAD, ...) stays as it is, and so does every other code.
struct StoredVariable {
  std::string name;     // FieldName of the Measured_Data rows
  double factor = 1.0;  // stored value = file value x factor
  bool resultsField = false;  // the name is a results field (or a layer of one)
};
StoredVariable StoredVariableOf(const std::string& code);

// The experiment code of a time-series file from its name: the name's first
// eight characters and the first two of its extension, upper-cased
// ("UFGA8201.MZT" gives "UFGA8201MZ"); empty when the name has no extension.
std::string ExperimentCodeOf(const std::string& path);

// What one import did; `message` is the text for the window.
struct TFileImportSummary {
  bool refused = false;    // not a time-series file, unreadable, or a database failure: nothing written
  bool committed = false;  // values were written
  std::string fileCode;    // ExperimentCodeOf the file
  std::map<int, int> experimentsOfTreatment;     // treatment -> experiments its values went to
  std::vector<int> treatmentsWithoutExperiment;  // treatments of the file that match no experiment
  std::map<std::string, int> valuesOfVariable;   // stored name -> values written
  int valuesAdded = 0;      // new Measured_Data rows
  int valuesUpdated = 0;    // rows of the same experiment, variable and date given the file's value
  int missingValues = 0;    // -99, "." or blank: not stored
  int valuesNotNumbers = 0; // text where a number belongs: not stored
  int linesSkipped = 0;     // data lines without a treatment number or a date
  int blocksSkipped = 0;    // "@" column lines without a TRNO or DATE column
  std::vector<std::string> warnings;  // one text per skipped line, value or block
  std::string message;
};

inline constexpr const char* kNotATFile =
    "The selected file does not appear to be a DSSAT time-series (T) file.  Cannot continue.";

// Reads the file and writes its values into the open experiment database in
// one transaction: a file that cannot be read or is not a time-series file,
// or a database failure, leaves the database unchanged (summary.refused, with
// the reason in summary.message). A value already stored for the same
// experiment, variable and date is replaced. Never throws for bad input.
TFileImportSummary ImportTFile(db::Connection& xdb, const std::string& tFilePath);

}  // namespace kelvo::tfile
