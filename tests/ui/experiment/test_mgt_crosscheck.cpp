// What "Validate..." says the run will do with each management row, checked
// against what the run does, on every experiment of the public DSSAT data
// (the shared set and the coverage set, one test each) and of a small file
// of the codes a run does not take: every row Validate says the run skips or
// plants nothing by, the run does not apply (a component whose planting code
// Validate says plants nothing gets no planting); every row whose planting,
// automatic row or harvest code Validate says ends the run, the run ends on;
// and every row the run tells it did not apply, plants nothing by or ends
// on, Validate named first with the same outcome. Only where the run tells
// of the seasons that reach a row may Validate have said instead that, from
// some day on, only the run knows which rows the seasons reach; a row's own
// dates, values and codes Validate always knows. The run never tells a row it
// applied as not applied. Both sides are heard through
// data::SetRowToldListener, which hears each telling with the row it names,
// right after its line: each telling must be a line of Validate's list or
// of the run log that names the row. A run stopped early by the end of its
// weather tells the rows it never reached, which Validate cannot foresee:
// such tellings are the run's alone. The imports of the files are checked
// against the run too: no code the import tells as one the run refuses is
// the code of a row the run applied, and every code the run refuses a row
// for (a residue type, tillage implement or fertilizer type the system
// database lacks, an irrigation method the model does not use) the import
// told. Rows are counted as the run counts them: the copies of one row that
// a level shared by several components of an experiment gives each of them
// (the same values, the same place among the component's rows of that
// content) are one row, applied when any of them is applied and told when
// any of them is told.
#include "ExpFixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <tuple>

#include "foundation/Numeric.h"
#include "foundation/ParameterCodes.h"
#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/data/Management.h"
#include "model/data/MgtSeasons.h"
#include "platform/db/Catalog.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

using data::RowFate;
using RowKey = std::pair<std::string, std::int64_t>;  // table, dbnum

const char* FateName(RowFate fate) {
  switch (fate) {
    case RowFate::Applied: return "applied";
    case RowFate::NotApplied: return "not applied";
    case RowFate::PlantsNothing: return "plants nothing";
    case RowFate::EndsRun: return "ends the run";
    case RowFate::OnlyRunKnows: return "only the run knows";
    case RowFate::NotInSeason: return "not applied in a season";
  }
  return "?";
}

// The copies of one row that a level shared by several components of an
// experiment gives each of them, as one row: each scheduled row of a
// component by the first row (lowest dbnum) of the experiment that holds
// the same values (all but its keys) at the same place among its own
// component's rows of those values. A row of any other table is its own.
class RowCopies {
 public:
  explicit RowCopies(const std::string& xdbPath) {
    db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
    for (const data::ScheduledKind& kind : data::ScheduledKinds()) {
      db::Recordset rs(conn, "SELECT * FROM [" + std::string(kind.Table) + "] ORDER BY [dbnum]");
      // (ExpID, content, occurrence) -> first dbnum; (ExpID, RcID, content) -> count.
      std::map<std::tuple<std::string, std::string, int>, std::int64_t> first;
      std::map<std::tuple<std::string, std::string, std::string>, int> seen;
      for (; !rs.Eof(); rs.MoveNext()) {
        std::string content, exp, rc;
        std::int64_t dbnum = -1;
        for (int i = 0; i < rs.FieldCount(); ++i) {
          const db::Value& v = rs.GetValue(i);
          const std::string& name = rs.FieldName(i);
          const std::string text = v.IsNull() ? std::string("\x01") : v.ToText();
          if (db::SameName(name, "dbnum"))
            dbnum = v.AsInteger();
          else if (db::SameName(name, "ExpID"))
            exp = text;
          else if (db::SameName(name, "RcID"))
            rc = text;
          else
            content += text + '\x1f';
        }
        const int occurrence = seen[{exp, rc, content}]++;
        const auto at = first.emplace(std::make_tuple(exp, content, occurrence), dbnum).first;
        copyOf_[{kind.Table, dbnum}] = at->second;
      }
    }
  }
  RowKey Of(const RowKey& row) const {
    const auto it = copyOf_.find(row);
    return it == copyOf_.end() ? row : RowKey{row.first, it->second};
  }

