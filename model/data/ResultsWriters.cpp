// The results writers: row buffers of the results tables with their prepared
// inserts, and the daily and seasonal writers that fill them from the soil
// profile, the crop records and the soil pools.
#include "model/data/ResultsWriters.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/RunLog.h"

namespace kelvo::data {

namespace {

const db::Value kNull;

// The table part of a message, as the field setter names a table: "[RESULTS]".
std::string MessageTableName(const db::TableInfo& table) {
  std::string upper;
  for (char c : table.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "[" + upper + "]";
}

}  // namespace

std::size_t ResultsColumns::Slot(std::string_view name) const {
  // Eight letters at a time, each with bit 0x20 set: two names that differ
  // only in letter case hash alike (other names may too; Find compares).
  constexpr std::uint64_t kFold = 0x2020202020202020ull;
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = name.size();
  std::size_t k = 0;
  for (; k + 8 <= name.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + k, 8);
    h = (h ^ (word | kFold)) * kMix;
  }
  std::uint64_t tail = 0;
  for (int shift = 0; k < name.size(); ++k, shift += 8)
    tail |= std::uint64_t{static_cast<unsigned char>(name[k])} << shift;
  h = (h ^ (tail | kFold)) * kMix;
  return static_cast<std::size_t>(h ^ (h >> 32)) & (slots_.size() - 1);
}

ResultsColumns::ResultsColumns(db::TableInfo table) : table_(std::move(table)) {
  // At most a quarter of the slots in use keeps the probe runs short.
  std::size_t size = 16;
  while (size < 4 * table_.columns.size()) size *= 2;
  slots_.assign(size, -1);
  for (std::size_t i = 0; i < table_.columns.size(); ++i) {
    // The first of two names that differ only in letter case wins, as in a
    // walk through the columns.
    if (Find(table_.columns[i].name) >= 0) continue;
    std::size_t slot = Slot(table_.columns[i].name);
    while (slots_[slot] >= 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = static_cast<int>(i);
  }
}

int ResultsColumns::FindLiteral(const char* name, std::size_t size) const {
  if (literals_.empty()) literals_.resize(1024);
  const std::size_t mask = literals_.size() - 1;
  std::size_t slot = (reinterpret_cast<std::uintptr_t>(name) >> 2) & mask;
  for (std::size_t probes = 0; probes < literals_.size(); ++probes, slot = (slot + 1) & mask) {
    Literal& entry = literals_[slot];
    if (entry.name == name) return entry.index;
    if (entry.name == nullptr) {
      entry = {name, Find(std::string_view(name, size))};
      return entry.index;
    }
  }
  return Find(std::string_view(name, size));
}

int ResultsColumns::Find(std::string_view column) const {
  for (std::size_t slot = Slot(column);; slot = (slot + 1) & (slots_.size() - 1)) {
    const int index = slots_[slot];
    if (index < 0) return -1;
    if (db::SameName(table_.columns[static_cast<std::size_t>(index)].name, column)) return index;
  }
}

ResultsRow::ResultsRow(std::shared_ptr<const ResultsColumns> columns)
    : columns_(std::move(columns)), values_(columns_ ? Table().columns.size() : 0) {}

void ResultsRow::Clear() {
  for (db::Value& v : values_) v = db::Value();
}

void ResultsRow::SetAt(int index, std::string_view column, const db::Value& value) {
  // The common case first: a finite number into a Single or Double column,
  // stored as ConvertForField stores it.
  if (index >= 0 && value.Kind() == db::ValueKind::Real) {
    const db::ColumnInfo& info = Table().columns[static_cast<std::size_t>(index)];
    const double x = value.AsReal();
    if (!info.autoIncrement && std::isfinite(x)) {
      if (info.type.type == db::adSingle && std::fabs(x) <= FLT_MAX) {
        values_[static_cast<std::size_t>(index)] = db::Value(static_cast<double>(static_cast<float>(x)));
        return;
      }
      if (info.type.type == db::adDouble) {
        values_[static_cast<std::size_t>(index)] = db::Value(x);
        return;
      }
    }
  }
  std::string why;
  std::optional<db::Value> stored;
  if (index >= 0 && !Table().columns[static_cast<std::size_t>(index)].autoIncrement)
    stored = db::ConvertForField(value, Table().columns[static_cast<std::size_t>(index)].type, why);
  if (!stored) {
    const std::string shown = value.IsNull() ? "Null" : value.ToText();
    const std::string name(column);
    const std::string table = columns_ ? MessageTableName(Table()) : "Unknown table";
    ReportError(false, shown + " is not a valid field for " + name + " in " + table + " or " +
                           name + " does not exist in " + table + ".");
    return;
  }
  values_[static_cast<std::size_t>(index)] = std::move(*stored);
}

const db::Value& ResultsRow::Get(std::string_view column) const {
  const int index = columns_ ? columns_->Find(column) : -1;
  return index < 0 ? kNull : values_[static_cast<std::size_t>(index)];
}

double ResultsRow::Number(std::string_view column) const {
  return Get(column).ToNumber().value_or(0.0);
}

ResultsRow* LayerRow(LayerRows& rows, int layer) {
  const int slot = layer + 1;
  if (slot < 0 || slot >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<std::size_t>(slot)];
}

namespace {

std::shared_ptr<const ResultsColumns> Describe(db::Connection& conn, std::string_view table) {
  return std::make_shared<const ResultsColumns>(db::DescribeTable(conn, table));
}

// The INSERT of `rows` rows of every column but dbnum; fills columns with
// the table column indexes bound in order (for one row).
std::string InsertSql(const db::TableInfo& table, std::vector<int>& columns, std::size_t rows = 1) {
  columns.clear();
  std::string names;
  std::string marks;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].autoIncrement) continue;
    if (!columns.empty()) {
      names += ", ";
      marks += ", ";
    }
    columns.push_back(static_cast<int>(i));
    names += db::QuoteName(table.columns[i].name);
    marks += "?";
  }
  std::string values;
  for (std::size_t row = 0; row < rows; ++row) values += (row ? ", (" : "(") + marks + ")";
  return "INSERT INTO " + db::QuoteName(table.name) + " (" + names + ") VALUES " + values;
}

}  // namespace

