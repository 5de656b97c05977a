// The checked run of an experiment without a window, as kelvo-bench, the kill
// harness and the fuzz run make it: the checks the experiment editor makes
// before a run, done on the soil, weather and crop files beside the
// experiment file, and one run of an experiment with the figures the bench
// prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::bench {

// The four files beside an experiment file Name.Xdb: Name.Rdb, Name.Sdb,
// Name.Wdb and crops.cdb in the same folder.
struct BenchFiles {
  std::string Xdb, Rdb, Sdb, Wdb, Cdb;
};
BenchFiles FilesBeside(const std::string& xdbPath);

// The editor's run checks without a window (crop::CheckExperimentRun, with
// their messages), on the ids and run parameters the row stores, with the
// given files in place of the finders' search: the soil file holds the soil
// id, the weather file the station id, and the crop file the species of
// every planting row (Simple_Crop for crop model "S", Complex_Cultivar for
// "C"); then the model switches of the run mode the stored ISwPho, ISwNit,
// ISwWat give (crop::RunModeOfSwitches). False with the check's message when
// one fails.
bool ValidateBenchExperiment(const db::Recordset& exp, const BenchFiles& files,
                             std::string& message);

struct RunFigures {
  double ExpID = 0;
  std::string Title;
  long Days = 0;         // days simulated
  long PlannedDays = 0;  // days from the start to the end of the run
  double Seconds = 0;    // wall time of the run [s]
  int Warnings = 0;      // warnings counted by the status window
  int Errors = 0;        // errors (fatal reports) counted by the status window
  int BalanceWarnings = 0;  // warnings that report a mass or water balance error
  bool Fatal = false;
  bool Skipped = false;  // not run: its checks refused it (Fatal too), its old results kept
  bool SavedResults = false;  // the run saved results of its own (crop::RunOutcome)
  double Yield = -99;    // grain (or tuber) mass of the run's last seasonal row [kg/ha]; -99
                         // none, also when the run saved no results
  int MaturityYear = -99;   // year and day of year the last harvested crop (without a
  int MaturityDoy = -99;    // harvest, the crop of the run's end) matured; -99 when it did not
                            // or the run saved no results
  double TopWeight = -99;   // above-ground mass of the last seasonal row [kg/ha]; -99 none
  std::string FirstProblem;  // first warning or error line, for the report
  std::string CropLeftInField;  // the warning of a run that ended with a crop not harvested
  std::vector<std::string> Log;  // the run log: events, then warnings and errors
};

// Validates and runs one experiment (exp positioned on its row); frop > 0
// replaces the output interval for this run only (the file is not changed).
// The figures and the log are this run's, also when it adds its lines to
// the log of a run of several experiments.
RunFigures RunBenchExperiment(db::Recordset& exp, const BenchFiles& files, int frop);

// Runs the experiments ids of files.Xdb as the experiment list runs several
// (crop::RunExperiments): the results file claimed for them all, every one
// checked (ValidateBenchExperiment) before any is run, then those that pass
// run in order (RunBenchExperiment). report is told of each experiment in
// order with its figures; one the checks refused (before the runs, or again
// at its run) has Fatal set, FirstProblem "validation: " and the reason, and
// as its Log the lines the batch put into the run log for it. False, with the reason in
// refusal, when the batch was refused whole (results file read-only or
// written by another run). A batch that stopped before its end (too few
// open files or too little memory for its next step: those left were
// neither run nor reported) puts its words in *stopped when given; an
// empty *stopped: it went to its end.
bool RunBenchExperiments(db::Connection& xdb, const std::vector<double>& ids,
                         const BenchFiles& files, int frop,
                         const std::function<void(const RunFigures&)>& report,
                         std::string& refusal, std::string* stopped = nullptr);

}  // namespace kelvo::bench