 private:
  std::map<RowKey, std::int64_t> copyOf_;
};

// What one side told of each row (its copies one row, RowCopies).
struct Heard {
  explicit Heard(const RowCopies& rowCopies) : copies(&rowCopies) {}
  const RowCopies* copies;
  std::map<RowKey, std::set<RowFate>> fates;
  std::set<std::pair<RowKey, RowFate>> ownRow;  // told of the row itself, not of its seasons
  std::set<std::pair<RowKey, RowFate>> notOfStop;  // told other than of an unforeseen stop
  void Add(const data::RowTold& told) {
    for (std::int64_t dbnum : told.Rows) {
      const RowKey row = copies->Of({told.Table, dbnum});
      fates[row].insert(told.Fate);
      if (!told.OfSeasons) ownRow.insert({row, told.Fate});
      if (!told.OfStop) notOfStop.insert({row, told.Fate});
    }
  }
  bool Has(const RowKey& row, RowFate fate) const {
    const auto it = fates.find(row);
    return it != fates.end() && it->second.count(fate) > 0;
  }
};

// A row as the editor's grid shows it: its number among its component's rows
// of its table (the component's number in the rotation for
// Rotation_Components) and its component's title.
struct RowPlace {
  long number = 0;
  std::string title;
  double expId = 0, rcId = 0;
};
RowPlace PlaceOf(const std::string& xdbPath, const RowKey& row) {
  db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
  const std::string table = "[" + row.first + "]";
  const db::Value dbnum(row.second);
  RowPlace place;
  place.expId = conn.QueryValue("SELECT [ExpID] FROM " + table + " WHERE [dbnum] = ?", {dbnum})
                    .AsReal();
  place.rcId = conn.QueryValue("SELECT [RcID] FROM " + table + " WHERE [dbnum] = ?", {dbnum})
                   .AsReal();
  const db::Value exp(place.expId), rc(place.rcId);
  place.number =
      row.first == "Rotation_Components"
          ? conn.QueryValue("SELECT COUNT(*) FROM [Rotation_Components] WHERE [ExpID] = ? AND "
                            "([OrderNum] < (SELECT [OrderNum] FROM [Rotation_Components] WHERE "
                            "[dbnum] = ?) OR ([OrderNum] = (SELECT [OrderNum] FROM "
                            "[Rotation_Components] WHERE [dbnum] = ?) AND [dbnum] <= ?))",
                            {exp, dbnum, dbnum, dbnum})
                .AsInteger()
          : conn.QueryValue("SELECT COUNT(*) FROM " + table +
                                " WHERE [ExpID] = ? AND [RcID] = ? AND [dbnum] <= ?",
                            {exp, rc, dbnum})
                .AsInteger();
  place.title = conn.QueryValue("SELECT [Title] FROM [Rotation_Components] WHERE [ExpID] = ? AND "
                                "[RcID] = ?",
                                {exp, rc})
                    .ToText();
  return place;
}

// "Mgt_Irrigation_App row 3 of 'Maize'".
std::string RowName(const std::string& xdbPath, const RowKey& row) {
  const RowPlace place = PlaceOf(xdbPath, row);
  return row.first + " row " + std::to_string(place.number) + " of '" + place.title + "'";
}

// Whether a part of a line names row `number` by its number: "row 3" (or
// "Row 3"), or inside a range "(row 2) to day 40 of 2002 (row 7)".
bool NamesRowNumber(const std::string& part, long number) {
  static const std::regex single(R"(\b[Rr]ow (\d+)\b)");
  static const std::regex range(R"(\(row (\d+)\) to [^()]*\(row (\d+)\))");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), range);
       it != std::sregex_iterator(); ++it)
    if (std::stol((*it)[1]) <= number && number <= std::stol((*it)[2])) return true;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), single);
       it != std::sregex_iterator(); ++it)
    if (std::stol((*it)[1]) == number) return true;
  return false;
}

// The kind of scheduled rows a part of a line names first by its noun
// ("Irrigation row 3", "Tillage rows of ..."): its table; empty when it names
// none.
std::string TableNamedIn(const std::string& part) {
  std::string table;
  std::size_t first = std::string::npos;
  for (const data::ScheduledKind& k : data::ScheduledKinds()) {
    const std::size_t at = part.find(std::string(k.Noun) + " row");
    if (at < first) first = at, table = k.Table;
  }
  return table;
}

