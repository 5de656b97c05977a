// Runs of several experiments into one results file (the experiment list's
// Run of its selection) and what a run keeps of its old results: the
// batch's one claim against a second program, its checks before any old row
// is deleted, one run log, and old rows deleted only with the first results
// written after them (a full disk keeps them), and a read-only results file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <tuple>

#include "foundation/Calendar.h"
#include "foundation/FindFiles.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "foundation/TextFile.h"
#include "harness/crop/BenchRun.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "platform/db/WriterClaim.h"
#include "support/FileLimit.h"
#include "support/Files.h"
#include "support/ProcessWords.h"
#include "support/ShortOfMemory.h"

namespace kelvo::crop::test {
namespace {

namespace fs = std::filesystem;

// A rotation of one component without planting.
void AddFallow(RunFiles& f, double id) {
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Fallow', 'N', 'R')",
         {db::Value(id)});
}

// Another experiment like the fixture's, under its own id and title.
void AddCopy(RunFiles& f, double id, const std::string& title) {
  f.Exec(f.Xdb,
         "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop], [SoilID],"
         " [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs], [SYear], [SDOY],"
         " [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho] FROM [Experiments]"
         " WHERE [ExpID] = ?",
         {db::Value(id), db::Value(title), db::Value(f.ExpID)});
  AddFallow(f, id);
}

// The fixture's experiment over 2001 (output every `frop` days) as a
// fallow, and after it one copy per title, under the next ids; all ids.
std::vector<double> FallowExperiments(RunFiles& f, int frop,
                                      const std::vector<std::string>& copies = {}) {
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, frop);
  AddFallow(f, f.ExpID);
  std::vector<double> ids = {f.ExpID};
  for (const std::string& title : copies) {
    ids.push_back(f.ExpID + static_cast<double>(ids.size()));
    AddCopy(f, ids.back(), title);
  }
  return ids;
}

void RunOne(RunFiles& f, double id) {
  db::Connection conn(f.Xdb);
  db::Recordset row(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)});
  RunExperiment(row, f.Xdb, f.Wdb, f.Sdb, f.Cdb, f.Rdb, id);
}

std::string IdText(double id) { return std::to_string(static_cast<long long>(id)); }

// A batch of the fixture's file as the experiment list runs it; the checks
// refuse the ids in `refused`. Steps records what was done, in order.
struct Batch {
  Batch(RunFiles& files, std::vector<double> runIds, std::set<double> refusedIds = {})
      : f(files), ids(std::move(runIds)), refused(std::move(refusedIds)) {}
  RunFiles& f;
  std::vector<double> ids;
  std::set<double> refused;
  std::set<double> refusedAtRun;              // checked again at their run, and refused
  std::vector<std::string> steps;             // "check <id>", "run <id>", "skip <id>"
  std::string stopped;                        // the batch's words of its stop before its end
  std::function<void(std::size_t)> afterRun;  // e.g. the pause of the list opening an editor
  // Called as a check (atRun false) or a run begins; it may throw.
  std::function<void(std::size_t, bool atRun)> before;

  bool Run() {
    BatchSteps s;
    // A check tells its refusal in one message box, as the editor does, and
    // gives its reason back; so does a check again at the run.
    s.check = [this](std::size_t i, std::string& why) {
      if (before) before(i, false);
      steps.push_back("check " + IdText(ids[i]));
      if (refused.count(ids[i]) == 0) return true;
      why = "Refused at its check.";
      ui::MsgBox(why, ui::Buttons::OK, ui::Icon::Exclamation);
      return false;
    };
    s.run = [this](std::size_t i, std::string& why) {
      if (before) before(i, true);
      if (refusedAtRun.count(ids[i])) {
        why = "Refused at its run.";
        return false;
      }
      steps.push_back("run " + IdText(ids[i]));
      RunOne(f, ids[i]);
      if (afterRun) afterRun(i);
      return true;
    };
    // The titles are read before the batch, as the list holds them, so a
    // step without a file left can still be named.
    std::vector<std::string> titles;
    {
      db::Connection conn(f.Xdb, db::Connection::Mode::ReadOnly);
      for (double id : ids)
        titles.push_back(
            conn.QueryValue("SELECT [Title] FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)})
                .ToText());
    }
    s.title = [titles](std::size_t i) { return titles[i]; };
    s.skipped = [this](std::size_t i, const std::string&) {
      steps.push_back("skip " + IdText(ids[i]));
    };
    return RunExperiments(f.Rdb, ids, s, nullptr, &stopped);
  }
};

// Each experiment's Results and Results_Layer rows (every column but dbnum),
// so that a test sees whether rows are the same rows.
std::string RowsOf(RunFiles& f, double id) {
  db::Connection conn(f.Rdb, db::Connection::Mode::ReadOnly);
  std::string text;
  for (const char* table : {"Results", "Results_Layer", "Results_Seasonal"}) {
    db::Recordset rs(conn,
                     std::string("SELECT * FROM [") + table + "] WHERE [ExpID] = ? ORDER BY [dbnum]",
                     {db::Value(id)});
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int c = 0; c < rs.FieldCount(); ++c)
        if (rs.FieldName(c) != "dbnum") text += rs.GetValue(c).ToText() + "|";
      text += "\n";
    }
  }
  return text;
}

// The row numbers of an experiment's Results and Results_Layer rows, in
// stored order.
std::string RowNumbersOf(RunFiles& f, double id) {
  db::Connection conn(f.Rdb, db::Connection::Mode::ReadOnly);
  std::string text;
  for (const char* table : {"Results", "Results_Layer"}) {
    for (db::Recordset rs(conn,
                          std::string("SELECT [dbnum] FROM [") + table +
                              "] WHERE [ExpID] = ? ORDER BY [dbnum]",
                          {db::Value(id)});
         !rs.Eof(); rs.MoveNext())
      text += rs.GetValue(0).ToText() + " ";
    text += "\n";
  }
  return text;
}

