// Writing results the way a run does: per simulated day one row of 110
// columns into Results and 12 rows of 14 columns into Results_Layer, through
// prepared statements, grouped in transactions of a number of days.
// Reports rows per second.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kelvo::db;

namespace {

constexpr int kResultsValues = 104;  // REAL columns after the 6 key and text columns
constexpr int kLayerValues = 9;      // REAL columns after the 4 key columns
constexpr int kLayers = 12;          // layers -1 to 10

std::string Schema() {
  std::string s = "CREATE TABLE [Results] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "[ExpID] DOUBLE, [RcID] DOUBLE, [Year] SMALLINT, [DOY] SMALLINT, "
                  "[Date] DATETIME, [PhaseDes] CHAR(15) COLLATE NOCASE";
  for (int i = 0; i < kResultsValues; ++i) s += ", [V" + std::to_string(i) + "] REAL";
  s += ");\nCREATE UNIQUE INDEX [Results_Key] ON [Results] ([ExpID],[RcID],[Year],[DOY]);\n";
  s += "CREATE TABLE [Results_Layer] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, "
       "[ExpID] DOUBLE, [RcID] DOUBLE, [Date] DATETIME, [Layer] SMALLINT";
  for (int i = 0; i < kLayerValues; ++i) s += ", [L" + std::to_string(i) + "] REAL";
  s += ");\nCREATE UNIQUE INDEX [Results_Layer_Key] ON [Results_Layer] "
       "([ExpID],[RcID],[Date],[Layer]);\n";
  return s;
}

// "INSERT INTO [T] VALUES (NULL,?,?,...)": dbnum numbered by the database.
std::string Insert(const char* table, int columns) {
  std::string sql = "INSERT INTO " + QuoteName(table) + " VALUES (NULL";
  for (int i = 0; i < columns; ++i) sql += ",?";
  return sql + ")";
}

// Writes `days` simulated days, committing every `daysPerTransaction` days.
// Each day's writes sit in a nested transaction of their own, so a day that
// fails can be undone alone while the finished days are kept.
void WriteDays(Connection& c, int days, int daysPerTransaction) {
  Statement results(c, Insert("Results", 6 + kResultsValues));
  Statement layer(c, Insert("Results_Layer", 4 + kLayerValues));
  const double expId = 20240101120000.0, rcId = 20240101120001.0;
  for (int first = 0; first < days; first += daysPerTransaction) {
    Transaction tx(c);
    for (int d = first; d < days && d < first + daysPerTransaction; ++d) {
      Transaction day(c);
      const double date = 36526.0 + d;
      results.Bind(1, expId).Bind(2, rcId).Bind(3, 2000 + d / 365).Bind(4, 1 + d % 365);
      results.Bind(5, date).Bind(6, "Until maturity");
      for (int i = 0; i < kResultsValues; ++i)
        results.Bind(7 + i, static_cast<double>(static_cast<float>(d * 0.01 + i)));
      results.Execute();
      for (int l = -1; l <= 10; ++l) {
        layer.Bind(1, expId).Bind(2, rcId).Bind(3, date).Bind(4, l);
        for (int i = 0; i < kLayerValues; ++i)
          layer.Bind(5 + i, static_cast<double>(static_cast<float>(l * 0.1 + i + d * 0.001)));
        layer.Execute();
      }
      day.Commit();
    }
    tx.Commit();
  }
}

fs::path FreshFile() {
  // One file per process: several benchmark runs may share the machine.
  static const fs::path p =
      fs::temp_directory_path() / ("kelvo_bench_results_" + std::to_string(getpid()) + ".Rdb");
  static const struct Cleanup {
    ~Cleanup() { fs::remove(p); }
  } cleanup;
  fs::remove(p);
  Connection c(p.string(), Connection::Mode::Create);
  c.ExecuteScript(Schema());
  return p;
}

// The same rows added through recordsets, field by field, as a writer that
// assigns each column by name does.
void WriteDaysThroughRecordsets(Connection& c, int days, int daysPerTransaction) {
  std::vector<std::string> names, layerNames;
  for (int i = 0; i < kResultsValues; ++i) names.push_back("V" + std::to_string(i));
  for (int i = 0; i < kLayerValues; ++i) layerNames.push_back("L" + std::to_string(i));
  const double expId = 20240101120000.0, rcId = 20240101120001.0;
  Recordset results(c, "SELECT * FROM [Results] WHERE [ExpID] = ?", {expId});
  Recordset layer(c, "SELECT * FROM [Results_Layer] WHERE [ExpID] = ?", {expId});
  for (int first = 0; first < days; first += daysPerTransaction) {
    Transaction tx(c);
    for (int d = first; d < days && d < first + daysPerTransaction; ++d) {
      Transaction day(c);
      const double date = 36526.0 + d;
      results.AddNew();
      results.SetValue("ExpID", expId);
      results.SetValue("RcID", rcId);
      results.SetValue("Year", 2000 + d / 365);
      results.SetValue("DOY", 1 + d % 365);
      results.SetValue("Date", date);
      results.SetValue("PhaseDes", "Until maturity");
      for (int i = 0; i < kResultsValues; ++i) results.SetValue(names[static_cast<size_t>(i)], d * 0.01 + i);
      results.Update();
      for (int l = -1; l <= 10; ++l) {
        layer.AddNew();
        layer.SetValue("ExpID", expId);
        layer.SetValue("RcID", rcId);
        layer.SetValue("Date", date);
        layer.SetValue("Layer", l);
        for (int i = 0; i < kLayerValues; ++i)
          layer.SetValue(layerNames[static_cast<size_t>(i)], l * 0.1 + i + d * 0.001);
        layer.Update();
      }
      day.Commit();
    }
    tx.Commit();
  }
}

// Arguments: simulated days to write, and days per transaction (1 = one
// transaction per output day, whose commit waits for the disk each time).
// Each iteration writes into a fresh file.
template <void (*Write)(Connection&, int, int)>
void BM_Write(benchmark::State& state) {
  const int days = static_cast<int>(state.range(0));
  const int perTx = static_cast<int>(state.range(1));
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path p = FreshFile();
    Connection c(p.string());
    state.ResumeTiming();
    Write(c, days, perTx);
    rows += static_cast<std::int64_t>(days) * (1 + kLayers);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["days/tx"] = perTx;
}
BENCHMARK_TEMPLATE(BM_Write, WriteDays)
    ->Name("BM_WriteResults")
    ->Args({365, 1})
    ->Args({3650, 30})
    ->Args({3650, 365})
    ->Args({3650, 3650})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_Write, WriteDaysThroughRecordsets)
    ->Name("BM_WriteResultsRecordset")
    ->Args({3650, 365})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A file holding ten years of results, for the readers.