// The parts of a line, each from where it names a kind of rows by its noun
// ("Irrigation rows of ...", "Harvest row 1 of ...") to where the next
// begins; a line that names none is one part. (A component's title may hold
// "; ", so the parts are not cut there.)
std::vector<std::string> PartsOf(const std::string& line) {
  std::vector<std::size_t> starts{0};
  for (const data::ScheduledKind& k : data::ScheduledKinds()) {
    const std::string noun = std::string(k.Noun) + " row";
    for (std::size_t at = line.find(noun); at != std::string::npos; at = line.find(noun, at + 1))
      starts.push_back(at);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < starts.size(); ++i)
    parts.push_back(line.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : line.size()) -
                                               starts[i]));
  return parts;
}

// Whether the line names row `number` of its component and table by its
// number. A line that lists rows of several components or kinds ("...:
// Irrigation rows of rotation component 'A', 2 from ... (row 1) to ... (row
// 2); Fertilizer row 1 of rotation component 'B': ...") is read part by
// part, each range on its own, a part naming another component or kind of
// rows naming none of this row's.
bool NamesRowInParts(const std::string& line, const RowKey& row, const RowPlace& place) {
  const std::string component = "'" + place.title + "'";
  for (const std::string& part : PartsOf(line)) {
    if (part.find("rotation component '") != std::string::npos &&
        part.find(component) == std::string::npos)
      continue;
    const std::string table = TableNamedIn(part);
    if (!table.empty() && table != row.first) continue;
    if (NamesRowNumber(part, place.number)) return true;
  }
  return false;
}

// Whether the row is one the run reads alone of its component (the
// component's row, its first planting row, its automatic rows) and the line
// names its component.
bool NamesAloneInComponent(const std::string& line, const RowKey& row, const RowPlace& place) {
  const bool automatic =
      row.first.size() > 5 && row.first.compare(row.first.size() - 5, 5, "_Auto") == 0;
  const bool aloneInComponent = row.first == "Rotation_Components" || automatic ||
                                (row.first == "Mgt_Planting" && place.number == 1);
  return aloneInComponent && line.find("'" + place.title + "'") != std::string::npos;
}

// Whether the line names the row: by its number ("row 3", "Row 3", or one
// of the ranges "(row 2) to ... (row 7)" the line lists that holds it), or,
// for a row the run reads alone of its component (the component's row, its
// first planting row, its automatic rows), by its component; and, where it
// names a rotation component, by its own.
bool NamesRow(const std::string& line, const RowKey& row, const RowPlace& place) {
  const std::string component = "'" + place.title + "'";
  if (line.find("rotation component '") != std::string::npos &&
      line.find(component) == std::string::npos)
    return false;
  return NamesRowInParts(line, row, place) || NamesAloneInComponent(line, row, place);
}

// The last line the log holds of its warnings (of its events, for
// events), past the lines a report adds after its own.
std::string LastLine(bool events) {
  const std::vector<std::string>& lines =
      events ? StatusWindow().ListEvents() : StatusWindow().ListError();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (*it != "Experiment ended with Fatal Error" && it->rfind("* FILENAME:", 0) != 0) return *it;
  return {};
}

// The column of a table's rows that holds the code a run looks up or the
// irrigation method it decides by; nullptr for a table of neither.
const char* CodeColumnOf(const std::string& table) {
  if (const CodeLookup* lookup = CodeLookupOf(table)) return lookup->Column;
  if (table == "Mgt_Irrigation_App") return "IrrCod";
  if (table == "Mgt_Irrigation_Auto") return "IAMe";
  return nullptr;
}

// The code a row holds in its code column, without surrounding blanks.
std::string CodeOfRow(const std::string& xdbPath, const RowKey& row) {
  db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
  return Trim(conn.QueryValue("SELECT [" + std::string(CodeColumnOf(row.first)) + "] FROM [" +
                                  row.first + "] WHERE [dbnum] = ?",
                              {db::Value(row.second)})
                  .ToText());
}

