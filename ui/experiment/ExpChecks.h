// The checks that the full validation of an experiment makes on stored rows:
// the limits of numeric fields and the valid values of coded fields from the
// data dictionary, the management rows that a rotation component's timing
// codes call for, and the soil and crop look-ups. Findings go to the run
// status window through ReportError and AddEventLine; nothing here stops a
// run. Toolkit-free: the experiment editor drives the checks component by
// component and shows their progress.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "ui/experiment/ExpLogic.h"

namespace kelvo {

// Tells the window which check runs ("Checking field limits, table = '...'...").
using CheckCaption = std::function<void(const std::string&)>;

// The data dictionary's limits (Data_Dictionary Min, Max) and valid values
// (Data_Field_Choices) as one validation reads them. A dictionary that cannot
// be opened gives one warning, and the limit and choice checks then pass
// every field.
class FieldRules {
 public:
  FieldRules(const std::string& ddbPath, CheckCaption caption);
  ~FieldRules();
  FieldRules(const FieldRules&) = delete;
  FieldRules& operator=(const FieldRules&) = delete;

  // Limits of the current row of rs under the dictionary rows of `table`:
  // every field of a small, long, single, tiny, big integer or numeric type
  // (2, 3, 4, 16, 20, 131) whose value lies below its Min gives the warning
  // "Value for '<field>' must be greater than <Min>.", above its Max "...
  // must be less than <Max>.". A value equal to a limit, a Null value, a field
  // without a dictionary row and a Null limit pass; a limit that is not a
  // number is a warning naming the dictionary, and that limit is skipped.
  void CheckRecordLimits(const db::Recordset& rs, const std::string& table);

  // Valid values of the current row of rs: every fixed-length text field
  // (type 129) that has choices must hold one of them (letter case and
  // trailing blanks ignored; Null is none of them). Returns the name of the
  // first field that does not; nullopt when every field passes.
  std::optional<std::string> CheckRecordChoices(const db::Recordset& rs);

 private:
  struct Limits {
    db::Value min, max;
    bool found = false;
  };
  const Limits& LimitsOf(const std::string& table, const std::string& field);
  const std::vector<std::string>& ChoicesOf(const std::string& field);

  std::unique_ptr<db::Connection> ddb_;
  std::string ddbPath_;
  CheckCaption caption_;
  std::string lastField_;  // the field the last limit check examined
  std::map<std::string, Limits> limits_;                     // by "TABLE|FIELD"
  std::map<std::string, std::vector<std::string>> choices_;  // by "FIELD"
};

// The timing field of a management page (MgtPage): "IPltI", ... or nullptr
// for EnvModPage, which has no timing code.
const char* TimingFieldOfPage(int page);

// What a timing code asks of a management page: the table whose first row
// gets the limit check (nullptr: none), and whether a component without a
// row of it gets the warning `missing` followed by its title and "'.".
struct MgtRequirement {
  const char* table = nullptr;
  bool required = false;
  const char* missing = nullptr;
};
// code: the timing code in upper case ("" for EnvModPage).
MgtRequirement RequirementOf(int page, const std::string& code);

// The soil checks: a second search for the file of the soil id, beside the
// experiment file xdbFile first (the fatal error "Soil file containing <id>
// not found." when it fails), then, when sdbFile exists, the limits of the soil's Soil_Base row and its first layer,
// the event lines of its layers and a warning for each layer with more total
// N than organic C (saying what becomes of the N the experiment expId's
// initial N by layer in xdbFile replaces). A soil without a base row or
// layers is a warning and its checks are skipped.
void CheckSoil(const std::string& soilId, const std::string& sdbFile, const std::string& xdbFile,
               double expId, FieldRules& rules);

// The crop checks of a component whose planting is dated (code R), on the
// planting row: by CropMod, the species and cultivar warnings and, for the
// simple crop, the limits of its Simple_Crop row (and N_Fix row for a
// nitrogen-fixing species) in cdbFile and of its Crop_Par row in gdbFile.
// Missing files are warnings with the source "[ValidateExp]"; a species
// that a table lacks is a warning and that check is skipped.
void CheckPlantingCrop(const db::Recordset& planting, const std::string& cdbFile,
                       const std::string& gdbFile, FieldRules& rules);

// The system database whose Crop_Par the crop checks read: Kelvo.Gdb of the
// program folder, found without regard to letter case.
std::string SystemDatabaseFile();

}  // namespace kelvo
