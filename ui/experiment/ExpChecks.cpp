// The field, management, soil and crop checks of a full validation (see ExpChecks.h).
#include "ui/experiment/ExpChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "foundation/FieldAccess.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "model/crop/InitialConditions.h"
#include "model/crop/RunParameters.h"
#include "model/data/Management.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

// Field types that get a limit check: small, long, single, tiny, big integer, numeric.
bool HasLimitCheck(int type) {
  return type == 2 || type == 3 || type == 4 || type == 16 || type == 20 || type == 131;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyText(const db::Value& v) { return RTrim(v.IsNull() ? std::string() : v.ToText()); }

// The text of a field, blank when Null or missing.
std::string FieldText(const db::Recordset& rs, const char* field) {
  const int i = rs.FindField(field);
  if (i < 0) return {};
  const db::Value& v = rs.GetValue(i);
  return v.IsNull() ? std::string() : Trim(v.ToText());
}

// A limit as the warnings write it: no leading blank, no 0 before the point (.5).
std::string LimitText(double limit) { return Trim(Str(limit)); }

}  // namespace

FieldRules::FieldRules(const std::string& ddbPath, CheckCaption caption)
    : ddbPath_(ddbPath), caption_(std::move(caption)) {
  try {
    ddb_ = std::make_unique<db::Connection>(ddbPath, db::Connection::Mode::ReadOnly);
    db::DescribeTable(*ddb_, "Data_Dictionary");
    db::DescribeTable(*ddb_, "Data_Field_Choices");
  } catch (const std::exception& e) {
    ddb_.reset();
    ReportError(false, db::FailureText("The data dictionary '" + ddbPath +
                                           "' could not be read; field limits and valid values "
                                           "were not checked",
                                       e));
  }
}

FieldRules::~FieldRules() = default;

const FieldRules::Limits& FieldRules::LimitsOf(const std::string& table, const std::string& field) {
  const std::string key = Upper(table) + "|" + Upper(field);
  auto it = limits_.find(key);
  if (it != limits_.end()) return it->second;
  Limits l;
  db::Recordset rs(*ddb_,
                   "SELECT [Min], [Max] FROM [Data_Dictionary] WHERE [Table] = ? AND [Field] = ? "
                   "ORDER BY [dbnum]",
                   {db::Value(table), db::Value(field)});
  if (!rs.Eof()) {
    l.found = true;
    l.min = rs.GetValue(0);
    l.max = rs.GetValue(1);
  }
  return limits_.emplace(key, std::move(l)).first->second;
}

const std::vector<std::string>& FieldRules::ChoicesOf(const std::string& field) {
  const std::string key = Upper(field);
  auto it = choices_.find(key);
  if (it != choices_.end()) return it->second;
  std::vector<std::string> values;
  db::Recordset rs(*ddb_, "SELECT [ValueStr] FROM [Data_Field_Choices] WHERE [Field] = ? ORDER BY [dbnum]",
                   {db::Value(field)});
  for (; !rs.Eof(); rs.MoveNext()) values.push_back(Upper(KeyText(rs.GetValue(0))));
  return choices_.emplace(key, std::move(values)).first->second;
}

std::vector<FieldRules::FieldLimits> FieldRules::LimitedFields(const db::Recordset& rs,
                                                              const std::string& table) {
  std::vector<FieldLimits> fields;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const int type = rs.FieldType(i);
    if (!HasLimitCheck(type)) continue;
    lastField_ = rs.FieldName(i);
    const Limits& limits = LimitsOf(table, lastField_);
    if (limits.found) fields.push_back({i, type, &limits});
  }
  return fields;
}

bool FieldRules::Outside(const FieldLimits& f, double value, bool below, double& bound) const {
  const db::Value& limit = below ? f.limits->min : f.limits->max;
  if (limit.IsNull()) return false;
  const std::optional<double> b = limit.ToNumber();
  if (!b) return false;
  bound = *b;
  // A single-precision field holds its limit as typed only at its own
  // precision (0.1 stored is 0.100000001): compare it there.
  double v = value, l = *b;
  if (f.type == db::adSingle) {
    v = static_cast<float>(v);
    l = static_cast<float>(l);
  }
  return below ? v < l : v > l;
}

