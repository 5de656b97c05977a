-- Weather database (.Wdb): weather stations with their monthly storm
-- intensities, daily weather, hourly rain, and where the weather import left
-- out daily lines it could not read. StationID is a fixed
-- four-character code (CHAR), so field lists of numbers leave it out.

CREATE TABLE [Stations] (
  [dbnum]        INTEGER PRIMARY KEY AUTOINCREMENT,
  [StationID]    CHAR(4) COLLATE NOCASE,       -- station id, at most 4 characters, unique in the file
  [Station_Name] VARCHAR(255) COLLATE NOCASE,  -- name of the station
  [Lat]          REAL,                         -- latitude, decimal degrees (north positive)
  [Long]         REAL,                         -- longitude, decimal degrees (east positive)
  [Elev]         REAL,                         -- elevation, m
  [tav]          REAL,                         -- annual average temperature, C
  [amp]          REAL,                         -- annual amplitude of the monthly mean temperature, C
  [tmht]         REAL,                         -- height of the temperature measurements, m
  [wmht]         REAL                          -- height of the wind measurements, m
);
CREATE UNIQUE INDEX [Stations_Key] ON [Stations] ([StationID]);

CREATE TABLE [Storm_Intensity] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [StationID] CHAR(4) COLLATE NOCASE,          -- station id
  [Month]     SMALLINT,                        -- month, 1..12
  [SIValue]   REAL DEFAULT -0.1                -- storm intensity of the month (-0.1: use the default)
);
CREATE UNIQUE INDEX [Storm_Intensity_Key] ON [Storm_Intensity] ([StationID], [Month]);

CREATE TABLE [Weather] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [StationID] CHAR(4) COLLATE NOCASE,          -- station id
  [Year]      SMALLINT,                        -- year
  [DOY]       SMALLINT,                        -- day of year
  [SRAD]      REAL,                            -- solar radiation, MJ/m2/day
  [TMAX]      REAL,                            -- maximum temperature, C (below -90: missing)
  [TMIN]      REAL,                            -- minimum temperature, C (below -90: missing)
  [RAIN]      REAL,                            -- rain, mm
  [DEWP]      REAL,                            -- dew point temperature, C
  [WIND]      REAL,                            -- wind run, km/day
  [PAR]       REAL                             -- photosynthetically active radiation, moles/m2/day
);
CREATE UNIQUE INDEX [Weather_Key] ON [Weather] ([StationID], [Year], [DOY]);

CREATE TABLE [HourlyRain] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [StationID] CHAR(4) COLLATE NOCASE,          -- station id
  [Year]      SMALLINT,                        -- year
  [DOY]       SMALLINT,                        -- day of year
  [Hour]      SMALLINT,                        -- hour of the day, 1..24
  [HrPrecip]  REAL                             -- rain of the hour, mm
);
CREATE UNIQUE INDEX [HourlyRain_Key] ON [HourlyRain] ([StationID], [Year], [DOY], [Hour]);

-- Daily lines of a weather file that the import could not read, by the days
-- it read around them in the file: a day missing from the station's weather
-- between those days may have been on such a line. One row per run of such
-- lines; an import that meets the same lines again adds no second row.
CREATE TABLE [Skipped_Lines] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [StationID] CHAR(4) COLLATE NOCASE,          -- station id the import wrote the file's days under
  [PrevYear]  SMALLINT,                        -- year of the day read last before the lines (Null: none before them)
  [PrevDOY]   SMALLINT,                        -- its day of year
  [NextYear]  SMALLINT,                        -- year of the day read first after the lines (Null: none after them)
  [NextDOY]   SMALLINT                         -- its day of year
);