ResultsTable::ResultsTable(db::Connection& RdbConn, std::string_view table)
    : conn_(RdbConn.link()),
      columns_(Describe(RdbConn, table)),
      insert_(RdbConn, InsertSql(Table(), insertColumns_)) {}

ResultsRow ResultsTable::NewRow() const { return ResultsRow(columns_); }

std::int64_t ResultsTable::Insert(const ResultsRow& row) {
  assert(&row.Table() == &Table());
  if (nextOld_ < oldRows_.size()) {
    const std::int64_t dbnum = oldRows_[nextOld_];
    if (WriteOver(dbnum, row)) {
      ++nextOld_;
      return dbnum;
    }
    // Another key than the old run's here (the experiment changed): the old
    // rows left go, and this row and the later ones come after every row.
    DeleteRowsNotReplaced();
  }
  insert_.Reset();
  int parameter = 1;
  for (int column : insertColumns_) insert_.Bind(parameter++, row.Values()[static_cast<std::size_t>(column)]);
  insert_.Execute();
  return conn_.LastInsertId();
}

void ResultsTable::InsertRows(const std::vector<ResultsRow>& rows) {
  if (rows.empty()) return;
  if (nextOld_ < oldRows_.size()) {
    for (const ResultsRow& row : rows) Insert(row);
    return;
  }
  if (insertRows_.size() < rows.size()) insertRows_.resize(rows.size());
  std::unique_ptr<db::Statement>& insert = insertRows_[rows.size() - 1];
  if (!insert) {
    std::vector<int> columns;
    insert = std::make_unique<db::Statement>(conn_, InsertSql(Table(), columns, rows.size()));
  }
  insert->Reset();
  int parameter = 1;
  for (const ResultsRow& row : rows) {
    assert(&row.Table() == &Table());
    for (int column : insertColumns_)
      insert->Bind(parameter++, row.Values()[static_cast<std::size_t>(column)]);
  }
  insert->Execute();
}

