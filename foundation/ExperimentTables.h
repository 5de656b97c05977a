// The tables of an experiment file that hold an experiment's rows, written
// once. The upgrade of an experiment file, the copy and the delete of an
// experiment and the experiment editor's delete of a rotation component take
// their tables from this list; a table added to the experiment template is
// added here, in one line with its kind, and each of them follows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvo {

// What a table's rows are to the experiment. Every table is keyed by ExpID.
enum class ExpTableKind {
  Experiment,         // Experiments: the experiment's own row
  Notes,              // Experiments_Notes: the experiment's notes
  Rotation,           // Rotation_Components: its rotation components (ExpID, RcID)
  Component,          // management rows of one rotation component (ExpID, RcID)
  InitialConditions,  // the initial conditions of the experiment (no RcID)
  Measured,           // the measured data and their notes
};

struct ExperimentTable {
  const char* name;   // table name as the template spells it
  ExpTableKind kind;  // what its rows are to the experiment
};

// Every table, in the order an upgrade carries them into the new file.
inline constexpr auto kExperimentTableList = std::to_array<ExperimentTable>({
    {"Experiments", ExpTableKind::Experiment},
    {"Experiments_Notes", ExpTableKind::Notes},
    {"Rotation_Components", ExpTableKind::Rotation},
    {"Mgt_Chemical_App", ExpTableKind::Component},
    {"Mgt_EnvMod_App", ExpTableKind::Component},
    {"Mgt_Fertilizer_App", ExpTableKind::Component},
    {"Mgt_Fertilizer_Auto", ExpTableKind::Component},
    {"Mgt_Harvest_App", ExpTableKind::Component},
    {"Mgt_Harvest_Auto", ExpTableKind::Component},
    {"Mgt_InitialCond", ExpTableKind::InitialConditions},
    {"Mgt_InitialCond_Lay", ExpTableKind::InitialConditions},
    {"Mgt_Irrigation_App", ExpTableKind::Component},
    {"Mgt_Irrigation_Auto", ExpTableKind::Component},
    {"Mgt_Planting", ExpTableKind::Component},
    {"Mgt_Planting_Auto", ExpTableKind::Component},
    {"Mgt_Residue_App", ExpTableKind::Component},
    {"Mgt_Residue_Auto", ExpTableKind::Component},
    {"Mgt_SoilAnalysis", ExpTableKind::Component},
    {"Mgt_SoilAnalysis_Lay", ExpTableKind::Component},
    {"Mgt_Tillage_App", ExpTableKind::Component},
    {"Measured_Data", ExpTableKind::Measured},
    {"Measured_Data_Notes", ExpTableKind::Measured},
});

// The management tables: the rows of the rotation components and the
// initial conditions (the tables whose names begin with "Mgt_").
constexpr bool IsManagementTable(ExpTableKind kind) {
  return kind == ExpTableKind::Component || kind == ExpTableKind::InitialConditions;
}

// True when the list holds the table (spelled as the template does) with
// that kind.
constexpr bool IsExperimentTable(std::string_view name, ExpTableKind kind) {
  for (const ExperimentTable& t : kExperimentTableList)
    if (name == t.name && t.kind == kind) return true;
  return false;
}

namespace exptables {

constexpr std::size_t CountOf(bool (*pass)(ExpTableKind)) {
  std::size_t n = 0;
  for (const ExperimentTable& t : kExperimentTableList) n += pass(t.kind) ? 1 : 0;
  return n;
}

template <std::size_t N>
constexpr void Append(bool (*pass)(ExpTableKind), std::array<const char*, N>& out,
                      std::size_t& next) {
  for (const ExperimentTable& t : kExperimentTableList)
    if (pass(t.kind)) out[next++] = t.name;
}

}  // namespace exptables

// The names of the tables that each pass accepts: the first pass's tables in
// list order, then the second's, and so on. The passes must not overlap.
template <bool (*... Pass)(ExpTableKind)>
constexpr auto ExperimentTablesIn() {
  constexpr std::size_t n = (exptables::CountOf(Pass) + ...);
  std::array<const char*, n> out{};
  std::size_t next = 0;
  (exptables::Append(Pass, out, next), ...);
  return out;
}

}  // namespace kelvo
