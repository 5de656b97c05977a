// The results writers of a run: the daily water balance, simple crop,
// complex crop and soil biochemistry values of an output day's Results row
// and its Results_Layer rows, and the crop and soil values of a season's
// Results_Seasonal row, with the fixed unit conversions between the model
// (cm, g m-2, g per plant) and the results tables (mm, kg ha-1).
//
// The run driver makes the rows (ResultsTable::NewRow, NewLayerRows), sets
// their key columns, lets the writers fill the value columns and inserts
// them through the tables' prepared statements (InsertOutputDay, Insert).
// The writers themselves never touch the database, so they work inside any
// transaction grouping the driver chooses.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/data/ComplexCrop.h"
#include "model/data/SimpleCrop.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

namespace kelvo::data {

// Results are written for layers -1 (standing dead), 0 (surface) and the
// soil layers up to this one.
inline constexpr int kLastResultsLayer = 10;

// The columns of a results table with their positions by name, letter case
// ignored: the writers name a few hundred columns of every output day, so the
// names are found in a small open-addressing hash table rather than by a walk
// through the columns.
//
// The writers name their columns with string literals, a few hundred every
// output day: FindLiteral remembers each literal's column by the literal's
// address (a literal never changes), so a name is looked up once per run.
class ResultsColumns {
 public:
  explicit ResultsColumns(db::TableInfo table);
  const db::TableInfo& Table() const { return table_; }
  // The column's index in the table; -1 when it has no such column.
  int Find(std::string_view column) const;
  // Find for a name that is a string literal (size characters at name).
  int FindLiteral(const char* name, std::size_t size) const;

 private:
  std::size_t Slot(std::string_view name) const;  // first slot to probe
  db::TableInfo table_;
  std::vector<int> slots_;  // column index per slot, -1 free; size a power of 2
  struct Literal {
    const char* name = nullptr;  // address of the literal; nullptr: free slot
    int index = -1;              // its column, -1 when none
  };
  mutable std::vector<Literal> literals_;  // by address; size a power of 2
};

// One row of a results table being filled: a value (Null at first) for each
// column the table has in the open results file.
class ResultsRow {
 public:
  ResultsRow() = default;
  explicit ResultsRow(std::shared_ptr<const ResultsColumns> columns);

  // Sets a column (letter case ignored), converted as the column stores it
  // (a Single column rounds to 32 bits). A column the table lacks, or a value
  // it refuses, is the field setter's warning in the run log, and the row is
  // left as it was. A name given as a string literal is found once per run.
  void Set(std::string_view column, const db::Value& value) {
    SetAt(columns_ ? columns_->Find(column) : -1, column, value);
  }
  template <std::size_t N>
  void Set(const char (&column)[N], const db::Value& value) {
    SetAt(columns_ ? columns_->FindLiteral(column, N - 1) : -1, std::string_view(column, N - 1),
          value);
  }
  // Every column back to Null (the row is filled again for another day).
  void Clear();
  // The column's value; Null when unset or when the table has no such column.
  const db::Value& Get(std::string_view column) const;
  // The column's number; 0 when Null or not a number.
  double Number(std::string_view column) const;

  const db::TableInfo& Table() const { return columns_->Table(); }
  const std::vector<db::Value>& Values() const { return values_; }

 private:
  void SetAt(int index, std::string_view column, const db::Value& value);
  std::shared_ptr<const ResultsColumns> columns_;
  std::vector<db::Value> values_;
};

// The day's Results_Layer rows, for layers -1 .. min(10, NL) in layer order:
// element 0 is layer -1.
using LayerRows = std::vector<ResultsRow>;

// The row of layer i (-1 ..) in rows; nullptr when rows do not reach it.
ResultsRow* LayerRow(LayerRows& rows, int layer);

// A table of the open results file ("Results", "Results_Layer" or
// "Results_Seasonal") with its INSERT prepared once for every column but
// dbnum. Throws db::Error when the file has no such table.
//
// A re-run may write its rows over the old rows of its experiment instead
// of deleting them first (ReplaceRowsOf): a row deleted one by one costs
// about what it cost to insert (the table and its key index are searched
// and rebalanced for every row), while a row written over one with the same
// key changes neither the key index nor the table's shape.
class ResultsTable {
 public:
  ResultsTable(db::Connection& RdbConn, std::string_view table);

  // A new row of this table, every column Null.
  ResultsRow NewRow() const;
  // Inserts the row (its table must be this table); returns its dbnum. A
  // refused row (a duplicate key) throws db::Error, and the caller's
  // transaction decides what stays. While old rows are being replaced, the
  // row is written over the next old row in place when that one has the
  // same key (and takes its dbnum).
  std::int64_t Insert(const ResultsRow& row);
  // Inserts the rows (all of this table) in their order through one INSERT
  // of several rows, so they take consecutive dbnums; all of them or, on a
  // failure (db::Error thrown on), none. While old rows are being replaced,
  // each row goes as Insert puts it, and a failure leaves the rows written
  // before it: the caller's transaction, which holds the old rows, is then
  // rolled back whole.
  void InsertRows(const std::vector<ResultsRow>& rows);