// The table and code of an import's warning of a code the run refuses
// ("RESIDUES: the residue type 'IB001' of level 1 ..."; "Automatic
// irrigation: treatment 8 of '...' has the method 'IR008', ..."); nullopt
// for any other warning.
std::optional<std::pair<std::string, std::string>> CodeToldBy(const std::string& warning) {
  static const std::pair<const char*, const char*> starts[] = {
      {"IRRIGATION: the irrigation method '", "Mgt_Irrigation_App"},
      {"FERTILIZERS: the fertilizer type '", "Mgt_Fertilizer_App"},
      {"RESIDUES: the residue type '", "Mgt_Residue_App"},
      {"TILLAGE: the tillage implement '", "Mgt_Tillage_App"},
  };
  std::size_t at = std::string::npos;
  std::string table;
  for (const auto& [start, t] : starts)
    if (warning.rfind(start, 0) == 0) at = std::strlen(start), table = t;
  if (warning.rfind("Automatic irrigation: ", 0) == 0) {
    at = warning.find(" has the method '") + 17;
    table = "Mgt_Irrigation_Auto";
  }
  if (at == std::string::npos) return std::nullopt;
  return std::make_pair(table, warning.substr(at, warning.find('\'', at) - at));
}

class MgtCrossCheckTest : public ExpEditorTest {
 protected:
  void TearDown() override {
    data::SetRowToldListener(nullptr);
    ExpEditorTest::TearDown();
  }