namespace {

// The columns (their indexes in the table) of the table's unique index led
// by ExpID, the key of a results row; empty when it has none.
std::vector<int> ResultsKeyColumns(const db::TableInfo& table) {
  for (const db::IndexInfo& index : table.indexes) {
    if (!index.unique || index.primaryKey || index.columns.empty() ||
        !db::SameName(index.columns.front(), "ExpID"))
      continue;
    std::vector<int> key;
    for (const std::string& name : index.columns) {
      const int column = table.ColumnIndex(name);
      if (column < 0) return {};
      key.push_back(column);
    }
    return key;
  }
  return {};
}

// The name of the table's dbnum column; "" when it has none.
std::string DbnumColumn(const db::TableInfo& table) {
  for (const db::ColumnInfo& column : table.columns)
    if (column.autoIncrement) return column.name;
  return "";
}

}  // namespace

std::size_t ResultsTable::ReplaceRowsOf(double ExpID) {
  ForgetRowsToReplace();
  const std::string dbnum = DbnumColumn(Table());
  if (dbnum.empty()) return 0;
  if (!writeOver_) {
    keyColumns_ = ResultsKeyColumns(Table());
    if (keyColumns_.empty()) return 0;
    std::string set, match;
    for (int column : insertColumns_) {
      const std::string name = db::QuoteName(Table().columns[static_cast<std::size_t>(column)].name);
      if (std::find(keyColumns_.begin(), keyColumns_.end(), column) != keyColumns_.end()) continue;
      valueColumns_.push_back(column);
      set += (set.empty() ? "" : ", ") + name + " = ?";
    }
    for (int column : keyColumns_)
      match += " AND " + db::QuoteName(Table().columns[static_cast<std::size_t>(column)].name) +
               " IS ?";
    if (set.empty()) return 0;
    writeOver_ = std::make_unique<db::Statement>(
        conn_, "UPDATE " + db::QuoteName(Table().name) + " SET " + set + " WHERE " +
                   db::QuoteName(dbnum) + " = ?" + match);
  }
  // Read through the key index (led by ExpID, dbnum at its end), then put
  // in stored order.
  db::Statement rows(conn_, "SELECT " + db::QuoteName(dbnum) + " FROM " +
                                db::QuoteName(Table().name) + " WHERE [ExpID] = ?");
  rows.Bind(1, ExpID);
  while (rows.Step()) oldRows_.push_back(rows.ColumnValue(0).AsInteger());
  std::sort(oldRows_.begin(), oldRows_.end());
  return oldRows_.size();
}

bool ResultsTable::WriteOver(std::int64_t dbnum, const ResultsRow& row) {
  writeOver_->Reset();
  int parameter = 1;
  for (int column : valueColumns_)
    writeOver_->Bind(parameter++, row.Values()[static_cast<std::size_t>(column)]);
  writeOver_->Bind(parameter++, dbnum);
  for (int column : keyColumns_)
    writeOver_->Bind(parameter++, row.Values()[static_cast<std::size_t>(column)]);
  return writeOver_->Execute() == 1;
}

void ResultsTable::DeleteRowsNotReplaced() {
  if (nextOld_ < oldRows_.size()) {
    db::Statement remove(conn_, "DELETE FROM " + db::QuoteName(Table().name) + " WHERE " +
                                    db::QuoteName(DbnumColumn(Table())) + " = ?");
    for (std::size_t i = nextOld_; i < oldRows_.size(); ++i) {
      remove.Bind(1, oldRows_[i]);
      remove.Execute();
    }
  }
  ForgetRowsToReplace();
}

void ResultsTable::ForgetRowsToReplace() {
  oldRows_.clear();
  nextOld_ = 0;
}

LayerRows NewLayerRows(const ResultsTable& layerTable, int NL) {
  LayerRows rows;
  for (int layer = -1; layer <= std::min(kLastResultsLayer, NL); ++layer) {
    rows.push_back(layerTable.NewRow());
    rows.back().Set("Layer", layer);
  }
  return rows;
}

void ClearLayerRows(LayerRows& rows) {
  int layer = -1;
  for (ResultsRow& row : rows) {
    row.Clear();
    row.Set("Layer", layer++);
  }
}

