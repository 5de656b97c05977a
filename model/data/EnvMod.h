// The run's weather modifications (EnvMod: an operator letter and a value for
// each modifiable weather quantity, filled by the environment-modification
// events and applied by the daily weather reader) and LookupCodeName, which
// gives the display name of a parameter-table code for the event lines.
#pragma once

#include <string>

#include "platform/db/Connection.h"

namespace kelvo::data {

// Operator letters: "A" adds the value to the day's quantity, "S" subtracts
// it, "M" multiplies by it, "R" replaces the quantity by it. A pair changes
// only when an event row gives both its operator and its value; Active then
// stays true for the rest of the run.
struct EnvMod {
  bool Active = false;    // the record holds modifications; the pairs apply only while true
  std::string RadFac;     // operator for the day's solar radiation; 1 character
  float RadAdj = 0;       // value for solar radiation [MJ m-2 d-1, or a factor for "M"]
  std::string TxFac;      // operator for the day's maximum air temperature
  float TxAdj = 0;        // value for the maximum temperature [deg C, or a factor for "M"]
  std::string TnFac;      // operator for the day's minimum air temperature
  float TnAdj = 0;        // value for the minimum temperature [deg C, or a factor for "M"]
  std::string PrcFac;     // operator for the day's precipitation
  float PrcAdj = 0;       // value for precipitation [mm for A, S, R; a factor for "M"]
  std::string Spare1Fac;  // spare pair: nothing fills or reads it
  float Spare1Adj = 0;    // spare value
  std::string Spare2Fac;  // spare pair: nothing fills or reads it
  float Spare2Adj = 0;    // spare value
  std::string DayFac;     // operator for the day length
  float DayAdj = 0;       // value for the day length [h, or a factor for "M"]
};

// Resets the record at a run's set-up: Active false, every pair "A" and 0.
void InitEnvModRecord(EnvMod& env);

// The display name of a code of a system-database parameter table: the Name
// of the first row (stored order) of the table whose Code equals the code
// trimmed of blanks (letter case ignored, as the Code column compares), or
// "unknown" when no row has it, the row's Name is empty, or the table is not
// one of the parameter tables (Crop_Par, Fert_Par, Irr_Par, Residue_Par,
// Till_Par). The code is a bound parameter; the table name only selects one
// of those fixed names. A database failure also gives "unknown", with a
// warning.
void LookupCodeName(db::Connection& GdbConn, const std::string& table, const std::string& code,
                    std::string& name);
// LookupCodeName that tells whether the name was read: false after a
// database failure (the warning given, name "unknown").
bool ReadCodeName(db::Connection& GdbConn, const std::string& table, const std::string& code,
                  std::string& name);

}  // namespace kelvo::data