  // Takes the table's rows of the experiment ExpID (an earlier run's), in
  // stored order, as the rows that this run's next rows replace: each row
  // inserted next is written over the next old row when both have the same
  // key (the columns of the table's unique index led by ExpID), keeping that
  // row's dbnum; at the first row whose key differs, the old rows not yet
  // written over are deleted and that row and every later one inserted. So
  // the experiment's rows stay in the order of its days, and a re-run of an
  // experiment whose days are unchanged writes every row in place. Must run
  // inside the transaction that commits the first new rows; the old rows
  // not yet replaced are deleted before any commit (DeleteRowsNotReplaced).
  // Returns the number of old rows taken; 0 (nothing taken) when the table
  // has no such key: the caller deletes the experiment's rows itself.
  std::size_t ReplaceRowsOf(double ExpID);
  // Deletes the old rows taken by ReplaceRowsOf that no new row has
  // replaced, and ends the replacing: every later row is inserted.
  void DeleteRowsNotReplaced();
  // Ends the replacing without deleting: after a rollback, which brought the
  // old rows back as they were.
  void ForgetRowsToReplace();
  // Whether old rows wait to be replaced.
  bool Replacing() const { return nextOld_ < oldRows_.size(); }

  const db::TableInfo& Table() const { return columns_->Table(); }
  db::Connection& Connection() { return conn_; }

 private:
  // Writes row over the old row dbnum when that row has row's key; false
  // (nothing written) when it has not.
  bool WriteOver(std::int64_t dbnum, const ResultsRow& row);

  db::Connection conn_;
  std::shared_ptr<const ResultsColumns> columns_;
  std::vector<int> insertColumns_;  // table column indexes bound in order
  db::Statement insert_;
  // INSERTs of n rows at element n - 1, prepared when first needed.
  std::vector<std::unique_ptr<db::Statement>> insertRows_;
  // Replacing old rows: their dbnums in stored order, the next to replace,
  // the UPDATE of one (the values, then dbnum and the key to match) and the
  // columns it sets and matches.
  std::vector<std::int64_t> oldRows_;
  std::size_t nextOld_ = 0;
  std::unique_ptr<db::Statement> writeOver_;
  std::vector<int> valueColumns_, keyColumns_;
};

// The Results_Layer rows of one output day: layers -1 .. min(10, NL), each
// with Layer set (the driver adds the other key columns).
LayerRows NewLayerRows(const ResultsTable& layerTable, int NL);

// The layer rows back to Null but for their Layer (NewLayerRows' rows
// filled again for another day).
void ClearLayerRows(LayerRows& rows);

// Inserts an output day's Results row and its layer rows: all of them or, on
// a failure (db::Error thrown on), none. Called inside the caller's
// transaction; when the layer rows are refused, the day's Results row is
// deleted again, and should that fail too the caller's transaction is rolled
// back, so that no day is ever left in part. While old rows are being
// replaced (ResultsTable::ReplaceRowsOf), a failure leaves the undoing to
// the caller's rollback of the whole transaction, which holds the old rows.
void InsertOutputDay(ResultsTable& results, ResultsTable& layers, const ResultsRow& day,
                     const LayerRows& dayLayers);

// Water terms of the day into Results (cm x 10 = mm; IRRC already in mm;
// weather unchanged) and SW, ST, BD, SWCN (cm d-1 / 24 = cm h-1) into the
// layer rows 0 .. min(10, NL); the layer -1 row is left alone.
void WriteWaterBalanceDaily(const soil::SoilProfile& profile, ResultsRow& Results,
                            LayerRows& Layers, float DayRain, float DaySrad, float DayTmax,
                            float DayTmin);

// The simple crop's day into Results (masses g m-2 x 10 = kg ha-1; GWAD =
// CWAD x HrvIndex once Mature) and RWADL (g m-2, as held) into the layer rows
// 0 .. min(10, NL).
void WriteSimpleCropDaily(const SimpleCrop& crop, ResultsRow& Results, LayerRows& Layers,
                          float RelTT, int NL);

// The phase description of a complex crop phase: 0 "Until emergence", 1
// "Until induction", 2 "Until end veg.", 3 "Until end ear", 4 "Until
// maturity", any other an empty text.
std::string PhaseDescription(int CropPhase);

// The complex crop's day into Results (g per plant x F = kg ha-1, F = 10 x
// population; sums over the components 1..Components, the "AT" columns the
// tillers alone) and RWADL into the layer rows 0 .. min(10, NL). Sets the
// crop's PhaseDes from CropPhase first.
void WriteComplexCropDaily(ComplexCrop& crop, ResultsRow& Results, LayerRows& Layers, float F,
                           int NL);

// The complex crop's season into Results_Seasonal: the daily columns with
// the PhaseDes of the last daily write, and HIAM = grain / canopy of both
// components when the main shoot's canopy is not 0 and the crop is mature.
void WriteComplexCropSeasonal(const ComplexCrop& crop, ResultsRow& Seasonal, float F);

// The 54 soil summary columns shared by Results and Results_Seasonal, in
// the order the seasonal copy takes them.
const std::vector<std::string>& SoilBiochemistryColumns();

// The soil carbon, nitrogen and phosphorus state into Results (sums over
// soil layers 1..NL, surface (0) and standing dead (-1) values, the
// leaching, volatilization, harvest and fixation terms and the run totals)
// and into the layer rows -1 .. min(10, NL) (NIADL, C_Tot, C_CO2_lay and the
// six organic C pools). Pools in kg ha-1, copied unchanged.
void WriteSoilBiochemistryDaily(ResultsRow& Results, LayerRows& Layers,
                                const soil::ElementFluxes& CFluxes, const soil::ElementPools& C,
                                const soil::ElementPools& N, const soil::ElementPools& P,
                                const soil::SoilBioTotals& totals, int NL);

// Copies the 54 soil columns of a Results row (the last output day's) into
// the season's row, Nulls included.
void CopySoilBiochemistryToSeasonal(const ResultsRow& Results, ResultsRow& Seasonal);

}  // namespace kelvo::data