void FieldRules::CheckRowLimits(const db::Recordset& rs, long row, const std::string& table,
                                const std::vector<FieldLimits>& fields,
                                const std::function<std::string()>& where,
                                std::set<std::string>* badLimitsTold) {
  for (const FieldLimits& f : fields) {
    const std::string& name = rs.FieldName(f.index);
    const std::optional<double> value = rs.ValueAt(row, f.index).ToNumber();
    // A missing value (Null, or the -99 that imported files store for one)
    // is missing, never below or above a limit.
    if (!value || *value == MissingNumber) continue;
    for (const bool below : {true, false}) {
      const db::Value& limit = below ? f.limits->min : f.limits->max;
      const char* which = below ? "Min" : "Max";
      if (!limit.IsNull() && !limit.ToNumber()) {
        // Told once for the rows of one table check.
        if (!badLimitsTold || badLimitsTold->insert(name + which).second)
          ReportError(false, "The " + std::string(which) + " of field '" + name + "' of table '" +
                                 table + "' in the data dictionary '" + ddbPath_ +
                                 "' is not a number: '" + limit.ToText() + "'.");
        continue;
      }
      double bound = 0;
      if (Outside(f, *value, below, bound))
        ReportError(false, "Value for '" + name + "' must be " +
                               (below ? "greater than " : "less than ") + LimitText(bound) +
                               (where ? where() : std::string()) + ".");
    }
  }
}

void FieldRules::CheckRecordLimits(const db::Recordset& rs, const std::string& table) {
  if (caption_) caption_("Checking field limits, table = '" + table + "'...");
  if (!ddb_ || rs.AbsolutePosition() < 1) return;
  CheckRowLimits(rs, rs.AbsolutePosition() - 1, table, LimitedFields(rs, table), nullptr,
                 nullptr);
}

void FieldRules::CheckTableLimits(const db::Recordset& rs, const std::string& table,
                                  const std::function<std::string(long)>& where,
                                  const std::function<void(long)>& afterRow) {
  if (caption_) caption_("Checking field limits, table = '" + table + "'...");
  const std::vector<FieldLimits> fields =
      ddb_ ? LimitedFields(rs, table) : std::vector<FieldLimits>{};
  std::set<std::string> badLimitsTold;
  const long rows = rs.RecordCount();
  for (long row = 0; row < rows; ++row) {
    // The row is named only in a warning: most rows get none.
    if (!fields.empty())
      CheckRowLimits(rs, row, table, fields, [&] { return where(row); }, &badLimitsTold);
    if (afterRow) afterRow(row);
  }
}

bool FieldRules::OutsideLimits(const std::string& table, const std::string& field, int type,
                               double value) {
  if (!ddb_) return false;
  const Limits& limits = LimitsOf(table, field);
  if (!limits.found) return false;
  const FieldLimits f{-1, type, &limits};
  double bound = 0;
  return Outside(f, value, true, bound) || Outside(f, value, false, bound);
}

std::optional<std::string> FieldRules::CheckRecordChoices(const db::Recordset& rs) {
  if (caption_) caption_("Checking valid values, field = '" + lastField_ + "'...");
  if (!ddb_ || rs.AbsolutePosition() < 1) return std::nullopt;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    if (rs.FieldType(i) != db::adChar) continue;
    const std::vector<std::string>& choices = ChoicesOf(rs.FieldName(i));
    if (choices.empty()) continue;
    const db::Value& v = rs.GetValue(i);
    const std::string value = Upper(KeyText(v));
    if (v.IsNull() || std::find(choices.begin(), choices.end(), value) == choices.end())
      return rs.FieldName(i);
  }
  return std::nullopt;
}

const char* TimingFieldOfPage(int page) {
  static const char* const fields[MgtPageCount] = {"IPltI", "IIrrI", "IFerI", "IResI",
                                                   "ITilI", nullptr,  "IHarI"};
  return page >= 0 && page < MgtPageCount ? fields[page] : nullptr;
}

MgtRequirement RequirementOf(int page, const std::string& code) {
  const bool dated = code == "R" || code == "D" || code == "Y";
  switch (page) {
    case PlantingPage:
      if (code == "A")
        return {"Mgt_Planting_Auto", true,
                "An automatic planting record is needed for rotation component '"};
      if (code == "R")
        return {"Mgt_Planting", true, "A planting record is needed for rotation component '"};
      return {};
    case IrrigationPage:
      if (code == "A")
        return {"Mgt_Irrigation_Auto", true,
                "An automatic irrigation record is needed for rotation component '"};
      if (dated) return {"Mgt_Irrigation_App", false, nullptr};
      return {};
    case FertilizerPage:
      if (dated || code == "F") return {"Mgt_Fertilizer_App", false, nullptr};
      return {};
    case ResiduePage:
      if (code == "A")
        return {"Mgt_Residue_Auto", true,
                "An automatic residue management record is needed for rotation component '"};
      if (dated) return {"Mgt_Residue_App", false, nullptr};
      return {};
    case TillagePage:
      if (dated) return {"Mgt_Tillage_App", false, nullptr};
      return {};
    case EnvModPage:
      return {"Mgt_EnvMod_App", false, nullptr};
    case HarvestPage:
      if (code == "A")
        return {"Mgt_Harvest_Auto", true,
                "An automatic harvest record is needed for rotation component '"};
      if (dated) return {"Mgt_Harvest_App", false, nullptr};
      return {};
    default:
      return {};
  }
}