void InsertOutputDay(ResultsTable& results, ResultsTable& layers, const ResultsRow& day,
                     const LayerRows& dayLayers) {
  // Each INSERT is whole or nothing by itself; only the pair needs undoing
  // by hand, which costs less than a savepoint around every day.
  const bool replacing = results.Replacing() || layers.Replacing();
  const std::int64_t dbnum = results.Insert(day);
  try {
    layers.InsertRows(dayLayers);
  } catch (const db::Error&) {
    // Old rows written over or deleted in this transaction come back only
    // with the whole transaction, which the caller rolls back.
    if (replacing) throw;
    db::Connection& conn = results.Connection();
    try {
      conn.Execute("DELETE FROM " + db::QuoteName(results.Table().name) + " WHERE [dbnum] = ?",
                   {db::Value(static_cast<long long>(dbnum))});
    } catch (const db::Error&) {
      if (conn.InTransaction()) conn.ExecuteScript("ROLLBACK");
    }
    throw;
  }
}

// ---------------------------------------------------------------------------
// Daily water balance and crop writers.

namespace {

// Millimetres of a water term held in cm.
float Mm(float cm) { return 10.0f * cm; }

// The layer rows 0 .. min(10, NL) that exist, with their layer numbers.
template <typename Fill>
void ForSoilLayerRows(LayerRows& layers, int NL, Fill fill) {
  for (int i = 0; i <= std::min(kLastResultsLayer, NL); ++i) {
    ResultsRow* row = LayerRow(layers, i);
    if (row == nullptr) return;
    fill(*row, i);
  }
}

}  // namespace

void WriteWaterBalanceDaily(const soil::SoilProfile& profile, ResultsRow& Results,
                            LayerRows& Layers, float DayRain, float DaySrad, float DayTmax,
                            float DayTmin) {
  Results.Set("EPAC", Mm(profile.CumEP));
  Results.Set("EPAD", Mm(profile.ep));
  Results.Set("ESAC", Mm(profile.CumSoilEvap));
  Results.Set("ESAD", Mm(profile.SoilEvap));
  Results.Set("ETAC", Mm(profile.CumET));
  Results.Set("ETAD", Mm(profile.ep) + Mm(profile.SoilEvap));
  Results.Set("EOAD", Mm(profile.PotET));
  Results.Set("SRAA", DaySrad);
  Results.Set("TMNA", DayTmin);
  Results.Set("TMXA", DayTmax);
  Results.Set("SWXD", Mm(profile.ExtractableSW));
  Results.Set("ROFC", Mm(profile.CumRunoff));
  Results.Set("DRNC", Mm(profile.CumDrain));
  Results.Set("PREC", Mm(profile.CumRain));
  Results.Set("Rain", Mm(DayRain));
  Results.Set("IRRC", profile.CumIrrig);  // the water balance keeps it in mm
  Results.Set("POND", Mm(profile.Pond));
  Results.Set("PONDMX", Mm(profile.PondMax));
  ForSoilLayerRows(Layers, profile.NL, [&](ResultsRow& row, int i) {
    row.Set("SW", profile.SW[i]);
    row.Set("ST", profile.ST[i]);
    row.Set("BD", profile.BD[i]);
    row.Set("SWCN", profile.SWCN[i] * 0.041666668f);  // cm d-1 / 24 = cm h-1
  });
}

namespace {

template <typename Crop>
void WriteStressFactors(const Crop& crop, ResultsRow& row) {
  row.Set("ColdFac", crop.ColdFac);
  row.Set("DrghtFac", crop.DrghtFac);
  row.Set("HeatFac", crop.HeatFac);
  row.Set("NitroFac", crop.NitroFac);
  row.Set("PhosFac", crop.PhosFac);
  row.Set("PhotoFac", crop.PhotoFac);
}

template <typename Crop>
void WriteRootLayers(const Crop& crop, LayerRows& Layers, int NL) {
  ForSoilLayerRows(Layers, NL, [&](ResultsRow& row, int i) { row.Set("RWADL", crop.RWADL[i]); });
}

}  // namespace

void WriteSimpleCropDaily(const SimpleCrop& crop, ResultsRow& Results, LayerRows& Layers,
                          float RelTT, int NL) {
  const float CWAD = 10.0f * crop.ShootWt;  // g m-2 x 10 = kg ha-1
  Results.Set("RelatvTT", RelTT);
  Results.Set("dThrTime", crop.dThrTime);
  Results.Set("LAI", crop.LAI);
  Results.Set("RadUseEf", crop.RadUseEf);
  Results.Set("dBiomass", crop.dBiomass);
  Results.Set("RootDep", crop.RootDep);
  Results.Set("CWAD", CWAD);
  Results.Set("GWAD", crop.Mature ? CWAD * crop.HrvIndex : 0.0f);
  Results.Set("RWAD", 10.0f * crop.RootWt);
  WriteStressFactors(crop, Results);
  WriteRootLayers(crop, Layers, NL);
}

