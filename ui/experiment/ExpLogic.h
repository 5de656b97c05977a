// The experiment editor's rules that need no window: the run mode and the
// model switches, the base checks of a validation, the tables a rotation
// component owns and their delete in one transaction, and the id text. The
// editor window and its tests use them.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "foundation/ExperimentTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo {

// The tables whose rows belong to a rotation component (ExpID, RcID), in the
// order a component delete visits them (list order).
constexpr bool IsComponentTable(ExpTableKind kind) { return kind == ExpTableKind::Component; }
inline constexpr auto kComponentTables = ExperimentTablesIn<IsComponentTable>();

// The twelve component tables the editor shows in grids, tab by tab (the
// order of its tabs; each is checked to be a component table).
inline constexpr std::array<const char*, 12> kManagementTables = {
    "Mgt_Planting",        "Mgt_Planting_Auto",  "Mgt_Irrigation_App", "Mgt_Irrigation_Auto",
    "Mgt_Fertilizer_App",  "Mgt_Fertilizer_Auto", "Mgt_Residue_App",   "Mgt_Residue_Auto",
    "Mgt_Tillage_App",     "Mgt_EnvMod_App",     "Mgt_Harvest_App",    "Mgt_Harvest_Auto"};
static_assert(std::all_of(kManagementTables.begin(), kManagementTables.end(),
                          [](const char* table) {
                            return IsExperimentTable(table, ExpTableKind::Component);
                          }),
              "every grid table is a component table of kExperimentTableList");

// Run modes (the option index): 0 plant growth, water, nitrogen and
// phosphorus; 1 without phosphorus; 2 water only; 3 plant growth only.
struct RunSwitches {
  const char* ISwPho;
  const char* ISwNit;
  const char* ISwWat;
};
RunSwitches SwitchesOfMode(int mode);
// The mode of stored switches: the first of ISwPho, ISwNit, ISwWat that is
// "Y" (letter case ignored; Null is not "Y") decides; none gives mode 3.
int RunModeOfSwitches(const db::Value& pho, const db::Value& nit, const db::Value& wat);
// Sets PhosphorusOn, NitrogenOn and WaterBalanceOn for the mode.
void ApplyModelSwitches(int mode);

// An id as it is written into texts and tags: all its digits, no exponent,
// no blanks (20011231235959).
std::string IdText(double id);

// The first run parameter that fails, in the order start year, start day of
// year, number of years, output frequency: the Text1 index of its box and its
// message. Each is judged as the whole number its field stores and the run
// uses: the number the text begins with ("abc" is 0), rounded halves to even,
// so "0.4" and "0.5" fail as 0 does, "1.4" passes as 1 and "366.4" as 366.
struct BaseCheckFailure {
  int box;              // Text1 element: 7, 8, 3 or 4
  std::string message;  // "Start year must be identified." ...
};
std::optional<BaseCheckFailure> CheckRunParameters(const std::string& syear,
                                                   const std::string& sdoy,
                                                   const std::string& nyrs,
                                                   const std::string& frop);

// Deletes the component row of Rotation_Components and its rows in every
// component table that the file has, all in one transaction. progress, when
// given, is told each table before its rows go. False with the error text
// when anything failed; nothing is deleted then.
bool DeleteComponentRows(db::Connection& conn, double expId, double rcId, std::string& error,
                         const std::function<void(const std::string&)>& progress = {});

}  // namespace kelvo