namespace {

// A whole number of the row, nullopt when missing (Null, not a number, or
// the -99 of imported files and of the run's getters).
std::optional<long> WholeAt(const db::Recordset& rs, long row, const char* field) {
  const int i = rs.FindField(field);
  if (i < 0) return std::nullopt;
  const std::optional<double> v = rs.ValueAt(row, i).ToNumber();
  if (!v || *v < -89) return std::nullopt;
  return static_cast<long>(std::lround(*v));
}

// The row's date as the warnings show it: " (1995, day 200)", " (day 200)",
// " (30 days after planting)" for rows timed by days after planting; empty
// when the row has none.
std::string RowDateText(const db::Recordset& rs, long row, const std::string& code) {
  const auto year = WholeAt(rs, row, "Year"), doy = WholeAt(rs, row, "DOY"),
             dap = WholeAt(rs, row, "DAP");
  if (dap && (code == "D" || !doy)) return " (" + std::to_string(*dap) + " days after planting)";
  if (!doy) return {};
  return " (" + (year ? std::to_string(*year) + ", " : std::string()) + "day " +
         std::to_string(*doy) + ")";
}

// A year and day of year that a table's rows hold.
struct DayFields {
  const char* year;
  const char* doy;
};

// The days of a table that the run goes by under the page's timing code.
std::vector<DayFields> DaysTheRunReads(const std::string& table, const std::string& code) {
  if (table == "Mgt_Planting_Auto") return {{"FYear", "FDOY"}, {"LYear", "LDOY"}};
  if (table == "Mgt_Harvest_Auto") return {{"HLYear", "HLDOY"}};
  if (table == "Mgt_EnvMod_App") return {{"Year", "DOY"}};
  if (table == "Mgt_Planting") return code == "R" ? std::vector<DayFields>{{"Year", "DOY"}}
                                                  : std::vector<DayFields>{};
  if (code == "R" || code == "Y") return {{"Year", "DOY"}};
  return {};
}

}  // namespace

void CheckManagementRows(const db::Recordset& rs, const std::string& table,
                         const std::string& code, const std::string& title, FieldRules& rules) {
  const std::string in = " in " + table + ", rotation component '" + title + "', row ";
  auto where = [&](long row) { return in + std::to_string(row + 1) + RowDateText(rs, row, code); };
  const std::vector<DayFields> days = DaysTheRunReads(table, code);
  // Each row's days after its limits, so that a row's warnings stand together.
  auto checkDays = [&](long row) {
    for (const DayFields& d : days) {
      const int doyField = rs.FindField(d.doy);
      const auto doy = WholeAt(rs, row, d.doy);
      if (doyField < 0 || !doy) continue;
      // An environment modification without a year goes by days after planting.
      const auto year = WholeAt(rs, row, d.year);
      if (table == "Mgt_EnvMod_App" && !year) continue;
      if (data::DayInItsYear(year ? static_cast<int>(*year) : 0, static_cast<int>(*doy))) continue;
      if (rules.OutsideLimits(table, d.doy, rs.FieldType(doyField), static_cast<double>(*doy)))
        continue;  // the limit check named it
      ReportError(false, "Value for '" + rs.FieldName(doyField) + "' lies outside its year" +
                             where(row) + "; the run skips the row.");
    }
  };
  rules.CheckTableLimits(rs, table, where, checkDays);
}

// Whether the experiment's initial N by layer sets the labile N a run starts
// with; false, with a warning, when the experiment file cannot be read.
static bool InitialNitrogenByLayer(const std::string& xdbFile, double expId) {
  try {
    db::Connection conn(xdbFile, db::Connection::Mode::ReadOnly);
    return crop::InitialNitrogenByLayer(conn, expId);
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The initial conditions by layer of '" + xdbFile +
                                           "' could not be read",
                                       e));
    return false;
  }
}