// The database file's change counter (bytes 24 to 27 of its header), which
// every committed write transaction moves on.
std::uint32_t ChangeCounterOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[28] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  return (std::uint32_t{b[24]} << 24) | (std::uint32_t{b[25]} << 16) |
         (std::uint32_t{b[26]} << 8) | std::uint32_t{b[27]};
}

long CountOf(RunFiles& f, double id) {
  return f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(id)) +
         f.Count("SELECT COUNT(*) FROM [Results_Layer] WHERE [ExpID] = " + IdText(id));
}

// A batch claims the results file once for all its runs: a second batch of
// the same selection by another program, started between two of the first
// one's experiments (while the list opens the next editor), is refused at
// once and deletes nothing; every experiment the first batch ran keeps its
// results. The refusal names the first program and its process. The claim
// is on the file itself: a second batch given the files through a folder of
// links to them is refused the same way. A lock file of another user is
// named with its owner (a test of its own: giving a file away needs root).
void ExpectASecondBatchRefusedAtOnce(bool foreignLock) {
  RunFiles f("twobatches");
  const std::vector<double> ids = FallowExperiments(f, 3, {"Second", "Third"});
  const std::string links = f.Folder + "/links";
  fs::create_directories(links);
  for (const std::string* file : {&f.Xdb, &f.Rdb, &f.Sdb, &f.Wdb, &f.Cdb})
    fs::create_symlink(*file, links + "/" + fs::path(*file).filename().string());
  const struct {
    const char* name;
    std::string folder;  // where the second batch finds the files
    bool foreignLock;    // the lock file of the results file is another user's
  } cases[] = {{"the same names", f.Folder, false},
               {"a folder of links", links, false},
               {"a lock file of another user", f.Folder, true}};
  for (const auto& c : cases) {
    if (c.foreignLock != foreignLock) continue;
    SCOPED_TRACE(c.name);
    Batch first(f, ids);
    ASSERT_TRUE(first.Run());
    std::vector<std::string> whole;
    for (double id : ids) whole.push_back(RowsOf(f, id));
    ASSERT_GT(CountOf(f, ids[2]), 100);

    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The first program: after its first experiment it says so and waits
      // until the second program has tried, as a list opening the next editor.
      Batch b(f, ids);
      b.afterRun = [&](std::size_t i) {
        if (i != 0) return;
        if (c.foreignLock && ::chown((f.Rdb + "-lock").c_str(), 65534, 65534) != 0) _exit(2);
        char ch = 'r';
        (void)!::write(toParent[1], &ch, 1);
        (void)!::read(toChild[0], &ch, 1);
      };
      const bool ran = b.Run();
      _exit(ran && b.steps.size() == 6 && StatusWindow().Caption() == " Run completed." ? 0 : 1);
    }
    char ch = 0;
    ASSERT_EQ(::read(toParent[0], &ch, 1), 1);
    const std::string firstProgram = kelvo::test::ProcessWords(pid);
    const std::uint32_t writesBefore = ChangeCounterOf(f.Rdb);
    // The second program's files, by the names it is given.
    const std::array<std::string, 5> own = {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb};
    for (std::string* file : {&f.Xdb, &f.Rdb, &f.Sdb, &f.Wdb, &f.Cdb})
      *file = c.folder + "/" + fs::path(*file).filename().string();
    Batch second(f, ids);
    f.Ui.messages.clear();
    EXPECT_FALSE(second.Run());
    const std::string rdb = f.Rdb;
    std::tie(f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb) = std::tie(own[0], own[1], own[2], own[3], own[4]);
    // The first program still waits: a write now is the second's.
    EXPECT_EQ(ChangeCounterOf(f.Rdb), writesBefore) << "the second batch wrote the results file";
    ch = 'g';
    ASSERT_EQ(::write(toChild[1], &ch, 1), 1);
    int status = -1;
    ::waitpid(pid, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(second.steps.empty()) << "nothing is checked or run";
    const std::string owner =
        c.foreignLock ? "; its lock file '" + rdb + "-lock' belongs to the user 'nobody'" : "";
    EXPECT_EQ(f.Ui.messages.size(), 1u);
    if (!f.Ui.messages.empty()) {
      EXPECT_EQ(f.Ui.messages[0].text,
                "Another run is writing the results file '" + rdb + "' (" +
                    firstProgram + owner +
                    ").  Run these experiments again when that run has ended.");
    }
    for (std::size_t k = 0; k < ids.size(); ++k)
      EXPECT_TRUE(RowsOf(f, ids[k]) == whole[k]) << "experiment " << k << " lost rows";
    EXPECT_FALSE(db::WriterClaim::IsClaimed(f.Rdb));
  }
}

TEST(RunExperiments, ASecondProgramsBatchIsRefusedAtOnceAndTheFirstKeepsEveryResult) {
  ExpectASecondBatchRefusedAtOnce(false);
}

TEST(RunExperiments, ASecondBatchRefusedByALockOfAnotherUserNamesItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ExpectASecondBatchRefusedAtOnce(true);
}

