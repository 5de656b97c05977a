// The planting check of the complex crop: every parameter the model divides
// by must be there and usable, else the run ends with a report naming it
// instead of growing a crop on infinite or undefined rates.
#include <charconv>

#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

constexpr const char* kSource = " [ValidateComplexCrop]";

// The shortest text that reads back as the value: 0.2, -99, 0.
std::string ValueText(float value) {
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

class ParameterCheck {
 public:
  explicit ParameterCheck(const std::string& speciesId) : species_(speciesId) {}

  // The value must be above 0 (a missing value reads -99).
  void AboveZero(const std::string& name, float value) {
    if (value > 0) return;
    Fail("parameter " + name + " is missing or not above 0 (" + ValueText(value) + ")");
  }

  // A phase-row share that is added to 1 to make a divisor: not below 0.
  void NotNegative(const std::string& name, const std::string& label, float value) {
    if (value >= 0) return;
    Fail("parameter " + name + " of phase row " + Trim(label) + " is missing or below 0 (" +
         ValueText(value) + ")");
  }

  void Fail(const std::string& what) {
    ReportError(true, "Complex crop " + species_ + ": " + what + kSource);
    ok_ = false;
  }

  bool Ok() const { return ok_; }

 private:
  std::string species_;
  bool ok_ = true;
};

}  // namespace

bool ValidateComplexCrop(const ComplexSpecies& species, const ComplexCrop& crop,
                         const PhaseLines& phases) {
  ParameterCheck check(species.SpeciesID);
  check.AboveZero("PPop", crop.PPop);
  check.AboveZero("Phase3", species.Phase3);
  check.AboveZero("LEgg", crop.LEgg);
  check.AboveZero("lncsf", species.lncsf);
  check.AboveZero("SLWmax", species.SLWmax);
  if (species.SpeciesID == "WH" || species.SpeciesID == "BA") {
    check.AboveZero("Vcoef", crop.Vcoef);
    check.AboveZero("Phy14", crop.Phy14);
    // phyll = 15 / ((day length - 14) x PhotoC + 15 / Phy14) must stay
    // positive for day lengths from 0 to 24 h.
    if (crop.Phy14 > 0) {
      const float base = 15 / crop.Phy14;
      if (!(base - 14 * species.PhotoC > 0 && base + 10 * species.PhotoC > 0)) {
        check.Fail("parameter PhotoC (" + ValueText(species.PhotoC) +
                   ") makes the phyllochron not above 0 at some day length with Phy14 " +
                   ValueText(crop.Phy14));
      }
    }
  } else {
    check.AboveZero("phyll", crop.phyll);
  }
  for (int i = 1; i <= species.PhaseLineCount && i <= phases.Upper(); ++i) {
    check.NotNegative("MxTiS", phases[i].Label, phases[i].MxTiS);
    check.NotNegative("RTF", phases[i].Label, phases[i].RTF);
  }
  return check.Ok();
}

}  // namespace kelvo::crop