  // Imports the soils, weather and experiment files into files named after
  // the set, validates and runs each experiment, and checks the two against
  // each other.
  void CrossCheck(const std::string& name, const std::vector<fs::path>& experimentFiles,
                  const std::vector<fs::path>& weatherFiles,
                  const std::vector<fs::path>& soilFiles) {
    if (!fs::exists(dir / "crops.cdb"))
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/crops.cdb", dir / "crops.cdb");
    const std::string xdbPath = NewFile(name + ".Xdb");
    NewFile(name + ".Rdb");
    // The system database the imports look codes up in, as the run does, and
    // the run's dictionary beside it.
    SystemDbPath = prog + "/Kelvo.Gdb";
    // The codes the imports told the run refuses: (table, code).
    std::set<std::pair<std::string, std::string>> codesTold;
    {
      db::Connection sdb(NewFile(name + ".Sdb"));
      for (const fs::path& f : soilFiles)
        ASSERT_FALSE(sol::ImportSol(sdb, f.string()).refused) << f;
      db::Connection wdb(NewFile(name + ".Wdb"));
      for (const fs::path& f : weatherFiles) {
        const std::string path = f.string();
        ASSERT_FALSE(wth::ImportWth(wdb, path, wth::StationIdOfFileName(path)).refused) << path;
      }
      db::Connection xdb(xdbPath);
      for (const fs::path& f : experimentFiles) {
        const xfile::ImportSummary s = xfile::ImportXFile(xdb, f.string());
        ASSERT_FALSE(s.refused) << f << ": " << s.message;
        for (const std::string& warning : s.warnings)
          if (const auto code = CodeToldBy(warning)) codesTold.insert(*code);
      }
    }
    std::vector<std::pair<double, std::string>> experiments;
    {
      db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
      db::Recordset rs(conn, "SELECT [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
      for (; !rs.Eof(); rs.MoveNext())
        experiments.emplace_back(rs.GetValue(0).AsReal(), rs.GetValue(1).ToText());
    }
    const bench::BenchFiles files = bench::FilesBeside(xdbPath);
    const RowCopies copies(xdbPath);
    Heard* hearing = nullptr;
    std::set<RowKey> applied;     // as one row with its copies (RowCopies)
    std::set<RowKey> appliedOwn;  // each copy by itself
    // Each telling with the line it came right after.
    std::vector<std::pair<data::RowTold, std::string>> lines;
    data::SetRowToldListener([&](const data::RowTold& told) {
      if (told.Fate == RowFate::Applied) {
        for (std::int64_t dbnum : told.Rows) {
          applied.insert(copies.Of({told.Table, dbnum}));
          appliedOwn.insert({told.Table, dbnum});
        }
      } else if (hearing) {
        hearing->Add(told);
        lines.emplace_back(told, LastLine(told.Fate == RowFate::OnlyRunKnows));
      }
    });
    std::vector<std::string> mismatches;
    int told = 0;
    for (const auto& [id, title] : experiments) {
      SCOPED_TRACE(title);
      // Validate, as the user presses it.
      Heard validation(copies);
      hearing = &validation;
      lines.clear();
      MainFileList().Path = dir.path.string();
      ui.messages.clear();
      w = OpenExpEditor(xdbPath, id, title);
      ASSERT_TRUE(w) << (ui.messages.empty() ? "" : ui.messages.back().text);
      Click(w->cmdValidateExp, Qt::LeftButton);
      for (const auto& m : ui.messages) ADD_FAILURE() << m.text;
      EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
      const std::vector<std::string> validationLines = StatusWindow().ListError();
      const std::vector<std::string> validationEvents = StatusWindow().ListEvents();
      CloseStatusWindow();
      delete w.data();
      // The run, as the experiment list and kelvo-bench run it; the output
      // interval of a year is enough for management, which writes nothing.
      Heard run(copies);
      hearing = &run;
      applied.clear();
      appliedOwn.clear();
      const std::size_t runFrom = lines.size();  // the run's tellings follow Validate's
      bench::RunFigures figures;
      {
        db::Connection conn(xdbPath);
        db::Recordset exp(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)});
        figures = bench::RunBenchExperiment(exp, files, 365);
      }
      EXPECT_EQ(figures.FirstProblem.rfind("validation: ", 0), std::string::npos)
          << figures.FirstProblem;
      hearing = nullptr;
      auto mismatch = [&, expTitle = title](const RowKey& row, const std::string& what) {
        mismatches.push_back(expTitle + ": " + RowName(xdbPath, row) + ": " + what);
      };
      auto isIn = [](const std::vector<std::string>& list, const std::string& line) {
        return std::find(list.begin(), list.end(), line) != list.end();
      };
      // Each telling is a line of the list or the log that names its row.
      for (const auto& [telling, line] : lines) {
        const RowKey row{telling.Table, telling.Rows.front()};
        const bool shown = isIn(validationLines, line) || isIn(validationEvents, line) ||
                           isIn(figures.Log, line);
        if (!shown)
          mismatch(row, "told with no line of Validate's list or the run log ('" + line + "')");
        else if (telling.Fate != RowFate::OnlyRunKnows &&
                 !NamesRow(line, row, PlaceOf(xdbPath, row)))
          mismatch(row, "told by a line that does not name it: '" + line + "'");
      }
      // The import told no code of a row the run applied, and every code
      // the run refused a row for ("... is undefined (ResCode)", "... not
      // used by model (IrrCod IR008)").
      for (const RowKey& row : applied)
        if (CodeColumnOf(row.first) && codesTold.count({row.first, CodeOfRow(xdbPath, row)}))
          mismatch(row, "the import told its code " + CodeOfRow(xdbPath, row) +
                            " as one the run refuses; the run applied it");
      for (std::size_t i = runFrom; i < lines.size(); ++i) {
        const auto& [telling, line] = lines[i];
        if (telling.Fate != RowFate::NotApplied || !CodeColumnOf(telling.Table) ||
            (line.find(" is undefined (") == std::string::npos &&
             line.find(" not used by model (") == std::string::npos))
          continue;
        for (std::int64_t dbnum : telling.Rows) {
          const RowKey row{telling.Table, dbnum};
          if (!codesTold.count({row.first, CodeOfRow(xdbPath, row)}))
            mismatch(row, "the run refused its code " + CodeOfRow(xdbPath, row) +
                              ", which the import did not tell");
        }
      }
      for (const auto& [row, fates] : validation.fates) {
        for (RowFate fate : fates) {
          ++told;
          if ((fate == RowFate::NotApplied || fate == RowFate::PlantsNothing) && applied.count(row))
            mismatch(row, std::string("Validate: ") + FateName(fate) + "; the run applied it");
          if (fate == RowFate::EndsRun && !figures.Fatal)
            mismatch(row, "Validate: the run ends with a fatal error; the run ended without one");
          // A component by whose planting code no crop is planted.
          if (fate == RowFate::PlantsNothing && row.first == "Rotation_Components") {
            const RowPlace place = PlaceOf(xdbPath, row);
            db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
            db::Recordset planting(
                conn, "SELECT [dbnum] FROM [Mgt_Planting] WHERE [ExpID] = ? AND [RcID] = ?",
                {db::Value(place.expId), db::Value(place.rcId)});
            for (; !planting.Eof(); planting.MoveNext())
              if (appliedOwn.count({"Mgt_Planting", planting.GetValue(0).AsInteger()}))
                mismatch(row, "Validate: the component plants nothing; the run planted");
          }
        }
      }
      // A row Validate left to the run (from some day on only the run
      // knows which rows the seasons reach) the run applied or told.
      for (const auto& [row, fates] : validation.fates)
        if (fates.count(RowFate::OnlyRunKnows) && !applied.count(row) && !run.fates.count(row))
          mismatch(row, "Validate: only the run knows; the run neither applied nor told it");
      for (const auto& [row, fates] : run.fates) {
        for (RowFate fate : fates) {
          ++told;
          if (fate == RowFate::NotApplied && applied.count(row))
            mismatch(row, "the run told it not applied, and applied it");
          const bool ofSeasons = run.ownRow.count({row, fate}) == 0;
          // A stop no validation foresees (the weather ended, a cancel) is
          // the run's alone.
          const bool ofStop = run.notOfStop.count({row, fate}) == 0;
          if (!validation.Has(row, fate) && !ofStop &&
              !(ofSeasons && validation.Has(row, RowFate::OnlyRunKnows)))
            mismatch(row, std::string("the run: ") + FateName(fate) +
                              "; Validate named it not so first");
        }
      }
    }
    std::printf("%s: %zu experiments, %d tellings of rows, %zu mismatches\n", name.c_str(),
                experiments.size(), told, mismatches.size());
    for (const std::string& m : mismatches) std::printf("  %s\n", m.c_str());
    EXPECT_TRUE(mismatches.empty())
        << mismatches.size() << " rows where Validate and the run differ";
  }

  // The files of a data set: experiments, weather, and its soils.
  void CrossCheckSet(const std::string& name, const fs::path& set,
                     const std::vector<fs::path>& soilFiles) {
    if (!fs::exists(set / "experiments")) GTEST_SKIP() << "no shared data at " << set;
    std::vector<fs::path> experiments, weather;
    for (const auto& f : fs::directory_iterator(set / "experiments"))
      if (f.path().extension().string().back() == 'X') experiments.push_back(f.path());
    for (const auto& f : fs::directory_iterator(set / "weather")) weather.push_back(f.path());
    std::sort(experiments.begin(), experiments.end());
    std::sort(weather.begin(), weather.end());
    CrossCheck(name, experiments, weather, soilFiles);
  }
};