// A run of a batch whose results file's name another user's link took after
// the batch claimed the file, in the experiment list's batch and in
// kelvo-bench's pass, is refused for that link in the claim's own words:
// the batch's own claim is no other run, and no run is said to be writing
// the file. The file the link leads to keeps every byte. (Giving a link to
// another user needs root.)
TEST(RunExperiments, ARunOfABatchRefusedForItsOwnReasonIsNotToldAsAnotherRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  RunFiles f("claimreason");
  const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
  const std::string rdb = f.Rdb, elsewhere = f.Folder + "/elsewhere.Rdb";
  fs::copy_file(rdb, elsewhere);
  const std::string bytes = kelvo::test::Bytes(elsewhere);
  const std::string said = "* FATAL ERROR: The results file '" + rdb +
                           "' cannot be reserved for the run: '" + rdb +
                           "' is a symbolic link of another user (nobody) that leads to '" +
                           elsewhere + "', so it is not followed; it was left alone.";
  bool taken = false;
  const auto takeName = [&] {
    if (taken) return;
    taken = true;
    fs::rename(rdb, rdb + ".mine");
    fs::create_symlink(elsewhere, rdb);
    EXPECT_EQ(::lchown(rdb.c_str(), 65534, 65534), 0);
  };
  const auto giveBack = [&] {
    fs::remove(rdb);
    fs::rename(rdb + ".mine", rdb);
    taken = false;
  };
  // The run log's lines: `said` for each run refused, never another run.
  const auto expectToldAsTheLink = [&](const std::vector<std::string>& log, int runsRefused) {
    int told = 0;
    for (const std::string& line : log) {
      EXPECT_EQ(line.find("Another run is writing"), std::string::npos) << line;
      told += line == said;
    }
    EXPECT_EQ(told, runsRefused);
    EXPECT_TRUE(kelvo::test::Bytes(elsewhere) == bytes) << "the file the link leads to changed";
  };
  {
    SCOPED_TRACE("the experiment list's batch, the name taken before the second run");
    BatchSteps steps;
    steps.check = [](std::size_t, std::string&) { return true; };
    steps.run = [&](std::size_t i, std::string&) {
      if (i == 1) takeName();
      RunOne(f, ids[i]);
      return true;
    };
    ASSERT_TRUE(RunExperiments(rdb, ids, steps));
    giveBack();
    expectToldAsTheLink(StatusWindow().ListError(), 1);
  }
  {
    SCOPED_TRACE("kelvo-bench's pass, the name taken as the batch checks its first experiment");
    // Its checks want a planting row for each component.
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID])"
           " SELECT [ExpID], [RcID], 'S', 'MZ' FROM [Rotation_Components]");
    db::SetEngineOpenHook([&](const std::string& opened) {
      if (opened == f.Wdb) takeName();
    });
    db::Connection xdb(f.Xdb);
    std::vector<bench::RunFigures> figures;
    std::string refusal;
    const bool ran = bench::RunBenchExperiments(
        xdb, ids, {f.Xdb, rdb, f.Sdb, f.Wdb, f.Cdb}, 0,
        [&](const bench::RunFigures& r) { figures.push_back(r); }, refusal);
    db::SetEngineOpenHook({});
    giveBack();
    ASSERT_TRUE(ran) << refusal;
    ASSERT_EQ(figures.size(), 2u);
    std::vector<std::string> log;
    for (const bench::RunFigures& r : figures) {
      EXPECT_TRUE(r.Fatal);
      EXPECT_EQ(r.FirstProblem, said);
      log.insert(log.end(), r.Log.begin(), r.Log.end());
    }
    expectToldAsTheLink(log, 2);
  }
}

// Every experiment is checked before any is run; one its checks refuse is
// not run and keeps its old results, also when the others' runs clear the
// rest of the file.
TEST(RunExperiments, ARefusedExperimentKeepsItsResultsAndTheOthersRun) {
  RunFiles f("refused");
  const std::vector<double> ids = FallowExperiments(f, 7, {"Second", "Third"});
  Batch first(f, ids);
  ASSERT_TRUE(first.Run());
  const std::string kept = RowsOf(f, ids[1]);
  ASSERT_FALSE(kept.empty());
  // The others' rows are made new: the second run gives other daily rows.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");
  Batch again(f, ids, {ids[1]});
  ASSERT_TRUE(again.Run());
  const std::vector<std::string> order = {
      "check " + IdText(ids[0]), "check " + IdText(ids[1]), "check " + IdText(ids[2]),
      "run " + IdText(ids[0]),   "skip " + IdText(ids[1]),  "run " + IdText(ids[2])};
  EXPECT_EQ(again.steps, order);
  EXPECT_TRUE(RowsOf(f, ids[1]) == kept) << "the refused experiment's rows changed";
  for (double id : {ids[0], ids[2]})
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(id)), 73);
}

