// The experiment editor's rules that need no window: its pages and
// management pages, the base page's boxes, each with its field and label,
// and the box of each run parameter (the
// checks themselves and the run mode's switches are the run's,
// model/crop/RunParameters.h), the tables a rotation component owns
// and their delete in one transaction. The editor window and its tests use
// them.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "foundation/ExperimentTables.h"
#include "model/crop/RunParameters.h"
#include "model/data/MgtTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo {

// The tables whose rows belong to a rotation component (ExpID, RcID), in the
// order a component delete visits them (list order).
constexpr bool IsComponentTable(ExpTableKind kind) { return kind == ExpTableKind::Component; }
inline constexpr auto kComponentTables = ExperimentTablesIn<IsComponentTable>();

// The twelve component tables the editor shows in grids, tab by tab (the
// order of its tabs; each is checked to be a component table).
inline constexpr std::array<const char*, 12> kManagementTables = [] {
  std::array<const char*, 12> tables{};
  std::size_t n = 0;
  for (const data::MgtTablePage& page : data::kMgtTablePages) {
    tables.at(n++) = page.Scheduled;
    if (page.Automatic) tables.at(n++) = page.Automatic;
  }
  return tables;
}();
static_assert(std::all_of(kManagementTables.begin(), kManagementTables.end(),
                          [](const char* table) {
                            return IsExperimentTable(table, ExpTableKind::Component);
                          }),
              "every grid table is a component table of kExperimentTableList");

// Whether every entry of a table stands at the index its enumerator names,
// as the tables below, read by index, must.
template <typename Entry, std::size_t N, typename Enum>
constexpr bool InEnumOrder(const std::array<Entry, N>& table, Enum Entry::*value) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(table[i].*value) != i) return false;
  return true;
}

// The editor's pages (its SSTab1 tabs, in this order), each with its caption
// and help topic: the one numbering the editor's layout, help, report and
// checks go by.
enum ExpPage { BasePage, InitialConditionsPage, RotationPage, NotesPage, ExpPageCount };

struct ExpPageText {
  ExpPage page;
  const char* caption;
  const char* helpTopic;  // "" when the page has none
};
inline constexpr std::array<ExpPageText, ExpPageCount> kExpPages = {{
    {BasePage, "Base Information", "Experiment Form: Base Information"},
    {InitialConditionsPage, "Initial Conditions", "Experiment Form: Initial Conditions"},
    {RotationPage, "Rotation Components", "Experiment Form: Rotation Components"},
    {NotesPage, "Experiment Notes", ""},
}};
static_assert(InEnumOrder(kExpPages, &ExpPageText::page),
              "kExpPages lists the pages in their order");

// The management pages of the rotation page (its SSTab2 tabs, in this
// order, which is also the order the checks visit them).
enum MgtPage {
  PlantingPage,
  IrrigationPage,
  FertilizerPage,
  ResiduePage,
  TillagePage,
  EnvModPage,  // environment modifications: no timing code
  HarvestPage,
  MgtPageCount
};

// The base page's text boxes (the editor's Text1, in this order; the boxes'
// object names are "Text1_" and the number): the one numbering the editor's
// layout, help, id hints, save and checks go by.
enum BaseBox {
  TitleBox,
  PersonBox,
  LocationBox,
  YearsBox,      // number of years
  OutputBox,     // output frequency [d]
  SoilBox,       // soil id
  StationBox,    // weather station id
  StartYearBox,
  StartDayBox,   // start day of year
  BaseBoxCount
};

// The Experiments field each base box edits, and the label beside it.
struct BaseBoxText {
  BaseBox box;
  const char* field;
  const char* label;
};
inline constexpr std::array<BaseBoxText, BaseBoxCount> kBaseBoxes = {{
    {TitleBox, "Title", "Title:"},
    {PersonBox, "Person", "Person:"},
    {LocationBox, "Location", "Location:"},
    {YearsBox, "NYrs", "Number of years:"},
    {OutputBox, "Frop", "Output frequency:"},
    {SoilBox, "SoilID", "Soil ID:"},
    {StationBox, "StationID", "Station ID:"},
    {StartYearBox, "SYear", "Start year:"},
    {StartDayBox, "SDOY", "Start DOY:"},
}};
static_assert(InEnumOrder(kBaseBoxes, &BaseBoxText::box),
              "kBaseBoxes lists the boxes in their order");

// The base box of a run parameter.
BaseBox BoxOfRunParameter(crop::RunParameter parameter);

// Deletes the component row of Rotation_Components and its rows in every
// component table that the file has, all in one transaction. progress, when
// given, is told each table before its rows go. False with the error text
// when anything failed; nothing is deleted then.
bool DeleteComponentRows(db::Connection& conn, double expId, double rcId, std::string& error,
                         const std::function<void(const std::string&)>& progress = {});

}  // namespace kelvo