// The cross-check reads every range a line lists, each with the component
// and kind of rows it names: a line of two ranges is not read as one range
// from the first's first row to the second's last, nor is a row of one
// component or kind named by a range of another.
TEST(CrossCheckReading, EveryRangeOfALineIsReadWithItsComponentAndKind) {
  const std::string twoRanges =
      "Rows the run never reached, as it was cancelled on 07-SEP-2001, not applied: Irrigation "
      "rows of rotation component 'Bean', 2 from day 220 of 2001 (row 1) to day 250 of 2001 (row "
      "2), before their seasons; Irrigation rows of rotation component 'Bean', 3 from day 100 of "
      "2002 (row 5) to day 140 of 2002 (row 7), before their seasons; Fertilizer row 1 of "
      "rotation component 'Cover': day 320 of 2001, before its season [ReportRowsNotApplied]";
  const std::string sameRowsOfTwoComponents =
      "Rows the run never reached, as it stopped on 01-JAN-2002 when its weather data ended, not "
      "applied: Tillage rows of rotation component 'Wheat', 3 from day 159 of 2001 (row 1) to day "
      "171 of 2001 (row 3), before their seasons; Irrigation row 4 of rotation component 'Maize': "
      "day 5 of 2002, before its season [ReportRowsNotApplied]";
  const std::string laterRowsFirst =
      "Rows the run never reached, as it was cancelled on 07-SEP-2001, not applied: Irrigation "
      "rows of rotation component 'Maize', 6 from day 150 of 2002 (row 10) to day 250 of 2002 "
      "(row 15), before their seasons; Irrigation rows of rotation component 'Bean', 5 from day "
      "220 of 2001 (row 2) to day 240 of 2001 (row 6), in their season from 19-JUL-2001 "
      "[ReportRowsNotApplied]";
  const std::string titleWithSemicolon =
      "Rows the run never reached, as it stopped on 01-JAN-1999 when its weather data ended, not "
      "applied: Planting row 1 of rotation component 'Bean; June 12': day 163 of 1998, before "
      "its season; Harvest row 2 of rotation component 'Bean; June 12': day 365 of 1998, before "
      "its season [ReportRowsNotApplied]";
  const struct {
    const std::string* line;
    const char* table;
    long number;
    const char* title;
    bool named;
  } cases[] = {
      {&twoRanges, "Mgt_Irrigation_App", 1, "Bean", true},
      {&twoRanges, "Mgt_Irrigation_App", 2, "Bean", true},
      {&twoRanges, "Mgt_Irrigation_App", 3, "Bean", false},  // between the ranges
      {&twoRanges, "Mgt_Irrigation_App", 4, "Bean", false},
      {&twoRanges, "Mgt_Irrigation_App", 6, "Bean", true},
      {&twoRanges, "Mgt_Irrigation_App", 8, "Bean", false},
      {&twoRanges, "Mgt_Fertilizer_App", 1, "Cover", true},
      {&twoRanges, "Mgt_Fertilizer_App", 2, "Bean", false},  // a range of another kind
      {&sameRowsOfTwoComponents, "Mgt_Tillage_App", 2, "Wheat", true},
      {&sameRowsOfTwoComponents, "Mgt_Irrigation_App", 2, "Maize", false},  // Wheat's range
      {&sameRowsOfTwoComponents, "Mgt_Irrigation_App", 4, "Maize", true},
      {&sameRowsOfTwoComponents, "Mgt_Tillage_App", 2, "Maize", false},
      {&sameRowsOfTwoComponents, "Mgt_Tillage_App", 4, "Wheat", false},
      {&laterRowsFirst, "Mgt_Irrigation_App", 12, "Maize", true},
      {&laterRowsFirst, "Mgt_Irrigation_App", 4, "Bean", true},
      {&laterRowsFirst, "Mgt_Irrigation_App", 12, "Bean", false},
      {&titleWithSemicolon, "Mgt_Harvest_App", 2, "Bean; June 12", true},
      {&titleWithSemicolon, "Mgt_Harvest_App", 1, "Bean; June 12", false},
      {&titleWithSemicolon, "Mgt_Planting", 1, "Bean; June 12", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.number) + " of " + c.title);
    RowPlace place;
    place.number = c.number;
    place.title = c.title;
    EXPECT_EQ(NamesRow(*c.line, {c.table, 1}, place), c.named);
  }
}

