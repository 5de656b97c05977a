// What one run leaves for the next: its database connections, the
// station's weather rows and the dictionary's limits of the weather values
// and management amounts. The experiments of a file are run one after
// another, mostly with the same files and often with the same station and
// period; opening six files (each open reads the file's whole schema) and
// reading thirty years of weather again for each run costs more than a short
// run itself. A kept item is used again only when its file is the same file,
// unchanged (device, inode, size and modification time; for the weather rows
// also SQLite's change counter, which every commit advances); otherwise it is
// dropped and the file opened or read afresh.
#pragma once

#include <string>

#include "model/crop/RunValues.h"
#include "model/data/MgtRules.h"
#include "platform/db/Connection.h"

namespace kelvo::crop {

// A connection to the file of the connection text, opened in mode: the one
// the last run kept when it is still that file's, else a new one. Throws
// db::Error as the Connection constructor does.
db::Connection TakeConnection(const std::string& connectionText, db::Connection::Mode mode);

// Keeps the run's six connections for the next run (in place of those kept
// before); the run's optionals are left empty. Each must be outside any
// transaction.
void KeepConnections(RunContext& run);

// Puts the kept weather rows in the run's WeatherRs and HourlyRs (on their
// first rows) when they are the rows of this run's station and period in
// the weather file as it stands now; sets run.WeatherKey either way.
bool TakeKeptWeather(RunContext& run);

// Keeps the run's weather rows for the next run (in place of any kept
// before); the run's recordsets are left closed.
void KeepWeather(RunContext& run);

// The data dictionary's limits a run checks its values against: those of
// the daily weather values and the maximums of the management amounts.
struct RunLimits {
  WeatherLimits Weather;
  data::AmountMaximums Amounts;
};

// The limits of the run's dictionary (DictionaryOfRun): those an earlier run
// read when the dictionary is the same file, unchanged, else read now. A
// dictionary that cannot be read gives no limits, with its warning, every
// run.
RunLimits TakeRunLimits();

// True while the last run's connections are kept for the next run.
bool RunConnectionsKept();

// Closes what the last run kept: its connections and its weather rows, and
// with them the files they hold open. Called when the runs that could use
// them again are over (a run of several experiments has ended, a run from
// the windows is done), so that the program holds no file it no longer
// shows or runs: another program may then replace it without the old file
// living on behind a kept connection.
void ReleaseKeptRunData();

}  // namespace kelvo::crop
