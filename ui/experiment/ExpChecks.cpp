// The field, management, soil and crop checks of a full validation (see ExpChecks.h).
#include "ui/experiment/ExpChecks.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "foundation/FieldAccess.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "model/crop/InitialConditions.h"
#include "model/crop/RunParameters.h"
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

void FieldRules::CheckRecordLimits(const db::Recordset& rs, const std::string& table) {
  if (caption_) caption_("Checking field limits, table = '" + table + "'...");
  if (!ddb_ || rs.AbsolutePosition() < 1) return;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const int type = rs.FieldType(i);
    if (!HasLimitCheck(type)) continue;
    const std::string& name = rs.FieldName(i);
    lastField_ = name;
    const Limits& limits = LimitsOf(table, name);
    if (!limits.found) continue;
    const std::optional<double> value = rs.GetValue(i).ToNumber();
    // A missing value (Null, or the -99 that imported files store for one)
    // is missing, never below or above a limit.
    if (!value || *value == MissingNumber) continue;
    auto check = [&](const db::Value& limit, const char* which, bool below) {
      if (limit.IsNull()) return;
      const std::optional<double> bound = limit.ToNumber();
      if (!bound) {
        ReportError(false, "The " + std::string(which) + " of field '" + name + "' of table '" +
                               table + "' in the data dictionary '" + ddbPath_ +
                               "' is not a number: '" + limit.ToText() + "'.");
        return;
      }
      // A single-precision field holds its limit as typed only at its own
      // precision (0.1 stored is 0.100000001): compare it there.
      double v = *value, b = *bound;
      if (type == db::adSingle) {
        v = static_cast<float>(v);
        b = static_cast<float>(b);
      }
      if (below && v < b)
        ReportError(false, "Value for '" + name + "' must be greater than " + LimitText(*bound) + ".");
      if (!below && v > b)
        ReportError(false, "Value for '" + name + "' must be less than " + LimitText(*bound) + ".");
    };
    check(limits.min, "Min", true);
    check(limits.max, "Max", false);
  }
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

std::string SystemDatabaseFile() { return PathNoCase(ProgramFolder(), "kelvo.gdb"); }

}  // namespace kelvo
