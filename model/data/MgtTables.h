// The management tables of a rotation component, one home for their names:
// page by page as the experiment editor shows them (planting, irrigation,
// fertilizers, residue, tillage, environment, harvest), each page's
// scheduled table and its automatic one. The run's scheduled kinds, the
// experiment validation and the editor's pages all read this list.
#pragma once

#include <string_view>

namespace kelvo::data {

struct MgtTablePage {
  char Kind;              // the scheduled kind: 'P', 'I', 'F', 'R', 'T', 'E', 'H'
  const char* Scheduled;  // the table of the page's scheduled rows
  const char* Automatic;  // the table of its automatic rows; nullptr: none
  bool RunReadsAutomatic; // the run applies the automatic table's rows
};

inline constexpr MgtTablePage kMgtTablePages[] = {
    {'P', "Mgt_Planting", "Mgt_Planting_Auto", true},
    {'I', "Mgt_Irrigation_App", "Mgt_Irrigation_Auto", true},
    {'F', "Mgt_Fertilizer_App", "Mgt_Fertilizer_Auto", false},
    {'R', "Mgt_Residue_App", "Mgt_Residue_Auto", false},
    {'T', "Mgt_Tillage_App", nullptr, false},
    {'E', "Mgt_EnvMod_App", nullptr, false},
    {'H', "Mgt_Harvest_App", "Mgt_Harvest_Auto", true},
};

// The automatic tables by their pages.
inline constexpr const char* kPlantingAutoTable = kMgtTablePages[0].Automatic;
inline constexpr const char* kIrrigationAutoTable = kMgtTablePages[1].Automatic;
inline constexpr const char* kFertilizerAutoTable = kMgtTablePages[2].Automatic;
inline constexpr const char* kResidueAutoTable = kMgtTablePages[3].Automatic;
inline constexpr const char* kHarvestAutoTable = kMgtTablePages[6].Automatic;

// Whether the table is an automatic table whose rows the run applies
// (automatic planting, irrigation and harvest).
constexpr bool IsAutomaticTable(std::string_view table) {
  for (const MgtTablePage& page : kMgtTablePages)
    if (page.RunReadsAutomatic && page.Automatic && table == page.Automatic) return true;
  return false;
}

}  // namespace kelvo::data