// Old results: a run deletes its own rows and no other experiment's, also
// in a batch, where the next experiment's rows stay until its own run
// replaces them; the tables are cleared whole only when the file holds
// nothing but the run's own rows; and a batch is never run while another
// run writes the file.
TEST(RunExperiments, EachRunDeletesOnlyItsOwnOldResults) {
  RunFiles f("clearall");
  const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
  const double a = ids[0], b = ids[1];
  Batch both(f, {a, b});
  ASSERT_TRUE(both.Run());
  const long each = CountOf(f, a);
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(a)), 53);
  ASSERT_EQ(CountOf(f, b), each);

  // A re-run among others replaces its own rows alone, on its own or as a
  // batch of one.
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  Batch one(f, {a});
  EXPECT_TRUE(one.Run());
  EXPECT_EQ(CountOf(f, a), each);
  EXPECT_EQ(CountOf(f, b), each);

  // What the file holds of the second experiment while the first runs, once
  // the first run's first output day is committed.
  const int savedInterval = ResultsCommitInterval;
  ResultsCommitInterval = 1;
  auto secondsRowsDuringFirstRun = [&](Batch& batch) {
    long seen = -1;
    int pumps = 0;
    f.Ui.onDoEvents = [&] {
      if (++pumps == 2 + 20) seen = CountOf(f, b);
    };
    EXPECT_TRUE(batch.Run());
    f.Ui.onDoEvents = nullptr;
    return seen;
  };
  Batch twoAgain(f, {a, b});
  EXPECT_EQ(secondsRowsDuringFirstRun(twoAgain), each) << "the second's rows went before its run";
  EXPECT_EQ(CountOf(f, a), each);
  EXPECT_EQ(CountOf(f, b), each);

  // A row of an experiment outside the batch, without an experiment, or
  // with a text id: the file is not cleared whole, and those rows stay.
  auto addRowsOf = [&](const db::Value& id) {
    for (const char* table : {"Results", "Results_Layer", "Results_Seasonal"}) {
      db::Connection c(f.Rdb);
      c.Execute(std::string("CREATE TEMP TABLE [t] AS SELECT * FROM [") + table +
                    "] WHERE [ExpID] = ?",
                {db::Value(a)});
      c.ExecuteScript("UPDATE [t] SET [dbnum] = NULL");
      c.Execute("UPDATE [t] SET [ExpID] = ?", {id});
      c.ExecuteScript(std::string("INSERT INTO [") + table + "] SELECT * FROM [t]");
    }
  };
  const long all = f.Count("SELECT COUNT(*) FROM [Results]");
  for (const db::Value& odd : {db::Value(7.0), db::Value(), db::Value("x")}) {
    SCOPED_TRACE(odd.ToText());
    addRowsOf(odd);
    Batch twice(f, {a, b});
    EXPECT_EQ(secondsRowsDuringFirstRun(twice), each);
    EXPECT_EQ(CountOf(f, a), each);
    EXPECT_EQ(CountOf(f, b), each);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), all + 53);
    f.Exec(f.Rdb, "DELETE FROM [Results] WHERE [ExpID] IS NULL OR [ExpID] IN (7, 'x')");
    f.Exec(f.Rdb, "DELETE FROM [Results_Layer] WHERE [ExpID] IS NULL OR [ExpID] IN (7, 'x')");
    f.Exec(f.Rdb, "DELETE FROM [Results_Seasonal] WHERE [ExpID] IS NULL OR [ExpID] IN (7, 'x')");
  }
  ResultsCommitInterval = savedInterval;

  // While another run writes the file, the batch is refused at once.
  {
    std::string why;
    const auto claim = db::WriterClaim::TryClaim(f.Rdb, why);
    ASSERT_TRUE(claim) << why;
    Batch refused(f, {a, b});
    f.Ui.messages.clear();
    EXPECT_FALSE(refused.Run());
    EXPECT_TRUE(refused.steps.empty());
    ASSERT_EQ(f.Ui.messages.size(), 1u);
    EXPECT_NE(f.Ui.messages[0].text.find("Another run is writing the results file"),
              std::string::npos);
  }
  // The run over a file of its own rows alone gives the same rows again.
  f.Exec(f.Rdb, "DELETE FROM [Results] WHERE [ExpID] = " + IdText(b));
  f.Exec(f.Rdb, "DELETE FROM [Results_Layer] WHERE [ExpID] = " + IdText(b));
  const std::string rows = RowsOf(f, a);
  f.Run();
  f.Run();
  EXPECT_TRUE(RowsOf(f, a) == rows);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);
}

// The experiments of a batch after the first keep their old results when
// their own run writes none: refused when checked again at its run, stopped
// by its set-up, or without an output day.
TEST(RunExperiments, ALaterExperimentKeepsItsResultsWhenItsRunWritesNone) {
  const struct {
    const char* name;
    const char* change;  // SQL on the experiment file, for the second experiment (?)
    bool refusedAtRun;
  } cases[] = {
      {"refusedatrun", "", true},
      {"nointerval", "UPDATE [Experiments] SET [Frop] = NULL WHERE [ExpID] = ?", false},
      {"noweather", "UPDATE [Experiments] SET [StationID] = 'NONE' WHERE [ExpID] = ?", false},
      {"nooutputday", "UPDATE [Experiments] SET [Frop] = 0 WHERE [ExpID] = ?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("later") + c.name);
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
    const double a = ids[0], b = ids[1];
    Batch first(f, {a, b});
    ASSERT_TRUE(first.Run());
    const std::string kept = RowsOf(f, b);
    ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(b)), 53);

    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");
    if (*c.change) f.Exec(f.Xdb, c.change, {db::Value(b)});
    Batch again(f, {a, b});
    if (c.refusedAtRun) again.refusedAtRun = {b};
    ASSERT_TRUE(again.Run());
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(a)), 73);
    EXPECT_TRUE(RowsOf(f, b) == kept) << "the second experiment lost its old results";
    if (c.refusedAtRun) {
      EXPECT_EQ(again.steps.back(), "skip " + IdText(b));
    }
  }
}

// A run that writes no results row keeps the experiment's old results, and
// its log says so: one without an output day, one stopped by a fatal report
// on its first day, one whose first row the file refuses (SQLite undoes that
// statement alone).
TEST(RunExperiment, ARunThatWritesNoResultsKeepsTheOldOnesAndSaysSo) {
  const std::string kept = "The results file keeps the results it held before this run.";
  const struct {
    const char* name;
    char file;         // 'x' experiment, 'w' weather, 'r' results file
    const char* change;
    const char* said;  // the line that says it, in the events (e) or the warnings (w)
    char list;
  } cases[] = {
      {"nooutputday", 'x', "UPDATE [Experiments] SET [Frop] = 0",
       "This run wrote no results.  ", 'e'},
      {"fataldayone", 'w', "UPDATE [Weather] SET [TMIN] = NULL WHERE [Year] = 2001 AND [DOY] = 1",
       "This run wrote no results.  ", 'e'},
      {"firstrowrefused", 'r',
       "CREATE TRIGGER [Refused] BEFORE INSERT ON [Results] BEGIN"
       " SELECT RAISE(ABORT, 'database or disk is full'); END",
       "* FATAL ERROR: Results could not be saved: ", 'w'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("nothing") + c.name);
    FallowExperiments(f, 7);
    EXPECT_TRUE(f.Run().savedResults);
    const std::string old = RowsOf(f, f.ExpID);
    ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);
    f.Exec(c.file == 'x' ? f.Xdb : c.file == 'w' ? f.Wdb : f.Rdb, c.change);
    EXPECT_FALSE(f.Run().savedResults);
    EXPECT_TRUE(RowsOf(f, f.ExpID) == old) << "the old results changed";
    const std::vector<std::string>& lines =
        c.list == 'e' ? StatusWindow().ListEvents() : StatusWindow().ListError();
    const std::string whole = std::string(c.said);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                             return line.rfind(whole, 0) == 0 &&
                                    line.find(kept) != std::string::npos;
                           }),
              lines.end())
        << "no line says what the file keeps";
  }
}

