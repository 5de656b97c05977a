// The packaging copies of an experiment's results, soil, crops and weather:
// each selection is deleted at the destination and copied again, all in one
// transaction, so a package holds each record once.
#include "foundation/CopyExp.h"

#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

#include <functional>
#include <initializer_list>
#include <optional>

namespace kelvo {

namespace {

// One step: a table and the selection of its rows.
struct Step {
  std::string table;
  std::string where;
  std::vector<db::Value> params;
  std::string orderBy;
};

enum class Progress { PerTable, PerRow };

void CopyStep(CaptionKeeper& caption, db::Connection& src, db::Connection& dst, const Step& step,
              Progress progress) {
  datafiles::DeleteRows(dst, step.table, step.where, step.params);
  if (progress == Progress::PerTable) caption.Set("Copying table '" + step.table + "'...");
  datafiles::RowCopyOptions options;
  if (progress == Progress::PerRow)
    options.onRow = [&](long n) {
      caption.Set("Copying table '" + step.table + "', record number " + std::to_string(n) + " ...");
    };
  datafiles::CopyRows(src, dst, step.table, step.where, step.params, step.orderBy, options);
}

// The frame of the four operations: nothing for one file; else one
// transaction at the destination around `body`; a failure rolls it back and
// goes to the caller.
void RunPackageCopy(CallerWindow* window, const std::string& sourceFile,
                    const std::string& destinationFile,
                    const std::function<void(CaptionKeeper&, db::Connection&, db::Connection&)>& body) {
  if (datafiles::SameFile(sourceFile, destinationFile)) return;
  CaptionKeeper caption(window);
  db::Connection src(sourceFile, db::Connection::Mode::ReadOnly);
  db::Connection dst(destinationFile);
  db::Transaction tx(dst);
  body(caption, src, dst);
  tx.Commit();
}

// Copies the rows of each table that share one selection.
void CopyTables(CallerWindow* window, const std::string& sourceFile,
                const std::string& destinationFile, std::initializer_list<const char*> tables,
                const std::string& where, const std::vector<db::Value>& params,
                Progress progress) {
  RunPackageCopy(window, sourceFile, destinationFile,
                 [&](CaptionKeeper& caption, db::Connection& src, db::Connection& dst) {
                   for (const char* table : tables)
                     CopyStep(caption, src, dst, {table, where, params, ""}, progress);
                 });
}

std::optional<db::Value> FieldOf(db::Recordset& rs, const char* name) {
  if (rs.Bof() || rs.Eof() || rs.FindField(name) < 0) return std::nullopt;
  const db::Value& v = rs.GetValue(name);
  if (v.IsNull()) return std::nullopt;
  return v;
}

}  // namespace

void CopyResults(CallerWindow* window, double expId, const std::string& sourceFile,
                 const std::string& destinationFile) {
  CopyTables(window, sourceFile, destinationFile, {"Results", "Results_Seasonal"}, "[ExpID] = ?",
             {db::Value(expId)}, Progress::PerRow);
}

void CopySoil(CallerWindow* window, const std::string& soilId, const std::string& sourceFile,
              const std::string& destinationFile) {
  CopyTables(window, sourceFile, destinationFile, {"Soil_Base", "Soil_Layers"}, "[SoilID] = ?",
             {db::Value(soilId)}, Progress::PerTable);
}

void CopyCrop(CallerWindow* window, db::Recordset& plantings, const std::string& sourceFile,
              const std::string& destinationFile) {
  // The planting rows from the current one to the end.
  struct Planting {
    std::string mod;
    std::optional<db::Value> species, cultivar;
  };
  std::vector<Planting> rows;
  if (plantings.Bof() && !plantings.Eof()) plantings.MoveFirst();
  while (!plantings.Eof()) {
    Planting p;
    if (auto m = FieldOf(plantings, "CropMod")) p.mod = m->ToText();
    p.species = FieldOf(plantings, "SpeciesID");
    p.cultivar = FieldOf(plantings, "CultivarID");
    rows.push_back(std::move(p));
    plantings.MoveNext();
  }
  RunPackageCopy(
      window, sourceFile, destinationFile,
      [&](CaptionKeeper& caption, db::Connection& src, db::Connection& dst) {
        for (const Planting& p : rows) {
          if (p.mod == "S" && p.species) {
            CopyStep(caption, src, dst, {"Simple_Crop", "[SpeciesID] = ?", {*p.species}, ""},
                     Progress::PerTable);
          } else if (p.mod == "C" && p.species && p.cultivar) {
            CopyStep(caption, src, dst,
                     {"Complex_Cultivar", "[SpeciesID] = ? AND [CultivarID] = ?",
                      {*p.species, *p.cultivar}, ""},
                     Progress::PerTable);
            for (const char* table :
                 {"Complex_Species_Base", "Complex_Species_Phases", "Complex_Species_TempFactors"})
              CopyStep(caption, src, dst, {table, "[SpeciesID] = ?", {*p.species}, ""},
                       Progress::PerTable);
          }
        }
      });
}

void CopyWeather(CallerWindow* window, db::Recordset& experiment, const std::string& sourceFile,
                 const std::string& destinationFile, bool days) {
  std::optional<db::Value> station = FieldOf(experiment, "StationID");
  std::optional<db::Value> syear = FieldOf(experiment, "SYear");
  std::optional<db::Value> sdoy = FieldOf(experiment, "SDOY");
  std::optional<db::Value> nyrs = FieldOf(experiment, "NYrs");
  if (!station) return;  // no station: nothing of the weather file belongs to it
  bool period = syear && sdoy && nyrs && syear->ToNumber() && sdoy->ToNumber() && nyrs->ToNumber();
  RunPackageCopy(
      window, sourceFile, destinationFile,
      [&](CaptionKeeper& caption, db::Connection& src, db::Connection& dst) {
        for (const char* table : {"Stations", "Storm_Intensity"})
          CopyStep(caption, src, dst, {table, "[StationID] = ?", {*station}, ""},
                   Progress::PerRow);
        if (!days || !period) return;
        // From SDOY of SYear to the end of the last year: SYear + NYrs when the
        // run starts after 1 January, else SYear + NYrs - 1.
        long first = static_cast<long>(*syear->ToNumber());
        long doy = static_cast<long>(*sdoy->ToNumber());
        long last = first + static_cast<long>(*nyrs->ToNumber()) - (doy > 1 ? 0 : 1);
        CopyStep(caption, src, dst,
                 {"Weather",
                  "[StationID] = ? AND (([Year] = ? AND [DOY] >= ?) OR ([Year] > ? AND [Year] <= ?))",
                  {*station, db::Value(first), db::Value(doy), db::Value(first), db::Value(last)},
                  "[Year], [DOY]"},
                 Progress::PerRow);
      });
  if (days && !period && !datafiles::SameFile(sourceFile, destinationFile))
    ui::MsgBox("Weather data cannot be copied.  Start year, start day of year and number of "
               "years must be specified.",
               ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace kelvo