std::string PhaseDescription(int CropPhase) {
  switch (CropPhase) {
    case 0: return "Until emergence";
    case 1: return "Until induction";
    case 2: return "Until end veg.";
    case 3: return "Until end ear";
    case 4: return "Until maturity";
    default: return "";
  }
}

namespace {

// Masses of the two plant components in kg ha-1 (g per plant x F).
struct ComponentMasses {
  float L[3] = {};  // leaf
  float R[3] = {};  // stem reserves
  float S[3] = {};  // stem with reserves
  float G[3] = {};  // grain
  float C[3] = {};  // canopy: stem, leaf and grain
  float T[3] = {};  // root
};

// The masses of components 1..computed; the others stay 0.
ComponentMasses MassesOf(const ComplexCrop& crop, float F, int computed) {
  ComponentMasses m;
  for (int k = 1; k <= std::clamp(computed, 0, 2); ++k) {
    m.L[k] = F * crop.LeafMass[k];
    m.R[k] = F * crop.StemRes[k];
    m.S[k] = F * crop.StemMass[k] + m.R[k];
    m.G[k] = F * crop.GrainMass[k];
    m.C[k] = m.S[k] + m.L[k] + m.G[k];
    m.T[k] = F * crop.RootMass[k];
  }
  return m;
}

float SumOver(const float (&values)[3], int components) {
  float sum = 0;
  for (int k = 1; k <= std::clamp(components, 0, 2); ++k) sum += values[k];
  return sum;
}

// The crop columns shared by the daily and the seasonal row.
void WriteComplexCropColumns(const ComplexCrop& crop, const ComponentMasses& m, ResultsRow& row) {
  const int n = crop.Components;
  row.Set("leafEq", crop.leafEq);
  row.Set("PhaseDes", crop.PhaseDes);
  row.Set("LAI", crop.LAI);
  row.Set("LWAD", SumOver(m.L, n));
  row.Set("SWAD", SumOver(m.S, n));
  row.Set("StemResAD", SumOver(m.R, n));
  row.Set("GWAD", SumOver(m.G, n));
  row.Set("CWAD", SumOver(m.C, n));
  row.Set("RWAD", SumOver(m.T, n));
  row.Set("LWAT", m.L[2]);
  row.Set("SWAT", m.S[2]);
  row.Set("StemResAT", m.R[2]);
  row.Set("GWAT", m.G[2]);
  row.Set("CWAT", m.C[2]);
  row.Set("RWAT", m.T[2]);
}

}  // namespace

void WriteComplexCropDaily(ComplexCrop& crop, ResultsRow& Results, LayerRows& Layers, float F,
                           int NL) {
  crop.PhaseDes = PhaseDescription(crop.CropPhase);
  WriteComplexCropColumns(crop, MassesOf(crop, F, crop.Components), Results);
  WriteStressFactors(crop, Results);
  Results.Set("RootDep", crop.RootDep);
  WriteRootLayers(crop, Layers, NL);
}

void WriteComplexCropSeasonal(const ComplexCrop& crop, ResultsRow& Seasonal, float F) {
  const ComponentMasses m = MassesOf(crop, F, 2);
  WriteComplexCropColumns(crop, m, Seasonal);
  const float canopy = m.C[1] + m.C[2];
  Seasonal.Set("HIAM", m.C[1] != 0 && crop.Mature ? (m.G[1] + m.G[2]) / canopy : 0.0f);
  WriteStressFactors(crop, Seasonal);
}

// ---------------------------------------------------------------------------
// Soil biochemistry writers.