// A re-run among another experiment's rows writes its daily rows over its
// old ones while their keys (component, date, layer) are the same: an
// unchanged experiment's rows keep their numbers, none deleted and written
// again. Whatever the experiment became since its last run, the file then
// holds, in the order of its days, exactly the rows a run writes into a file
// without its old rows, and the other experiment's rows as they were; and a
// run that fails while replacing keeps its old rows whole.
TEST(RunExperiments, AReRunAmongOthersWritesOverItsOldRowsAndEndsAsAFirstRunWould) {
  const struct {
    const char* name;
    const char* before;  // the experiment as its first run ran it...
    const char* after;   // ... and as it is run again
    bool inPlace;        // every old row written over where it stands
  } cases[] = {
      {"unchanged", "", "", true},
      {"a longer run", "", "[NYrs] = 2", false},
      {"a shorter run", "[NYrs] = 2", "[NYrs] = 1", false},
      {"a later start", "", "[SDOY] = 3", false},
      {"output every day", "", "[Frop] = 1", false},
      {"weekly output again", "[Frop] = 1", "[Frop] = 7", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("replace") + std::to_string(&c - cases));
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
    f.AddWeather(2002, 2002);
    const double a = ids[0], b = ids[1];
    auto set = [&](const std::string& values) {
      if (!values.empty())
        f.Exec(f.Xdb, "UPDATE [Experiments] SET " + values + " WHERE [ExpID] = ?", {db::Value(a)});
    };
    set(c.before);
    ASSERT_TRUE(Batch(f, {a, b}).Run());
    const std::string others = RowsOf(f, b);
    const std::string oldNumbers = RowNumbersOf(f, a);
    set(c.after);
    ASSERT_TRUE(Batch(f, {a}).Run());
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    const std::string rerun = RowsOf(f, a);
    EXPECT_EQ(RowNumbersOf(f, a) == oldNumbers, c.inPlace);
    EXPECT_TRUE(RowsOf(f, b) == others) << "the other experiment's rows changed";
    // The same run into the file without the experiment's rows.
    for (const char* table : {"Results", "Results_Layer", "Results_Seasonal"})
      f.Exec(f.Rdb, std::string("DELETE FROM [") + table + "] WHERE [ExpID] = ?", {db::Value(a)});
    ASSERT_TRUE(Batch(f, {a}).Run());
    EXPECT_GT(CountOf(f, a), 100);
    EXPECT_TRUE(RowsOf(f, a) == rerun) << "the re-run's rows are not those of a first run";
  }

  // While old rows wait to be replaced no group is committed, even where a
  // group of one day is asked for: another reader sees the old rows whole
  // until the run's rows have replaced them (here the first year of two).
  {
    RunFiles f("replacegroups");
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
    f.AddWeather(2002, 2002);
    ASSERT_TRUE(Batch(f, ids).Run());
    const std::string oldRows = RowsOf(f, ids[0]);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [NYrs] = 2 WHERE [ExpID] = ?", {db::Value(ids[0])});
    const int savedInterval = ResultsCommitInterval;
    ResultsCommitInterval = 1;
    std::string seen;
    int pumps = 0;
    f.Ui.onDoEvents = [&] {
      if (++pumps == 2 + 200) seen = RowsOf(f, ids[0]);
    };
    EXPECT_TRUE(Batch(f, {ids[0]}).Run());
    f.Ui.onDoEvents = nullptr;
    ResultsCommitInterval = savedInterval;
    EXPECT_TRUE(seen == oldRows) << "a reader saw rows of both runs or a part of the old";
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(ids[0])), 105);
  }

  // A write that fails halfway through the replacing (the disk full).
  RunFiles f("replacefails");
  const std::vector<double> ids = FallowExperiments(f, 7, {"Second"});
  ASSERT_TRUE(Batch(f, ids).Run());
  const std::string oldRows = RowsOf(f, ids[0]) + RowsOf(f, ids[1]);
  for (const char* on : {"INSERT", "UPDATE"})
    f.Exec(f.Rdb, std::string("CREATE TRIGGER [Full") + on + "] BEFORE " + on +
                      " ON [Results_Layer] WHEN NEW.[Date] > 37100 BEGIN"
                      " SELECT RAISE(ABORT, 'database or disk is full'); END");
  Batch(f, {ids[0]}).Run();
  EXPECT_TRUE(HasErrorContaining("The results file keeps the results it held before this run."));
  EXPECT_TRUE(RowsOf(f, ids[0]) + RowsOf(f, ids[1]) == oldRows) << "the old rows changed";
}

