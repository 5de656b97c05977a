// The day loop of a run: one pass per simulated day, from the start date to
// the day before the end date, in a fixed order of steps (progress, output
// rows, management, weather, crop and roots, water, temperature, plant to
// soil, soil biochemistry, integration, harvest, balances, results, change
// of rotation component, calendar).
#pragma once

#include "model/crop/RunValues.h"

namespace kelvo::crop {

// Runs the days until the end date, a cancel, the end of the weather rows
// or a fatal report, writing results in the results transaction the set-up
// opened (the end of the run commits the last group).
void RunDays(RunContext& run);

// Starts the current rotation component on CurrentDate: its YearShift,
// ShiftedYear, season and event list. afterHarvest: it starts at the harvest
// of the component before, whose management had the day.
void StartComponent(RunContext& run, bool afterHarvest);

// At the end of the run: the current season ends with the last day whose
// management ran, the automatic irrigation rows whose days added no water
// are told (data::ReportAutoIrrigationNotApplied), and then the rows a
// season did not apply, as the run
// ended (its last day, a fatal error, or stopped early by the end of its
// weather, a cancel or a failure) says (data::ReportRowsNotApplied). A run
// that ended with a fatal error before it managed a day, with its first
// season begun, tells them as ended on its first day.
void EndRunSeasons(RunContext& run);

// Commits the results written so far; with reopen a new transaction starts
// for the days to come. A commit marks the old results deleted (when their
// deletion was in it) and the last output day written as saved. A
// transaction that holds no results row of this run, or one in which a
// write failed while it holds the deletion of old rows, is rolled back
// instead: the old results stay unless an earlier commit replaced them.
void CommitResults(RunContext& run, bool reopen);

// The plant-to-soil values of the day from the crop that grows (step 11 of
// the day).
void PlantToSoilValues(RunContext& run);

}  // namespace kelvo::crop
