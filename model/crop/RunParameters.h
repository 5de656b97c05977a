// The run parameters and run mode of an experiment as every way to start a
// run judges them: the experiment editor before its Run and Validate, the
// experiment list's run of several through the editors, and kelvo-bench with
// the other headless runs. One home, so that a window and a headless run
// never accept different experiments. No toolkit is involved.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/db/Value.h"

namespace kelvo::crop {

// Run modes (the option index): 0 plant growth, water, nitrogen and
// phosphorus; 1 without phosphorus; 2 water only; 3 plant growth only.
struct RunSwitches {
  const char* ISwPho;
  const char* ISwNit;
  const char* ISwWat;
};
RunSwitches SwitchesOfMode(int mode);
// The mode of stored switches: the first of ISwPho, ISwNit, ISwWat that is
// "Y" (letter case ignored; Null is not "Y") decides; none gives mode 3.
int RunModeOfSwitches(const db::Value& pho, const db::Value& nit, const db::Value& wat);
// Sets PhosphorusOn, NitrogenOn and WaterBalanceOn for the mode.
void ApplyModelSwitches(int mode);

// The run parameters in the order they are checked.
enum class RunParameter { StartYear, StartDay, Years, OutputInterval };

struct RunParameterFailure {
  RunParameter parameter;
  std::string message;  // "Start year must be identified." ...
};

// The first run parameter that fails, in the order start year, start day of
// year, number of years, output frequency, with its message. Each is judged
// as the whole number its field stores and the run uses: the number the text
// begins with ("abc" is 0), rounded halves to even, so "0.4" and "0.5" fail
// as 0 does, "1.4" passes as 1 and "366.4" as 366.
std::optional<RunParameterFailure> CheckRunParameters(const std::string& syear,
                                                      const std::string& sdoy,
                                                      const std::string& nyrs,
                                                      const std::string& frop);

// A soil layer whose total nitrogen is above its organic carbon (a C:N
// below 1): the run still starts it, but such a soil is most likely
// mistyped. The warning names the soil, the layer (its number and bottom,
// cm) and both values (%), and what becomes of the nitrogen the organic
// pools do not hold: it starts as labile N, unless the experiment's initial
// N by layer sets labile N (initialNByLayer, asked only for such a layer,
// so that a soil without one costs no read of the experiment), which leaves
// it out. Nothing when the layer is not such or either value is missing
// (Null is passed as below 0, as is the -99 of imported files).
std::optional<std::string> NitrogenAboveCarbon(const std::string& soilId, int layer,
                                               float bottom, float totN, float oc,
                                               const std::function<bool()>& initialNByLayer);

}  // namespace kelvo::crop