// A run that cannot save its results (the disk full; here a program whose
// files may not grow beyond the results file's size) keeps the old results
// when nothing of its own was saved, or holds its whole days up to the last
// one saved; its report says which.
TEST(RunExperiment, ARunThatCannotSaveKeepsTheOldResultsAndSaysWhatTheFileHolds) {
  RunFiles f("cannotsave");
  FallowExperiments(f, 7);
  f.Run();
  const std::string oldRows = RowsOf(f, f.ExpID);
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);
  // The run again with daily output: seven times the rows.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 1");
  const std::string saved = f.Folder + "/saved.Rdb";
  fs::copy_file(f.Rdb, saved);
  const struct {
    int interval;          // ResultsCommitInterval of the run
    const char* holds;     // what the report says the file holds
  } cases[] = {
      {100000, "The results file keeps the results it held before this run."},
      {1, "The results file holds this run's results up to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    fs::copy_file(saved, f.Rdb, fs::copy_options::overwrite_existing);
    const auto limit = static_cast<rlim_t>(fs::file_size(f.Rdb));
    int lines[2];
    ASSERT_EQ(::pipe(lines), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &rl);
      ResultsCommitInterval = c.interval;
      ResultsCommitSeconds = 1e9;
      f.Run();
      std::string text;
      for (const std::string& line : ErrorLines()) text += line + "\n";
      (void)!::write(lines[1], text.data(), text.size());
      _exit(StatusWindow().Caption() == " Run terminated with fatal error." ? 0 : 1);
    }
    ::close(lines[1]);
    std::string errors;
    char buf[512];
    for (ssize_t n; (n = ::read(lines[0], buf, sizeof buf)) > 0;) errors.append(buf, n);
    ::close(lines[0]);
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    EXPECT_NE(errors.find("* FATAL ERROR: Results could not be saved: the disk is full, or the "
                          "file '" + f.Rdb + "' has reached its size limit."),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("[COMMIT]"), std::string::npos) << errors;
    const std::size_t at = errors.find(c.holds);
    ASSERT_NE(at, std::string::npos) << errors;
    {
      db::Connection c(f.Rdb, db::Connection::Mode::ReadOnly);
      EXPECT_EQ(c.QueryValue("PRAGMA integrity_check").ToText(), "ok");
    }
    if (c.interval != 1) {
      EXPECT_TRUE(RowsOf(f, f.ExpID) == oldRows) << "the old results changed";
      continue;
    }
    // Whole days of the new run, up to the day the report names.
    const std::string day = errors.substr(at + std::string(c.holds).size(), 11);
    const long days = f.Count("SELECT COUNT(*) FROM [Results]");
    EXPECT_GT(days, 1);
    EXPECT_LT(days, 364);
    EXPECT_EQ(f.Number("SELECT MAX([cDay]) FROM [Results]"), days);
    EXPECT_EQ(f.Count("SELECT COUNT(DISTINCT [Date]) FROM [Results_Layer]"), days);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]") % days, 0);
    DateRec last;
    SetDateFromYearDoy(2001, static_cast<int>(days), last);
    EXPECT_EQ(day, last.DateText);
  }
}

// A run whose memory runs out (the engine given no more than it holds, a
// chosen number of days into the run) stops at its first write or read that
// finds none, with one fatal report that says so in words and what the
// results file holds; the file passes its check and holds whole days.
TEST(RunExperiment, ARunShortOfMemoryStopsAndSaysWhatTheFileHolds) {
  RunFiles f("shortofmemory");
  FallowExperiments(f, 1);
  const int savedInterval = ResultsCommitInterval;
  const double savedSeconds = ResultsCommitSeconds;
  const struct {
    int interval;       // ResultsCommitInterval of the run
    const char* holds;  // what the report says the file holds
  } cases[] = {
      {100000, "The results file keeps the results it held before this run."},
      {1, "The results file holds this run's results up to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    ResultsCommitInterval = c.interval;
    ResultsCommitSeconds = 1e9;
    std::unique_ptr<kelvo::test::EngineMemoryAfter> shortage;
    int day = 0;
    f.Ui.onDoEvents = [&] {
      if (++day == 100) shortage = std::make_unique<kelvo::test::EngineMemoryAfter>(0);
    };
    f.Run();
    shortage.reset();
    f.Ui.onDoEvents = nullptr;
    std::string errors;
    for (const std::string& line : ErrorLines()) errors += line + "\n";
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.") << errors;
    EXPECT_EQ(kelvo::test::Times(errors, "FATAL ERROR"), 1) << errors;
    EXPECT_EQ(kelvo::test::Times(errors, "there is not enough memory."), 1) << errors;
    EXPECT_NE(errors.find(c.holds), std::string::npos) << errors;
    {
      db::Connection conn(f.Rdb, db::Connection::Mode::ReadOnly);
      EXPECT_EQ(conn.QueryValue("PRAGMA integrity_check").ToText(), "ok");
    }
    const long days = f.Count("SELECT COUNT(*) FROM [Results]");
    EXPECT_LT(days, 100);
    EXPECT_EQ(f.Count("SELECT COUNT(DISTINCT [Date]) FROM [Results_Layer]"), days);
  }
  ResultsCommitInterval = savedInterval;
  ResultsCommitSeconds = savedSeconds;
}

// A batch that cannot take its next step, for want of open files (the
// process's limit lowered meanwhile to a few more than it has open, or to
// none at all) or of memory, stops there: one message says in words what
// was wanting and which experiments were not run, the batch gives the same
// words back as its stop, the experiments not run keep their old results,
// and a log the batch started ends with the same words.
TEST(RunExperiments, ABatchWithoutFilesOrMemoryForItsNextStepStopsWithOneMessage) {
  const std::string noFiles = "Kelvo cannot open the files of another experiment: it has ";
  const std::string noMemory = "Kelvo ran out of memory.";
  const std::string atChecks =
      "  The run of these experiments stops while they are checked, before 'Second': none of "
      "them was run, and each keeps its old results.";
  const std::string atRuns =
      "  The run of these experiments stops before 'Second': it and the experiments after it "
      "were not run, and keep their old results.";
  const struct {
    const char* name;
    bool memory;  // else files
    bool atRun;   // else at the second experiment's checks
    long room;    // files left to open (no room at all: the count itself is refused)
  } cases[] = {
      {"files at the checks", false, false, 8},
      {"no file left at the checks", false, false, 0},
      {"files at the runs", false, true, 8},
      {"memory at the checks", true, false, 8},
      {"memory at the runs", true, true, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("stops") + (c.memory ? "memory" : "files") + (c.atRun ? "run" : "check") +
               std::to_string(c.room));
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second", "Third"});
    // Old results of every experiment, with a day more than a run writes.
    ASSERT_TRUE(Batch(f, ids).Run());
    for (double id : ids)
      f.Exec(f.Rdb,
             "INSERT INTO [Results] ([ExpID], [Date], [cDay]) VALUES (?, 99999, 999)",
             {db::Value(id)});
    const long oldRows = 54;
    f.Ui.messages.clear();
    Batch batch(f, ids);
    std::unique_ptr<kelvo::test::FileLimit> limit;
    // The first experiment's step taken, the second's cannot be.
    auto wantNow = [&] {
      if (!c.memory) limit = std::make_unique<kelvo::test::FileLimit>(c.room);
    };
    batch.before = [&](std::size_t i, bool atRun) {
      if (atRun != c.atRun) return;
      if (i == 0 && !c.atRun) wantNow();
      if (i == 1 && c.memory) throw std::bad_alloc();
    };
    batch.afterRun = [&](std::size_t i) {
      if (i == 0) wantNow();
    };
    ASSERT_TRUE(batch.Run());
    limit.reset();
    std::vector<std::string> steps = {"check " + IdText(ids[0])};
    if (c.atRun)
      steps = {"check " + IdText(ids[0]), "check " + IdText(ids[1]), "check " + IdText(ids[2]),
               "run " + IdText(ids[0])};
    EXPECT_EQ(batch.steps, steps);
    ASSERT_EQ(f.Ui.messages.size(), 1u);
    const std::string& told = f.Ui.messages[0].text;
    EXPECT_EQ(told.rfind(c.memory ? noMemory : noFiles, 0), 0u) << told;
    EXPECT_TRUE(told.ends_with((c.atRun ? atRuns : atChecks) +
                               "  Close the windows you need no more and run the rest again."))
        << told;
    EXPECT_EQ(batch.stopped, told);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(ids[0])),
              c.atRun ? 53 : oldRows);
    for (double id : {ids[1], ids[2]})
      EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(id)), oldRows);
    if (c.atRun) {
      EXPECT_TRUE(HasErrorContaining(told));
      const std::vector<std::string>& events = StatusWindow().ListEvents();
      EXPECT_NE(std::find(events.begin(), events.end(), told), events.end());
    }
  }
}

