// The checks that the full validation of an experiment makes on stored rows:
// the limits of numeric fields and the valid values of coded fields from the
// data dictionary, the management rows that a rotation component's timing
// codes call for (what the run will do with each, as the model works it
// out), and the soil and crop look-ups. Findings go to the run status window
// through ReportError and AddEventLine; nothing here stops a validation or a
// run. Toolkit-free: the experiment editor drives the checks component by
// component and shows their progress.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/DictionaryLimits.h"
#include "model/data/MgtFindings.h"
#include "model/data/MgtPlan.h"
#include "model/data/MgtRules.h"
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
  // must be less than <Max>." (LimitPhrase: a limit is inclusive).
  // A value equal to a limit, a Null value, a field
  // without a dictionary row and a Null limit pass; a limit that is not a
  // number is a warning naming the dictionary, and that limit is skipped.
  void CheckRecordLimits(const db::Recordset& rs, const std::string& table);

  // Limits of every row of rs, as CheckRecordLimits checks one, without
  // moving the recordset: the dictionary is read once for the table, and
  // each warning ends with where(row) (rows counted from 0) before its
  // full stop. before(row), when given, comes first for each row and
  // returns the fields (upper-cased) it named: their limits are not told
  // again. A limit that is not a number is told once for the table.
  void CheckTableLimits(const db::Recordset& rs, const std::string& table,
                        const std::function<std::string(long)>& where,
                        const std::function<std::set<std::string>(long)>& before = nullptr);

  // The dictionary's maximums of the amounts a run applies (none without a
  // dictionary), read once.
  const data::AmountMaximums& Maximums();

  // Valid values of the current row of rs: every fixed-length text field
  // (type 129) that has choices must hold one of them (letter case and
  // trailing blanks ignored; Null is none of them). Returns the names of the
  // fields that do not, in field order (none when every field passes).
  std::vector<std::string> CheckRecordChoices(const db::Recordset& rs);

 private:
  const DictionaryLimit& LimitsOf(const std::string& table, const std::string& field);
  // A field of a recordset that has dictionary limits: its index and type.
  struct FieldLimits {
    int index;
    int type;
    const DictionaryLimit* limits;
  };
  std::vector<FieldLimits> LimitedFields(const db::Recordset& rs, const std::string& table);
  // Whether the value lies below the field's Min (below) or above its Max;
  // bound gets the limit. A Null limit or one that is not a number: false.
  bool Outside(const FieldLimits& f, double value, bool below, double& bound) const;
  // where: the end of each warning before its full stop (nullptr: none);
  // named: the fields (upper-cased) whose limits are not checked.
  void CheckRowLimits(const db::Recordset& rs, long row, const std::string& table,
                      const std::vector<FieldLimits>& fields,
                      const std::function<std::string()>& where,
                      std::set<std::string>* badLimitsTold, const std::set<std::string>& named);
  const std::vector<std::string>& ChoicesOf(const std::string& field);

  std::unique_ptr<db::Connection> ddb_;
  std::unique_ptr<DictionaryLimits> limits_;  // on ddb_
  std::optional<data::AmountMaximums> maximums_;
  std::string ddbPath_;
  CheckCaption caption_;
  std::string lastField_;  // the field the last limit check examined
  std::map<std::string, std::vector<std::string>> choices_;  // by "FIELD"
};

// The timing field of a management page (MgtPage): "IPltI", ... or nullptr
// for EnvModPage, which has no timing code.
const char* TimingFieldOfPage(int page);

// What a timing code asks of a management page: the table whose rows get
// the limit check (nullptr: none), and whether a component without a
// row of it gets the warning `missing` followed by its title and "'.".
struct MgtRequirement {
  const char* table = nullptr;
  bool required = false;
  const char* missing = nullptr;
};
// code: the timing code in upper case ("" for EnvModPage).
MgtRequirement RequirementOf(int page, const std::string& code);

// Every row of a management table of a rotation component (rs not moved,
// code the page's upper-cased timing code, "" for environment
// modifications), each warning naming the table, the component and the row
// with its date. First what the run does with the row, as the model works
// it out with the run's own rules (data::ManagementFindings): "Value for
// 'ANFer' is negative (-60) in Mgt_Fertilizer_App, rotation component
// 'Maize', row 2 (2001, day 130); the run skips the row.", "Value for
// 'ResCode' (IB001) is not a code of Residue_Par in Mgt_Residue_App, ...;
// the run skips the row.", "...; the run applies it as stored."; each
// heard by data::NoteRowTold's listener with its fate. Then the dictionary's
// limits of the fields not already named: "Value for 'PPop' must be less
// than 2000 in Mgt_Planting, ..., row 1 (2001, day 120).".
void CheckManagementRows(const db::Recordset& rs, const std::string& table,
                         const std::string& code, const std::string& title,
                         data::ManagementFindings& findings, FieldRules& rules);

// The current row of a component's recordset, the number-th component of
// the rotation, titled `title`: first each timing code the run does not take
// and what the run does then (data::ManagementFindings::OfComponent), then
// each fixed-length text field not among its valid values and not already
// named: "Value for 'IHarI' (W) is not valid in Rotation_Components, rotation
// component 'Maize', row 2; the run ends with a fatal error when the
// component starts.". Nothing here stops the validation.
void CheckComponentRow(const db::Recordset& comp, long number, const std::string& title,
                       const data::ManagementFindings& findings, FieldRules& rules);

// The line the validation gives once when the seasons from some point on
// depend on the crop (plan not Complete) and rows lie in them: which rows
// those seasons reach only the run can tell.
std::string OnlyTheRunKnowsText(const data::RotationPlan& plan);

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
// planting row: by CropMod, the species and cultivar warnings (naming the
// component titled `title`) and, for the
// simple crop, the limits of its Simple_Crop row (and N_Fix row for a
// nitrogen-fixing species) in cdbFile and of its Crop_Par row in gdbFile.
// Missing files are warnings with the source "[ValidateExp]"; a species
// that a table lacks is a warning and that check is skipped. A planting row
// that plants nothing by design (a fallow's, empty) is not checked.
void CheckPlantingCrop(const db::Recordset& planting, const std::string& title,
                       const std::string& cdbFile, const std::string& gdbFile, FieldRules& rules);

// The parameter tables a run reads (RunParameterTables) that the system
// database gdbFile, open on gdb, lacks: each a warning that names the
// table, the file, what the run reads in it and what a run does without
// it. A file whose catalogue cannot be read is one warning.
void CheckSystemDatabase(db::Connection& gdb, const std::string& gdbFile);

// The system database whose Crop_Par the crop checks read: Kelvo.Gdb of the
// program folder, found without regard to letter case.
std::string SystemDatabaseFile();

}  // namespace kelvo
