// The writes of the weather editor's station maintenance, without a window:
// adding a station with its twelve storm intensities and blank days,
// copying a station with everything it owns under a new id, deleting a
// station with everything it owns, and renaming a station id together with
// the rows that hang on it. Each runs in one transaction: on any failure the
// file is left as it was and the error is thrown.
#pragma once

#include <optional>
#include <string>

namespace kelvo::weather {

// The span of blank days a new station gets: whole years from firstYear to
// lastYear, or, when both are the same year, the days firstDay to lastDay of
// it. One daily row (StationID, Year, DOY) and one hourly-rain row with the
// same keys and no hour are written per day.
struct DaySpan {
  int firstYear = 0;  // [yr]
  int lastYear = 0;   // [yr]
  int firstDay = 1;   // day of year, used when firstYear == lastYear [d]
  int lastDay = 365;  // [d]

  // The number of days the span holds (365 or 366 per whole year).
  long Days() const;
};

// The longest station id [characters].
inline constexpr int kStationIdLength = 4;

// True when the file has a station with this id (letter case ignored) other
// than the one with row number exceptDbnum (0: any station).
bool StationExists(const std::string& wdbPath, const std::string& id, long long exceptDbnum = 0);

// Adds the station (name, 0 in Lat, Long, Elev, tav, amp, tmht and wmht),
// its storm intensities (Month 1 to 12, SIValue -0.1; rows the id still had
// are replaced) and the blank days of the span (the id's rows in the span
// are replaced). Throws on failure; nothing is written then.
void AddStation(const std::string& wdbPath, const std::string& id, const std::string& name,
                const std::optional<DaySpan>& span);

// Copies the Stations row with that row number, and the storm-intensity,
// daily and hourly rows of its id and the lines its import skipped, under
// newId; a record of skipped lines without a StationID or dbnum column
// holds no rows of the station, and is left as it is, and a record of it
// that a constraint or a trigger of its table refuses (a unique index, a
// CHECK, a trigger that aborts the write) is left out of the copy. Throws
// on failure.
void CopyStation(const std::string& wdbPath, long long stationDbnum, const std::string& newId);

// Deletes the Stations row with that row number and every Weather,
// Storm_Intensity, HourlyRain and Skipped_Lines row of its id; skipped-line
// records that a trigger of their table keeps from being deleted stay, and
// the station goes all the same. Throws on failure.
void DeleteStation(const std::string& wdbPath, long long stationDbnum);

// Gives the Stations row with that row number the id newId and moves the
// rows of its old id (storm intensities, days, hourly rain, skipped lines)
// with it; a record of skipped lines that a constraint or a trigger of its
// table keeps from moving is deleted, never left to the old id, unless a
// trigger keeps it from being deleted too. Throws on failure.
void RenameStation(const std::string& wdbPath, long long stationDbnum, const std::string& newId);

}  // namespace kelvo::weather