std::string WrittenFile() {
  fs::path p = FreshFile();
  Connection c(p.string());
  WriteDays(c, 3650, 365);
  return p.string();
}

// The query of the readers: one experiment's layer rows in date and layer order.
const char* kLayerQuery =
    "SELECT * FROM [Results_Layer] WHERE [ExpID] = ? ORDER BY [Date], [Layer]";

// Reading the written rows back through a recordset and its fields.
void BM_ReadResultsRecordset(benchmark::State& state) {
  Connection c(WrittenFile());
  std::int64_t rows = 0;
  double sum = 0;
  for (auto _ : state) {
    Recordset rs(c, kLayerQuery, {20240101120000.0});
    const int sw = rs.FindField("L0");
    while (!rs.Eof()) {
      sum += rs.GetValue(sw).AsReal();
      rs.MoveNext();
      ++rows;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadResultsRecordset)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows read with a bare statement: what SQLite itself costs.
void BM_ReadResultsStatement(benchmark::State& state) {
  Connection c(WrittenFile());
  std::int64_t rows = 0;
  double sum = 0;
  for (auto _ : state) {
    Statement st(c, kLayerQuery);
    st.Bind(1, 20240101120000.0);
    while (st.Step()) {
      for (int i = 0; i < st.ColumnCount(); ++i) benchmark::DoNotOptimize(st.ColumnValue(i));
      sum += st.ColumnDouble(5);
      ++rows;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadResultsStatement)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