void CheckSoil(const std::string& soilId, const std::string& sdbFile, const std::string& xdbFile,
               double expId, FieldRules& rules) {
  std::string found;
  bool ok = false;
  FindSoilFile(soilId, found, ok, xdbFile, sdbFile);  // the file the run will read first
  if (!ok) ReportError(true, "Soil file containing " + soilId + " not found.");
  if (!FileExists(sdbFile)) return;
  try {
    db::Connection conn(sdbFile, db::Connection::Mode::ReadOnly);
    db::Recordset base(conn, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ? ORDER BY [dbnum]",
                       {db::Value(soilId)});
    if (base.Eof())
      ReportError(false, "Soil '" + soilId + "' was not found in table Soil_Base of '" + sdbFile +
                             "'; its limits were not checked.");
    else
      rules.CheckRecordLimits(base, "Soil_Base");
    db::Recordset layers(
        conn, "SELECT * FROM [Soil_Layers] WHERE [SoilID] = ? ORDER BY [Zlyr], [dbnum]",
        {db::Value(soilId)});
    const std::int32_t count = RecordCountByWalk(layers);
    AddEventLine("Validating soil " + soilId + "...");
    if (count == 0) {
      ReportError(false, "Soil '" + soilId + "' has no layers in '" + sdbFile +
                             "'; its layers were not checked.");
      return;
    }
    layers.MoveLast();
    const float bottom = GetFieldSingle(layers, "Zlyr");
    layers.MoveFirst();
    AddEventLine("Last soil layer is No. " + Format(static_cast<double>(count), "##0") + ".");
    AddEventLine("Bottom of last soil layer is at " + Format(bottom, "##0") + " cm.");
    rules.CheckRecordLimits(layers, "Soil_Layers");
    // A layer whose total N is above its organic C; a missing value is no such layer.
    auto value = [&](const char* field) {
      const int i = layers.FindField(field);
      const std::optional<double> v = i < 0 ? std::nullopt : layers.GetValue(i).ToNumber();
      return v ? static_cast<float>(*v) : -1.0f;
    };
    // The experiment's initial conditions are read only for such a layer, once.
    std::optional<bool> initialN;
    auto initialNByLayer = [&] {
      if (!initialN) initialN = InitialNitrogenByLayer(xdbFile, expId);
      return *initialN;
    };
    int layer = 0;
    for (layers.MoveFirst(); !layers.Eof(); layers.MoveNext()) {
      if (auto warning = crop::NitrogenAboveCarbon(soilId, ++layer, value("Zlyr"), value("TotN"),
                                                   value("OC"), initialNByLayer))
        ReportError(false, *warning);
    }
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("Soil file '" + sdbFile + "' could not be read", e));
  }
}

namespace {

// The first row of a look-up of the species in a table, with its limits
// checked; false (with a warning) when the table has no row of the species.
bool CheckSpeciesRow(db::Connection& conn, const char* table, const char* keyField,
                     const std::string& species, const std::string& file, FieldRules& rules,
                     db::Recordset& rs) {
  rs.Open(conn,
          "SELECT * FROM " + db::QuoteName(table) + " WHERE " + db::QuoteName(keyField) +
              " = ? ORDER BY [dbnum]",
          {db::Value(species)});
  if (rs.Eof()) {
    ReportError(false, "Species '" + species + "' was not found in table " + table + " of '" +
                           file + "'; its limits were not checked.");
    return false;
  }
  rules.CheckRecordLimits(rs, table);
  return true;
}

// A nitrogen-fixing species: ISWSYM holds "Y" (or a flag that is set).
bool FixesNitrogen(const db::Recordset& rs) {
  const std::string flag = Upper(FieldText(rs, "ISWSYM"));
  return flag == "Y" || GetFieldBoolean(rs, "ISWSYM");
}

}  // namespace

void CheckPlantingCrop(const db::Recordset& planting, const std::string& cdbFile,
                       const std::string& gdbFile, FieldRules& rules) {
  const std::string model = Upper(FieldText(planting, "CropMod"));
  const std::string species = FieldText(planting, "SpeciesID");
  if (model == "C") {
    if (species.empty())
      ReportError(false, "A species must be identified when running the complex crop model.");
    if (FieldText(planting, "CultivarID").empty())
      ReportError(false, "A cultivar must be identified when running the complex crop model.");
    return;
  }
  if (model != "S") {
    ReportError(false, "Invalid (or no) crop model identified.");
    return;
  }
  if (species.empty())
    ReportError(false, "A species must be identified when running the simple crop model.");
  if (!FileExists(cdbFile)) {
    ReportError(false, "Crop database file not found: " + cdbFile, "[ValidateExp]");
  } else if (!species.empty()) {
    try {
      db::Connection conn(cdbFile, db::Connection::Mode::ReadOnly);
      db::Recordset crop;
      if (CheckSpeciesRow(conn, "Simple_Crop", "SpeciesID", species, cdbFile, rules, crop) &&
          FixesNitrogen(crop)) {
        db::Recordset fix;
        CheckSpeciesRow(conn, "N_Fix", "speciesID", species, cdbFile, rules, fix);
      }
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("Crop file '" + cdbFile + "' could not be read", e));
    }
  }
  if (!FileExists(gdbFile)) {
    ReportError(false, "Global Parameters file not found: " + gdbFile, "[ValidateExp]");
  } else if (!species.empty()) {
    try {
      db::Connection conn(gdbFile, db::Connection::Mode::ReadOnly);
      db::Recordset par;
      CheckSpeciesRow(conn, "Crop_Par", "Code", species, gdbFile, rules, par);
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("System file '" + gdbFile + "' could not be read", e));
    }
  }
}

std::string SystemDatabaseFile() { return ProgramFilePath(kSystemDbName); }

}  // namespace kelvo