const std::vector<std::string>& SoilBiochemistryColumns() {
  static const std::vector<std::string> columns = {
      "C_FertBl",   "C_ActInoBl", "C_SloInoBl", "C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl",
      "C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "N_FertBl",   "N_LabileBl", "N_Sol",
      "N_ActOrgBl", "N_SloOrgBl", "N_ResOrgBl", "N_RapFOMBl", "N_SloFOMBl", "NLCC",
      "N_Vol",      "N_Plants",   "NIAD",       "NOAD",       "N_Harvst",   "N_Fix",
      "P_FertBl",   "P_ActInoBl", "P_SloInoBl", "P_LabileBl", "P_Sol",      "P_ActOrgBl",
      "P_SloOrgBl", "P_ResOrgBl", "P_RapFOMBl", "P_Plants",   "P_Harvst",   "C_RapFOMAb",
      "C_IntFOMAb", "C_SloFOMAb", "N_RapFOMAb", "N_SloFOMAb", "P_RapFOMAb", "C_StDead",
      "N_StDead",   "P_StDead",   "C_CO2",      "C_In",       "C_Out",      "C_Net",
      "N_In",       "N_Out",      "N_Net",      "P_In",       "P_Out",      "P_Net"};
  return columns;
}

namespace {

// A pool at a layer; 0 for a pool the element does not size or a layer
// outside its range.
double At(const soil::PoolArray& pool, int layer) {
  return layer < pool.Lower() || layer > pool.Upper() ? 0.0 : pool[layer];
}

// Sum over the soil layers 1..NL, formed in Double.
double LayerSum(const soil::PoolArray& pool, int NL) {
  double sum = 0;
  for (int i = 1; i <= NL; ++i) sum += At(pool, i);
  return sum;
}

// The same sum as the results store it, a Single.
float SoilSum(const soil::PoolArray& pool, int NL) { return static_cast<float>(LayerSum(pool, NL)); }

void WriteSoilSums(ResultsRow& Results, const soil::ElementPools& C, const soil::ElementPools& N,
                   const soil::ElementPools& P, int NL) {
  Results.Set("C_FertBl", SoilSum(C.Fert, NL));
  Results.Set("C_ActInoBl", SoilSum(C.ActIno, NL));
  Results.Set("C_SloInoBl", SoilSum(C.SloIno, NL));
  Results.Set("C_ActOrgBl", SoilSum(C.ActOrg, NL));
  Results.Set("C_SloOrgBl", SoilSum(C.SloOrg, NL));
  Results.Set("C_ResOrgBl", SoilSum(C.ResOrg, NL));
  Results.Set("C_RapFOMBl", SoilSum(C.RapFOM, NL));
  Results.Set("C_IntFOMBl", SoilSum(C.IntFOM, NL));
  Results.Set("C_SloFOMBl", SoilSum(C.SloFOM, NL));
  Results.Set("N_FertBl", SoilSum(N.Fert, NL));
  Results.Set("N_LabileBl", SoilSum(N.Labile, NL));
  Results.Set("N_Sol", SoilSum(N.Sol, NL));
  Results.Set("N_ActOrgBl", SoilSum(N.ActOrg, NL));
  Results.Set("N_SloOrgBl", SoilSum(N.SloOrg, NL));
  Results.Set("N_ResOrgBl", SoilSum(N.ResOrg, NL));
  Results.Set("N_RapFOMBl", SoilSum(N.RapFOM, NL));
  Results.Set("N_SloFOMBl", SoilSum(N.SloFOM, NL));
  Results.Set("N_Plants", SoilSum(N.Plants, NL));
  Results.Set("NIAD", SoilSum(N.Labile, NL));
  const double organicN = LayerSum(N.ActOrg, NL) + LayerSum(N.SloOrg, NL) + LayerSum(N.ResOrg, NL);
  Results.Set("NOAD", static_cast<float>(organicN));
  Results.Set("P_FertBl", SoilSum(P.Fert, NL));
  Results.Set("P_ActInoBl", SoilSum(P.ActIno, NL));
  Results.Set("P_SloInoBl", SoilSum(P.SloIno, NL));
  Results.Set("P_LabileBl", SoilSum(P.Labile, NL));
  Results.Set("P_Sol", SoilSum(P.Sol, NL));
  Results.Set("P_ActOrgBl", SoilSum(P.ActOrg, NL));
  Results.Set("P_SloOrgBl", SoilSum(P.SloOrg, NL));
  Results.Set("P_ResOrgBl", SoilSum(P.ResOrg, NL));
  Results.Set("P_RapFOMBl", SoilSum(P.RapFOM, NL));
  Results.Set("P_Plants", SoilSum(P.Plants, NL));
}

double StandingDead(const soil::ElementPools& pools) {
  return At(pools.RapFOM, -1) + At(pools.IntFOM, -1) + At(pools.SloFOM, -1);
}

double CO2OfLayer(const soil::ElementFluxes& CFluxes, int i) {
  return At(CFluxes.ActInoCO2, i) + At(CFluxes.ActOrgCO2, i) + At(CFluxes.SloOrgCO2, i) +
         At(CFluxes.ResOrgCO2, i) + At(CFluxes.RapFOMCO2, i) + At(CFluxes.IntFOMCO2, i) +
         At(CFluxes.SloFOMCO2, i);
}

double CarbonOfLayer(const soil::ElementPools& C, int i) {
  return At(C.Fert, i) + At(C.ActIno, i) + At(C.SloIno, i) + At(C.ActOrg, i) + At(C.SloOrg, i) +
         At(C.ResOrg, i) + At(C.RapFOM, i) + At(C.IntFOM, i) + At(C.SloFOM, i);
}

}  // namespace