// A batch asks for the room its steps take (the files of a run and a box),
// no fixed margin: with a limit of open files well below what desktops
// give, though with room for a run's files, every experiment runs to its
// end, one after another, with no message and no stop; the files a run
// keeps open for the next are let go where the next would have no room.
TEST(RunExperiments, ABatchWithRoomForItsStepsRunsToItsEnd) {
  for (const long room : {24L, 32L, 48L}) {
    SCOPED_TRACE(room);
    RunFiles f("roomforsteps" + std::to_string(room));
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second", "Third", "Fourth"});
    Batch batch(f, ids);
    {
      const kelvo::test::FileLimit limit(room);
      ASSERT_TRUE(batch.Run());
    }
    EXPECT_EQ(batch.stopped, "");
    EXPECT_TRUE(f.Ui.messages.empty()) << f.Ui.messages[0].text;
    for (double id : ids) {
      EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + IdText(id)), 53)
          << IdText(id);
    }
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  }
}

// A run of several experiments keeps one log: each experiment's event
// lines follow the line that names it, and its warnings and errors follow
// a line that names it in the warnings list; an earlier experiment's error
// stays in the window and in the saved log. A run of one starts its own.
TEST(RunExperiments, OneLogForTheBatchWithEachExperimentsLinesUnderItsName) {
  RunFiles f("batchlog");
  const std::vector<double> ids = FallowExperiments(f, 7, {"No such soil", "Fine"});
  const double lost = ids[1], fine = ids[2];
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NONE' WHERE [ExpID] = ?", {db::Value(lost)});
  // The last experiment names its (lack of) management: it logs no warning.
  f.Exec(f.Xdb,
         "UPDATE [Rotation_Components] SET [IIrrI] = 'N', [IFerI] = 'N', [IResI] = 'N',"
         " [ITilI] = 'N' WHERE [ExpID] = ?",
         {db::Value(fine)});
  AddEventLine("A line of an earlier job");
  Batch batch(f, {lost, fine});
  ASSERT_TRUE(batch.Run());
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  const std::vector<std::string>& errors = StatusWindow().ListError();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "Experiment: No such soil");
  int named = 0, ended = 0;
  for (const std::string& line : events) {
    named += line.rfind("Experiment: ", 0) == 0;
    ended += line.rfind("Run terminated due to fatal error: ", 0) == 0 ||
             line.rfind("Run completed: ", 0) == 0;
    EXPECT_EQ(line.find("earlier job"), std::string::npos);
  }
  EXPECT_EQ(named, 2);
  EXPECT_EQ(ended, 2);
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Experiment: No such soil");
  EXPECT_NE(errors[1].find("NONE"), std::string::npos) << errors[1];
  EXPECT_NE(std::find_if(errors.begin(), errors.end(),
                         [](const std::string& e) { return e.rfind("* FATAL ERROR: ", 0) == 0; }),
            errors.end());
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  // The last experiment logged no warning: a warning added after the batch
  // (a validation's) is not put under its name.
  AddErrorLine(false, "A later warning");
  ASSERT_GE(StatusWindow().ListError().size(), 2u);
  EXPECT_EQ(StatusWindow().ListError().back(), "A later warning");
  EXPECT_NE(*(StatusWindow().ListError().end() - 2), "Experiment: Fine");

  const std::string saved = f.Folder + "/log.txt";
  f.Ui.saveFiles.push_back(saved);
  StatusWindow().SaveRunLog();
  std::string text;
  for (const std::string& line : ReadTextLines(saved)) text += line + "\n";
  const std::vector<std::string> expected = {"Experiment: No such soil", "Experiment: Fine",
                                             "Warning/Error List", errors[1]};
  for (const std::string& line : expected)
    EXPECT_NE(text.find(line), std::string::npos) << line;

  f.Run();
  for (const std::string& line : StatusWindow().ListError())
    EXPECT_EQ(line.find("No such soil"), std::string::npos) << line;
  EXPECT_EQ(StatusWindow().ListEvents().front(), "Experiment: Rotation test");
}