const fs::path kData = fs::path(KELVO_SHARED_DATA_DIR);

std::vector<fs::path> SoilFilesOf(const fs::path& set) {
  std::vector<fs::path> files;
  if (!fs::exists(set / "soil")) return files;
  for (const auto& f : fs::directory_iterator(set / "soil")) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(MgtCrossCheckTest, ValidateNamesWhatTheRunDoesOnTheSharedSet) {
  CrossCheckSet("shared", kData / "dssat", SoilFilesOf(kData / "dssat"));
}

// The coverage set takes its generic soils from the shared set's SOIL.SOL.
TEST_F(MgtCrossCheckTest, ValidateNamesWhatTheRunDoesOnTheCoverageSet) {
  std::vector<fs::path> soils = SoilFilesOf(kData / "dssat-coverage");
  soils.insert(soils.begin(), kData / "dssat" / "soil" / "SOIL.SOL");
  CrossCheckSet("coverage", kData / "dssat-coverage", soils);
}

// A maize trial whose treatments each hold a code the run does not take: a
// residue type, a tillage implement and a fertilizer type the system
// database lacks (beside a row of a type it holds), the harvest codes W and
// X, the planting code F, irrigation methods the model does not use (IR008
// and IR010 on dates, IR008 for the automatic irrigation); and a treatment
// harvested on a date of 1983 with an irrigation row of 1983, whose weather
// ends with 1982: the run never reaches the row, which Validate's seasons
// apply.
TEST_F(MgtCrossCheckTest, ValidateNamesTheCodesTheRunDoesNotTake) {
  const fs::path fixtures(KELVO_FIXTURES_DIR);
  CrossCheck("codes", {fixtures / "dssat" / "UFGA8202.MZX"},
             {fixtures / "dssat" / "UFGA8201.WTH"}, {fixtures / "dssat" / "UFGA.SOL"});
}

// Two maize crops of a sequence share one irrigation level: the first,
// harvested at maturity, applies the level's three rows; the second starts
// at that harvest, which only the run knows, and carries copies of the same
// rows. Validate leaves the second crop's rows to the run, and the run,
// counting the copies as the rows the first crop applied, tells none of
// them: no untold row.
TEST_F(MgtCrossCheckTest, ACopyOfARowAnotherComponentAppliedIsApplied) {
  const fs::path fixtures(KELVO_FIXTURES_DIR);
  CrossCheck("shared_level", {fixtures / "dssat" / "UFGA8203.SQX"},
             {fixtures / "dssat" / "UFGA8201.WTH"}, {fixtures / "dssat" / "UFGA.SOL"});
}

// A code is held by its row in the system database, whatever the row holds:
// with parameter tables whose first column is left empty in every row (a
// system database of another layout), the import tells of the maize
// trial's codes only those the run refuses, as Validate and the run read
// them.
TEST_F(MgtCrossCheckTest, ACodeIsHeldByItsRowWhateverTheRowHolds) {
  {
    db::Connection gdb(prog + "/Kelvo.Gdb");
    for (const std::string table : {"Fert_Par", "Residue_Par", "Till_Par"})
      gdb.ExecuteScript("ALTER TABLE [" + table + "] RENAME TO [Kept]; CREATE TABLE [" + table +
                        "] AS SELECT NULL AS [Note], * FROM [Kept]; DROP TABLE [Kept];");
  }
  const fs::path fixtures(KELVO_FIXTURES_DIR);
  CrossCheck("codes", {fixtures / "dssat" / "UFGA8202.MZX"},
             {fixtures / "dssat" / "UFGA8201.WTH"}, {fixtures / "dssat" / "UFGA.SOL"});
}


// A weather file of a made-up station, "SGFA", from 1979 to 1988: warm
// days alike, rain every third day, enough for a sorghum to mature in each
// season.
fs::path SteadyWeather(const fs::path& folder) {
  const fs::path path = folder / "SGFA7901.WTH";
  std::ofstream out(path);
  out << "*WEATHER : SGFA\n@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
         "  SGFA   17.500   78.300   500  26.0   8.0   2.0   3.0\n"
         "@DATE  SRAD  TMAX  TMIN  RAIN\n";
  char line[64];
  for (int year = 1979; year <= 1988; ++year)
    for (int doy = 1; doy <= (year % 4 == 0 ? 366 : 365); ++doy) {
      std::snprintf(line, sizeof line, "%02d%03d  20.0  32.0  20.0  %4.1f\n", year % 100, doy,
                    doy % 3 == 0 ? 6.0 : 0.0);
      out << line;
    }
  return path;
}

// A sorghum harvested when it matures (so that only the run knows when the
// next component starts), then a fallow whose harvest row is dated before
// the fallow starts: on day 155 of 1979, before the sorghum's harvest at
// the end of October, and on day 200 of 1980, before a spring sorghum's
// harvest in August, the run lasting to 1983 and to 1988. Where the
// fallow's irrigation code asks for dated rows and it has none, its year
// shift is 0: the row stays before the fallow's start, no harvest ends the
// fallow, and the run tells the row with its date and season. Where the
// fallow has no irrigation code, its harvest row dates it: the year shift
// moves the row into the fallow's season, where it ends the fallow, which
// comes again in every pass of the rotation. Each row is applied or told.
TEST_F(MgtCrossCheckTest, AFallowsHarvestRowBeforeItStartsAfterACropAtMaturityIsAppliedOrTold) {
  const fs::path fixtures(KELVO_FIXTURES_DIR);
  CrossCheck("fallow_harvest", {fixtures / "dssat" / "SGFA7901.SQX"}, {SteadyWeather(dir.path)},
             {fixtures / "dssat" / "UFGA.SOL"});
}

}  // namespace
}  // namespace kelvo::test