void WriteSoilBiochemistryDaily(ResultsRow& Results, LayerRows& Layers,
                                const soil::ElementFluxes& CFluxes, const soil::ElementPools& C,
                                const soil::ElementPools& N, const soil::ElementPools& P,
                                const soil::SoilBioTotals& totals, int NL) {
  WriteSoilSums(Results, C, N, P, NL);
  for (int i = -1; i <= std::min(kLastResultsLayer, NL); ++i) {
    ResultsRow* row = LayerRow(Layers, i);
    if (row == nullptr) break;
    row->Set("NIADL", At(N.Labile, i));
    row->Set("C_Tot", CarbonOfLayer(C, i));
    row->Set("C_CO2_lay", CO2OfLayer(CFluxes, i));
    row->Set("C_ActOrg", At(C.ActOrg, i));
    row->Set("C_SloOrg", At(C.SloOrg, i));
    row->Set("C_ResOrg", At(C.ResOrg, i));
    row->Set("C_RapFOM", At(C.RapFOM, i));
    row->Set("C_IntFOM", At(C.IntFOM, i));
    row->Set("C_SloFOM", At(C.SloFOM, i));
  }
  Results.Set("NLCC", N.Leached);
  // N waiting for volatilization from fertilizer and from residues.
  Results.Set("N_Vol", N.ResVolatile + N.FertVolatile);
  Results.Set("N_Harvst", N.Harvested);
  Results.Set("P_Harvst", P.Harvested);
  Results.Set("C_RapFOMAb", At(C.RapFOM, 0));
  Results.Set("C_IntFOMAb", At(C.IntFOM, 0));
  Results.Set("C_SloFOMAb", At(C.SloFOM, 0));
  Results.Set("N_RapFOMAb", At(N.RapFOM, 0));
  Results.Set("N_SloFOMAb", At(N.SloFOM, 0));
  Results.Set("P_RapFOMAb", At(P.RapFOM, 0));
  Results.Set("C_StDead", StandingDead(C));
  Results.Set("N_StDead", StandingDead(N));
  Results.Set("P_StDead", StandingDead(P));
  Results.Set("C_CO2", totals.CO2Total);
  Results.Set("N_Fix", N.Fixed);
  Results.Set("C_In", totals.CInTotal);
  Results.Set("C_Out", totals.COutTotal);
  Results.Set("C_Net", totals.CInTotal - totals.COutTotal);
  Results.Set("N_In", totals.NInTotal);
  Results.Set("N_Out", totals.NOutTotal);
  Results.Set("N_Net", totals.NInTotal - totals.NOutTotal);
  Results.Set("P_In", totals.PInTotal);
  Results.Set("P_Out", totals.POutTotal);
  Results.Set("P_Net", totals.PInTotal - totals.POutTotal);
}

void CopySoilBiochemistryToSeasonal(const ResultsRow& Results, ResultsRow& Seasonal) {
  for (const std::string& column : SoilBiochemistryColumns())
    Seasonal.Set(column, Results.Get(column));
}

}  // namespace kelvo::data