// An experiment a batch skips has its place in the batch's one log: its
// name, "Run refused: " with the reason its check told, and that its old
// results stay, in the batch's order; the refusal is an error below its name
// in the warnings list. Skipped before any run, it starts the log and shows
// the window, which can be saved, printed and closed also when the batch
// ran nothing.
TEST(RunExperiments, ASkippedExperimentHasItsPlaceInTheBatchsLog) {
  const std::string kept = "The results file keeps the results it held before this run.";
  const struct {
    const char* name;
    std::set<int> refused, refusedAtRun;  // positions in the batch
    int closedAfterRun;                   // the user closes the window after that run (-1: not)
  } cases[] = {
      {"firstrefused", {0}, {}, -1},
      {"secondrefusedatrun", {}, {1}, -1},
      {"allrefused", {0, 1, 2}, {}, -1},
      {"lastrefusedafterclose", {2}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("skiplog") + c.name);
    const std::vector<double> ids = FallowExperiments(f, 7, {"Second", "Third"});
    const std::vector<std::string> titles = {"Rotation test", "Second", "Third"};
    CloseStatusWindow();
    AddEventLine("A line of an earlier job");
    Batch batch(f, ids);
    for (int k : c.refused) batch.refused.insert(ids[k]);
    for (int k : c.refusedAtRun) batch.refusedAtRun.insert(ids[k]);
    if (c.closedAfterRun >= 0)
      batch.afterRun = [&c](std::size_t i) {
        if (static_cast<int>(i) == c.closedAfterRun) CloseStatusWindow();
      };
    ASSERT_TRUE(batch.Run());

    const std::vector<std::string>& events = StatusWindow().ListEvents();
    const std::vector<std::string>& errors = StatusWindow().ListError();
    std::vector<std::string> named;
    for (const std::string& line : events) {
      if (line.rfind("Experiment: ", 0) == 0) named.push_back(line.substr(12));
      EXPECT_EQ(line.find("earlier job"), std::string::npos);
    }
    EXPECT_EQ(named, std::vector<std::string>(titles.begin() + c.closedAfterRun + 1, titles.end()));
    for (int k = 0; k < 3; ++k) {
      const bool atCheck = c.refused.count(k) > 0, atRun = c.refusedAtRun.count(k) > 0;
      if (!atCheck && !atRun) continue;
      SCOPED_TRACE(titles[k]);
      const std::string refusal =
          std::string("Run refused: ") + (atCheck ? "Refused at its check." : "Refused at its run.");
      const auto at = std::find(events.begin(), events.end(), "Experiment: " + titles[k]);
      ASSERT_LT(at + 3, events.end());
      EXPECT_EQ(*(at + 2), refusal);
      EXPECT_EQ(*(at + 3), kept);
      const auto listed = std::find(errors.begin(), errors.end(), "Experiment: " + titles[k]);
      ASSERT_LT(listed + 1, errors.end());
      EXPECT_EQ(*(listed + 1), refusal);
    }
    RunStatus& w = StatusWindow();
    EXPECT_TRUE(w.Visible());
    for (StatusButton b : {StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose})
      EXPECT_TRUE(w.GetButton(b).Enabled);
    EXPECT_FALSE(w.GetButton(StatusButton::CmdCancelRun).Enabled);
  }
}

// kelvo-bench's run of several experiments: one its checks refuse is
// reported in the batch's order with the lines the batch's log holds for
// it, and the next experiment's log is its own.
TEST(RunExperiments, KelvoBenchReportsASkippedExperimentWithItsOwnLines) {
  RunFiles f("benchskip");
  const std::vector<double> ids = FallowExperiments(f, 7, {"Second", "Third"});
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NONE' WHERE [ExpID] = ?", {db::Value(ids[1])});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID])"
         " SELECT [ExpID], [RcID], 'S', 'MZ' FROM [Rotation_Components]");
  db::Connection xdb(f.Xdb);
  std::vector<bench::RunFigures> figures;
  std::string refusal;
  ASSERT_TRUE(bench::RunBenchExperiments(
      xdb, ids, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0,
      [&](const bench::RunFigures& r) { figures.push_back(r); }, refusal))
      << refusal;
  ASSERT_EQ(figures.size(), 3u);
  const std::string why = kelvo::SoilNotFound("NONE").message;  // the editor's message
  EXPECT_TRUE(figures[1].Fatal);
  EXPECT_EQ(figures[1].FirstProblem, "validation: " + why);
  ASSERT_GE(figures[1].Log.size(), 3u);
  EXPECT_EQ(figures[1].Log[0], "Experiment: Second");
  EXPECT_EQ(figures[1].Log[2], "Run refused: " + why);
  for (std::size_t k : {0u, 2u}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(figures[k].Fatal) << figures[k].FirstProblem;
    ASSERT_FALSE(figures[k].Log.empty());
    EXPECT_EQ(figures[k].Log.front(), k == 0 ? "Experiment: Rotation test" : "Experiment: Third");
    for (const std::string& line : figures[k].Log)
      EXPECT_EQ(line.find("Second"), std::string::npos) << line;
  }
}

// A results file without write permission (its user's mark that it is not
// to be changed) is refused before a run starts, also to root, who could
// write it: with the message of every other refusal of a read-only file.
TEST(RunExperiment, AReadOnlyResultsFileIsRefusedBeforeTheRun) {
  RunFiles f("readonly");
  FallowExperiments(f, 7);
  f.Run();
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 1");
  const std::string bytes = kelvo::test::Bytes(f.Rdb);
  ASSERT_EQ(::chmod(f.Rdb.c_str(), 0444), 0);
  const std::string refusal = "The file '" + f.Rdb + "' is read-only.";

  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  EXPECT_TRUE(HasErrorContaining("* FATAL ERROR: " + refusal));
  f.Ui.messages.clear();
  Batch batch(f, {f.ExpID});
  EXPECT_FALSE(batch.Run());
  EXPECT_TRUE(batch.steps.empty());
  ASSERT_EQ(f.Ui.messages.size(), 1u);
  EXPECT_EQ(f.Ui.messages[0].text, refusal);

  EXPECT_EQ(kelvo::test::Bytes(f.Rdb), bytes);
  ::chmod(f.Rdb.c_str(), 0644);
}

}  // namespace
}  // namespace kelvo::crop::test
