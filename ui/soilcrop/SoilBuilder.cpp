// The expert soil builder's checks, estimates and write (see SoilBuilder.h).
#include "ui/soilcrop/SoilBuilder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>

#include "foundation/DictionaryLimits.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "import/sol/SoilPTest.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo::soilbuild {

namespace {

// Particle density of the mineral soil, as the stored soils were computed
// with it: the single-precision value of 2.65 [g cm-3].
constexpr float kParticleDensity = 2.65f;
// 1/24 as a single (hours per day in the conductivity estimate).
constexpr double kPerHour = 0.0416666679084301;

constexpr const char* kTitle = "Expert Soil Builder";
// The status window's caption once a build has written its soil.
constexpr const char* kBuildCompleted = " Soil build completed.";

// A formula's double result stored as the single it is kept in.
float S(double v) { return static_cast<float>(v); }
double D(float v) { return static_cast<double>(v); }

void Warn(const std::string& text) { ReportError(false, text); }

std::string LayerNo(int i) { return Format(i, "#0"); }

// The character of UTF-8 text at `at` and its length in bytes; a byte that
// begins no well-formed character is read as U+FFFD.
std::pair<char32_t, std::size_t> CharAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char first = byte(0);
  const std::size_t n = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3
                                         : (first >> 3) == 0x1E ? 4 : 0;
  if (n == 1) return {first, 1};
  if (n == 0 || at + n > text.size()) return {0xFFFD, 1};
  char32_t c = first & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (byte(k) & 0x3F);
  }
  return {c, n};
}

// Control characters: C0 (line ends and tabs among them), DEL and C1.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// White space of any kind (the no-break spaces too), the invisible
// zero-width spaces and control characters: what a value copied from a
// spreadsheet or a web page may carry around it.
bool IsSpaceOrControl(char32_t c) {
  switch (c) {
    case 0x20: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0x200B: case 0xFEFF:
      return true;
    default:
      return IsControl(c) || (c >= 0x2000 && c <= 0x200A);
  }
}

// The id without the white space and control characters around it (a
// pasted id may bring a line end, a tab or a no-break space).
std::string TrimId(std::string_view text) {
  std::size_t first = text.size(), last = 0;  // the id is text[first, last)
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, n] = CharAt(text, at);
    if (!IsSpaceOrControl(c)) {
      if (first == text.size()) first = at;
      last = at + n;
    }
    at += n;
  }
  return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

bool HoldsControl(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, n] = CharAt(text, at);
    if (IsControl(c)) return true;
    at += n;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Water limits without the run log, and what makes a build stop on them

struct LayerWater {
  float dul, pesw, ll;  // [cm3 cm-3]
};

// DUL, PESW and LL of a layer with clay and sand > 0 and stones below 100%,
// without a word to the run log.
LayerWater WaterOf(float clay, float sand, float bd, float oc, float stones) {
  float dul = S(0.186 * D(bd) * std::pow(D(sand) / D(clay), -0.141));
  float pesw = S(0.132 - 0.0000025 * std::exp(0.105 * D(sand)));
  if (stones > 0) {
    // The fine earth's water spread over the volume of fine earth and stones.
    const float f = S(D(bd) / D(kParticleDensity) / (100.0 / D(stones) - 1) + 1);
    dul = S(D(dul) / D(f));
    pesw = S(D(pesw) / D(f));
  }
  dul = S(D(dul) + 0.01 * D(oc));
  pesw = S(D(pesw) + 0.005 * D(oc));
  const float dulMax = DulMax(bd);
  float ll = 0;
  if (dul <= dulMax) {
    if (S(D(dul) - D(pesw)) >= 0.01f) {
      ll = S(D(dul) - D(pesw));
    } else {
      ll = 0.01f;
      pesw = S(D(dul) - 0.01);
    }
  } else {
    // Capped below saturation: LL keeps the uncapped estimate.
    ll = S(std::max(0.01, D(dul) - D(pesw)));
    dul = dulMax;
    pesw = S(D(dul) - D(ll));
  }
  return {dul, pesw, ll};
}

// Whether LL, as written, reaches DUL (a layer without limits has both 0).
bool LimitsMeet(float ll, float dul) {
  const double llw = Stored(ll, "0.00"), dulw = Stored(dul, "0.00");
  return (llw > 0 || dulw > 0) && llw >= dulw;
}

// The inputs that bring layer i's LL up to its DUL, as the stop names them.
// An input left blank reads as the missing value -99, which the formulas
// take as a number (organic carbon -99 takes 0.99 off DUL, silt -99 makes
// the sand 100 - clay + 99): those come first, as the cause to mend. Then
// the layer's stones when the layer without them would keep LL below DUL,
// else the clay and bulk density that set DUL and its cap below saturation.
struct LimitsCause {
  std::string inputs;  // "stones 99.0%"
  std::string advice;  // "Check the layer's stones"
};

std::string ListOf(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k)
    text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
  return text;
}

bool Missing(float value) { return value == static_cast<float>(MissingNumber); }

// The inputs of layer i's water limits left blank (read as -99), by name.
std::vector<std::string> BlankInputs(const BuildLayers& l, int i) {
  const std::pair<const char*, float> formulaInputs[] = {{"organic carbon", l.OC[i]},
                                                         {"silt", l.SILT[i]},
                                                         {"clay", l.Clay[i]},
                                                         {"bulk density", l.BD[i]}};
  std::vector<std::string> blank;
  for (const auto& [name, value] : formulaInputs)
    if (Missing(value)) blank.emplace_back(name);
  return blank;
}

LimitsCause CauseOfMeetingLimits(const BuildLayers& l, int i) {
  const std::vector<std::string> blank = BlankInputs(l, i);
  if (blank.empty() && l.Stones[i] > 0 && l.Stones[i] < 100 && l.Clay[i] > 0 && l.Sand[i] > 0) {
    const LayerWater w = WaterOf(l.Clay[i], l.Sand[i], l.BD[i], l.OC[i], 0);
    if (!LimitsMeet(w.ll, w.dul))
      return {"stones " + Format(l.Stones[i], "##0.0") + "%", "Check the layer's stones"};
  }
  std::vector<std::string> given;
  if (!Missing(l.Clay[i])) given.push_back("clay " + Format(l.Clay[i], "##0.0") + "%");
  if (!Missing(l.BD[i])) given.push_back("bulk density " + Format(l.BD[i], "0.00") + " g/cm3");
  if (blank.empty()) return {ListOf(given), "Check the layer's clay and bulk density"};
  return {ListOf(blank) + " missing (-99)" + (given.empty() ? "" : ", " + ListOf(given)),
          "Enter the layer's " + ListOf(blank)};
}

// The estimates of a layer by the inputs they come from, for the stop on
// one that is not a finite number (too large for a single).
struct EstimateSource {
  const char* field;
  LayerSingles Estimates::*values;
  const char* from;
};
constexpr const char* kFromLayer =
    "the layer's clay, silt, bulk density, organic carbon and stones";
constexpr const char* kFromPAnswers =
    "the layer's depth and bulk density and the answers on P fertilizer, grain yield and years";
constexpr EstimateSource kWaterEstimates[] = {
    {"LL", &Estimates::LL, kFromLayer},     {"DUL", &Estimates::DUL, kFromLayer},
    {"SAT", &Estimates::SAT, kFromLayer},   {"SWCN", &Estimates::SWCN, kFromLayer},
    {"KsMtrx", &Estimates::KsMtrx, kFromLayer}};
constexpr EstimateSource kNutrientEstimates[] = {
    {"TotN", &Estimates::TotN,
     "the layer's organic carbon, depth and bulk density and the answers on N fertilizer and "
     "grain yield"},
    {"P_ActIno", &Estimates::P_ActIno, kFromPAnswers},
    {"P_SloIno", &Estimates::P_SloIno, kFromPAnswers},
    {"P_Labile", &Estimates::P_Labile, "the answer on the soil P test"}};

// The stop message for the first estimate of layer i among `sources` that
// is not a finite number; nullopt when all are finite.
std::optional<std::string> NotFinite(const Estimates& e, int i,
                                     std::span<const EstimateSource> sources) {
  for (const EstimateSource& source : sources)
    if (!std::isfinite((e.*source.values)[i]))
      return "Layer " + LayerNo(i) + ": the estimate of " + source.field +
             " is not a finite number; it comes from " + source.from +
             ".  Nothing was written.";
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Status window

// After k of n layers of a pass: "25%" and "1 of 4 layers".
void ShowProgress(RunStatus& s, int k, int n) {
  const int pct = 100 * k / n;
  s.SetProgressValue(pct);
  s.SetLabel(StatusLabel::lblPct, std::to_string(pct) + "%");
  s.SetLabel(StatusLabel::lblTime, std::to_string(k) + " of " + std::to_string(n) + " layers");
}

// A pass over the n layers starts: "0%" and "0 of 4 layers".
void ResetProgress(RunStatus& s, int n) {
  s.SetProgressRange(0, 100);
  ShowProgress(s, 0, n);
}

void PrepareStatus(int layers) {
  StatusWindow().BeginOperation("Stop Soil Build");
  RunStatus& s = StatusWindow();
  s.SetLabel(StatusLabel::lblNumErrors, "0");
  s.SetLabel(StatusLabel::lblNumWarnings, "0");
  s.SetCaption("Validating New Soil...");
  ResetProgress(s, layers);
}

// The status window once the build has ended, whichever way: its log can be
// printed, saved and closed, and every window works again.
void FinishStatus(bool built) {
  RunStatus& s = StatusWindow();
  s.SetCaption(built ? kBuildCompleted : " Soil build stopped.");
  s.EndOperation({StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose},
                 StatusButton::cmdClose);
}

// ---------------------------------------------------------------------------
// Questions

// A number typed by the user: blanks around it, a sign, digits with a point
// or (as many keyboards give it) a comma, and an exponent. nullopt for
// anything else.
std::optional<double> NumberOf(const std::string& answer) {
  std::string text = Trim(answer);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (text.find('.') == std::string::npos) std::replace(text.begin(), text.end(), ',', '.');
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// Whether the answer holds a comma followed by exactly three digits ("8,000",
// "1,234.5"): written so, the comma may separate thousands as well as
// decimals, and reading it as either could take 8000 for 8.
bool HasThousandsComma(std::string_view text) {
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  for (std::size_t at = text.find(','); at != std::string_view::npos; at = text.find(',', at + 1))
    if (digit(at + 1) && digit(at + 2) && digit(at + 3) && !digit(at + 4)) return true;
  return false;
}

// Asks until the answer is a number that a single-precision value holds
// (the answers are kept as singles: 1e39 would become infinite); nullopt when
// the user cancels or leaves the box empty (the build then ends). An answer
// with a comma that may separate thousands is asked again, with how to write
// it.
std::optional<double> AskNumber(const std::string& prompt) {
  for (;;) {
    std::optional<std::string> answer = ui::InputBox(prompt, kTitle, "");
    if (!answer || Trim(*answer).empty()) return std::nullopt;
    if (HasThousandsComma(*answer)) {
      ui::MsgBox("'" + Trim(*answer) +
                     "' may be read with its comma as a thousands separator or as a decimal "
                     "point.  Write the number without thousands separators and with a point "
                     "before its decimals (for example 8000 or 8.5).",
                 ui::Buttons::OK, ui::Icon::Information, kTitle);
      continue;
    }
    std::optional<double> v = NumberOf(*answer);
    if (v && std::fabs(*v) <= std::numeric_limits<float>::max()) return v;
    ui::MsgBox(v ? "'" + *answer + "' is too large a number."
                 : "'" + *answer + "' is not a number.",
               ui::Buttons::OK, ui::Icon::Information, kTitle);
  }
}

// As AskNumber, for a whole number of 16 bits (halves to even); a number
// outside that range is asked again, after saying so.
std::optional<std::int16_t> AskWhole(const std::string& prompt) {
  for (;;) {
    std::optional<double> v = AskNumber(prompt);
    if (!v) return std::nullopt;
    try {
      return CInt(*v);
    } catch (const std::overflow_error&) {
      ui::MsgBox("The answer must be a whole number from -32768 to 32767.", ui::Buttons::OK,
                 ui::Icon::Information, kTitle);
    }
  }
}

constexpr const char* kSoilTestMenu =
    "You may initialize labile P with a soil test:\r\n"
    "      1. Bray, calcareous soil\r\n"
    "      2. Olsen, calcareous soil\r\n"
    "      3. Bray, highly weathered soil\r\n"
    "      4. Colwell, highly weathered soil\r\n"
    "      5. Mehlich, highly weathered soil\r\n"
    "      6. Truog, highly weathered soil\r\n"
    "Enter the number of your choice: ";

// The management of the previous seasons and the soil P test; nullopt when
// the user cancels any question.
std::optional<Management> AskManagement() {
  Management m;
  const auto nFert = AskNumber(
      "How much N fertilizer was applied the previous growing season (kg N ha^-1)?");
  if (!nFert) return std::nullopt;
  m.NFert = S(*nFert);
  const auto pFert = AskNumber(
      "How much P fertilizer was applied the previous growing season (kg P ha^-1)?");
  if (!pFert) return std::nullopt;
  m.PFert = S(*pFert);
  const auto yield =
      AskNumber("What was the grain yield the previous growing season (kg ha^-1)?");
  if (!yield) return std::nullopt;
  m.Yield = S(*yield);
  const auto years = AskWhole("How many years has the soil been under this management?");
  if (!years) return std::nullopt;
  m.Years = *years;
  for (;;) {
    const auto choice = AskWhole(kSoilTestMenu);
    if (!choice) return std::nullopt;
    if (*choice >= 1 && *choice <= 6) {
      m.SoilTestChoice = *choice;
      break;
    }
    // Asked again, with why.
    ui::MsgBox(std::to_string(*choice) + " is not one of the soil tests: enter a number from 1 to 6.",
               ui::Buttons::OK, ui::Icon::Information, kTitle);
  }
  const auto pTest = AskNumber("What is the value of the soil P test? (mg kg^-1)");
  if (!pTest) return std::nullopt;
  m.PTest = S(*pTest);
  return m;
}

// ---------------------------------------------------------------------------
// Reading the scratch rows

BuildBase ReadBase(const db::Recordset& rs) {
  const ReportFlag warn = false;
  BuildBase b;
  b.SoilID = GetFieldString(rs, "SoilID", warn);
  b.SlTx = GetFieldString(rs, "SlTx", warn);
  b.SlDp = GetFieldInteger(rs, "SlDp", warn);
  b.SlDesc = GetFieldString(rs, "SlDesc", warn);
  b.SSite = GetFieldString(rs, "SSite", warn);
  b.SCount = GetFieldString(rs, "SCount", warn);
  b.SLat = GetFieldSingle(rs, "SLat", warn);
  b.SLong = GetFieldSingle(rs, "SLong", warn);
  b.Tacon = GetFieldString(rs, "Tacon", warn);
  b.SCom = GetFieldString(rs, "SCom", warn);
  b.SAlb = GetFieldSingle(rs, "SAlb", warn);
  b.U = GetFieldInteger(rs, "U", warn);
  b.SWCON = GetFieldSingle(rs, "SWCON", warn);
  b.CN2 = GetFieldInteger(rs, "CN2", warn);
  b.Slnf = GetFieldSingle(rs, "Slnf", warn);
  b.Slpf = GetFieldSingle(rs, "Slpf", warn);
  b.Smhb = GetFieldString(rs, "Smhb", warn);
  b.Smpx = GetFieldString(rs, "Smpx", warn);
  b.Smke = GetFieldString(rs, "Smke", warn);
  b.Pondmax = GetFieldSingle(rs, "Pondmax", warn);
  return b;
}

void ReadLayer(const db::Recordset& rs, BuildLayers& l, int i) {
  const ReportFlag warn = false;
  l.Zlyr[i] = GetFieldSingle(rs, "Zlyr", warn);
  l.SHF[i] = GetFieldSingle(rs, "SHF", warn);
  l.BD[i] = GetFieldSingle(rs, "BD", warn);
  l.OC[i] = GetFieldSingle(rs, "OC", warn);
  l.Clay[i] = GetFieldSingle(rs, "Clay", warn);
  l.SILT[i] = GetFieldSingle(rs, "SILT", warn);
  l.Stones[i] = GetFieldSingle(rs, "Stones", warn);
  l.pH[i] = GetFieldSingle(rs, "pH", warn);
  l.SBioDepF[i] = GetFieldSingle(rs, "SBioDepF", warn);
}

// ---------------------------------------------------------------------------
// The stages of a build. Each returns false when the build stops (after its
// message); `focus` then says where the window puts the focus.

struct Build {
  Build(db::Recordset& base, db::Recordset& layers, bool layerCountChosen, std::string sdbFile)
      : base(base),
        layers(layers),
        layerCountChosen(layerCountChosen),
        sdbFile(std::move(sdbFile)) {}

  db::Recordset& base;
  db::Recordset& layers;
  bool layerCountChosen;
  std::string sdbFile;
  BuildBase b;
  BuildLayers l;
  Estimates e;
  std::unique_ptr<Dictionary> dd;
  bool statusUsed = false;  // the build has written to the status window
  bool stoppedByUser = false;  // "Stop Soil Build" pressed, or a question cancelled
  BuildFocus focus = BuildFocus::None;

  bool Stop(const std::string& message, BuildFocus where,
            ui::Icon icon = ui::Icon::Information) {
    NothingLeftToStop();
    ui::MsgBox(message, ui::Buttons::OK, icon);
    focus = where;
    return false;
  }

  // The build ended by the user before anything was written ("Stop Soil
  // Build", or Cancel on a question); its log says so when it ends.
  bool EndedByUser() {
    stoppedByUser = true;
    focus = BuildFocus::Builder;
    return false;
  }

  // Lets the status window's events run and tells whether "Stop Soil Build"
  // was pressed: looked at after each layer of the passes, where a press
  // can reach the button.
  bool Stopped() {
    ui::DoEvents();
    if (!CancelRequested) return false;
    EndedByUser();
    return true;
  }

  // "Stop Soil Build" is offered only while a press can reach it: between
  // the layers of the passes. A box of the build (a question, or the message
  // that ends it) keeps every press from it, and from the first question on
  // the questions' own Cancel ends the build.
  void NothingLeftToStop() {
    if (statusUsed) StatusWindow().SetButtonEnabled(StatusButton::CmdCancelRun, false);
  }

  bool CheckGeneral();
  bool FirstLevel();
  bool SecondLevel();
  bool WaterLimits();
  bool Nutrients();
  bool Write();
};

bool Build::CheckGeneral() {
  if (RecordCountByWalk(base) == 0)
    return Stop("General information must be identified.", BuildFocus::BaseGrid);
  base.MoveFirst();
  statusUsed = true;  // missing values are warned from here on
  // Each build starts its own log: lines left by an earlier build, run or
  // validation would be read as this build's.
  StatusWindow().StartLog();
  b = ReadBase(base);
  // The id is stored as an experiment names it, without white space or
  // control characters around it.
  b.SoilID = TrimId(b.SoilID);
  try {
    dd = std::make_unique<Dictionary>();
  } catch (const std::exception& err) {
    return Stop(db::FailureText("", err), BuildFocus::Builder, ui::Icon::Exclamation);
  }
  CheckValidValues(base, *dd);
  CheckFieldLimits(base, "Soil_Base", *dd);
  // An empty or all-blank id is refused as the soil editor refuses it: no
  // experiment could name the soil.
  const db::Value& id = base.GetValue("SoilID");
  if (id.IsNull() || TrimId(id.ToText()).empty())
    return Stop("A soil ID must be given.", BuildFocus::BaseGrid);
  // A line end or a tab inside the id (two cells pasted as one) would be
  // stored with it, and no experiment could name the soil.
  if (HoldsControl(b.SoilID))
    return Stop("The soil ID holds a line end, a tab or another control character between its "
                "characters.  Type the ID again without it.",
                BuildFocus::BaseGrid);
  if (Len(b.SoilID) > 10)
    return Stop("Soil ID cannot be more than 10 characters.", BuildFocus::Builder);
  if (Len(b.SlDesc) > 50) b.SlDesc = Left(b.SlDesc, 50);
  const char* noLayers =
      "Layer information must be identified.  Select the number of layers from the drop-down "
      "list box.";
  if (!layerCountChosen) return Stop(noLayers, BuildFocus::LayerCount);
  l.n = RecordCountByWalk(layers);
  // Without a layer there is no profile to estimate; beyond 20 the profile
  // holds more layers than a soil may have.
  if (l.n == 0) return Stop(noLayers, BuildFocus::LayerCount);
  if (l.n > kMaxLayers)
    return Stop("A soil has at most 20 layers; the layer table holds " + std::to_string(l.n) +
                    ".  Delete layers until 20 are left.",
                BuildFocus::Builder);
  return true;
}

bool Build::FirstLevel() {
  PrepareStatus(l.n);
  RunStatus& s = StatusWindow();
  AddEventLine("Validating soil: " + b.SoilID);
  AddEventLine("   First level of checking of minimum data set layer fields.");
  layers.MoveFirst();
  double above = 0;
  for (int k = 1; k <= l.n; ++k) {
    // A layer without a bottom depth cannot be placed in the profile.
    const std::optional<double> z = layers.GetValue("Zlyr").ToNumber();
    if (!z)
      return Stop("The bottom depth (Zlyr) of layer " + std::to_string(k) + " is missing.",
                  BuildFocus::Builder);
    if (!(S(*z) > S(above)))
      return Stop("Layer depth must be in ascending order.", BuildFocus::Builder);
    above = *z;
    CheckFieldLimits(layers, "Soil_Layers", *dd);
    layers.MoveNext();
    ShowProgress(s, k, l.n);
    if (Stopped()) return false;
  }
  return true;
}

bool Build::SecondLevel() {
  RunStatus& s = StatusWindow();
  ResetProgress(s, l.n);
  AddEventLine("   Second level of checking of minimum data set layer fields.");
  layers.MoveFirst();
  for (int i = 1; i <= l.n && !layers.Eof(); ++i) {
    ReadLayer(layers, l, i);
    DeriveLayer(l, i);
    layers.MoveNext();
    ShowProgress(s, i, l.n);
    if (Stopped()) return false;
  }
  return true;
}

bool Build::WaterLimits() {
  RunStatus& s = StatusWindow();
  s.SetCaption("Estimating Soil Layer Properties...");
  ResetProgress(s, l.n);
  AddEventLine("   Estimating soil water limits and sat. hydraulic conductivity.");
  layers.MoveFirst();
  for (int i = 1; i <= l.n; ++i) {
    // A blank clay is missing, not a clay of 0: the layer would get no water
    // limits at all (LL = DUL = 0).
    if (Missing(l.Clay[i])) {
      const std::vector<std::string> blank = BlankInputs(l, i);
      return Stop("Layer " + LayerNo(i) + ": the water limits cannot be estimated from " +
                      ListOf(blank) + " missing (-99).  Enter the layer's " + ListOf(blank) +
                      "; nothing was written.",
                  BuildFocus::Builder, ui::Icon::Exclamation);
    }
    EstimateWaterLimits(l, i, e);
    if (const auto bad = NotFinite(e, i, kWaterEstimates))
      return Stop(*bad, BuildFocus::Builder, ui::Icon::Exclamation);
    // A layer whose lower limit reaches its drained upper limit holds no
    // plant-available water and drains upward in a run: nothing is written.
    if (LimitsMeet(e.LL[i], e.DUL[i])) {
      const LimitsCause cause = CauseOfMeetingLimits(l, i);
      return Stop("Layer " + LayerNo(i) + ": the estimated lower limit LL = " +
                      Format(e.LL[i], "0.00") + " is not below the drained upper limit DUL = " +
                      Format(e.DUL[i], "0.00") + " (from " + cause.inputs + ").  " +
                      cause.advice + "; nothing was written.",
                  BuildFocus::Builder, ui::Icon::Exclamation);
    }
    if (!layers.Eof()) layers.MoveNext();
    ShowProgress(s, i, l.n);
    if (Stopped()) return false;
  }
  return true;
}

bool Build::Nutrients() {
  AddEventLine("   Estimating Total N, and P fractions.");
  NothingLeftToStop();
  std::optional<Management> m = AskManagement();
  if (!m) return EndedByUser();
  EstimateNutrients(l, *m, e);
  for (int i = 1; i <= TopLayersOf(l); ++i) {
    if (e.TotN[i] < 0) {
      if (ui::MsgBox("Something wrong with Total N, maybe forgot to initialize OC?",
                     ui::Buttons::OKCancel, ui::Icon::None, kTitle) != ui::Answer::OK)
        return EndedByUser();
    }
  }
  // An answer so large that a pool overflows (3e38 kg P over five years)
  // has no value to write.
  for (int i = 1; i <= l.n; ++i)
    if (const auto bad = NotFinite(e, i, kNutrientEstimates))
      return Stop(*bad, BuildFocus::Builder, ui::Icon::Exclamation);
  return true;
}

bool Build::Write() {
  if (!FileExists(sdbFile)) return Stop("Soil file not found: " + sdbFile, BuildFocus::Builder);
  {
    db::Connection conn(ConnectionText(sdbFile), db::Connection::Mode::ReadOnly);
    if (conn.QueryValue("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = ?", {b.SoilID})
            .AsInteger() > 0)
      return Stop("A soil exists with ID '" + b.SoilID + "'.  Please specify a unique soil ID.",
                  BuildFocus::Builder);
  }
  const std::vector<std::string> outside = CheckEstimates(l, e, *dd);
  RunStatus& s = StatusWindow();
  const std::string caption = s.Caption();
  s.SetCaption("Building soil...");
  std::vector<std::string> refused;
  try {
    ui::BusyPointer busy;
    WriteBuiltSoil(sdbFile, b, l, e, refused);
  } catch (const std::exception& err) {
    s.SetCaption(caption);
    return Stop(db::FailureText(
                    "The soil could not be written to '" + sdbFile + "'; nothing was written.\n",
                    err),
                BuildFocus::Builder, ui::Icon::Exclamation);
  }
  // The window says the build is done behind the message that says so.
  s.SetCaption(kBuildCompleted);
  std::string message = "Soil information was built, check for accuracy.";
  if (!outside.empty()) {
    message += "\n\nThese estimates lie outside their limits in the data dictionary (see the "
               "warnings):";
    for (std::size_t i = 0; i < outside.size(); ++i) message += (i ? ", " : " ") + outside[i];
  }
  if (!refused.empty()) {
    message += "\n\nThese fields refused their values and were left empty (see the warnings):";
    for (std::size_t i = 0; i < refused.size(); ++i) message += (i ? ", " : " ") + refused[i];
  }
  ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Information);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Estimates

void DeriveLayer(BuildLayers& l, int i) {
  l.Sand[i] = S(100.0 - D(l.Clay[i]) - D(l.SILT[i]));
  // A blank clay or silt reads as -99: the sand is then no figure to show,
  // and the warning says what is missing.
  std::vector<std::string> blank;
  if (Missing(l.Clay[i])) blank.emplace_back("% clay");
  if (Missing(l.SILT[i])) blank.emplace_back("% silt");
  if (!blank.empty()) {
    Warn("Sand cannot be computed:  Layer " + std::to_string(i) + ", " + ListOf(blank) +
         (blank.size() == 1 ? " is" : " are") + " missing.");
  } else if (D(l.Clay[i]) + D(l.Sand[i]) > 100) {
    Warn("Impossible combination of sand and clay:  Layer " + std::to_string(i) + ", % sand = " +
         Format(l.Sand[i], "###.0") + ", % clay = " + Format(l.Clay[i], "###.0"));
  }
  l.Thick[i] = S(D(l.Zlyr[i]) - D(l.Zlyr[i - 1]));
  const double mass = D(l.Thick[i]) * 0.1 * D(l.BD[i]);
  l.SoilMassFactor[i] = mass > 0 ? S(1 / mass) : 0.0f;
}

void EstimateWaterLimits(const BuildLayers& l, int i, Estimates& e) {
  const float clay = l.Clay[i], sand = l.Sand[i], bd = l.BD[i], stones = l.Stones[i];
  const std::string layer = LayerNo(i);
  // Solid share of the soil volume (bulk over particle density).
  const double solid = D(bd) / D(kParticleDensity);
  if (clay <= 0) {
    Warn("Clay is 0 or negative:  Layer " + layer + ", Clay = " + Format(clay, "###.0"));
  } else if (sand <= 0) {
    // No sand/clay ratio to raise to a power: no water limits.
    Warn("Sand is 0 or negative:  Layer " + layer + ", Sand = " + Format(sand, "###.0"));
  } else if (stones >= 100) {
    // No fine earth to hold the water.
    Warn("Stones are 100% or more:  Layer " + layer + ", Stones = " + Format(stones, "###.0"));
  } else {
    const LayerWater w = WaterOf(clay, sand, bd, l.OC[i], stones);
    e.DUL[i] = w.dul;
    e.PESW[i] = w.pesw;
    e.LL[i] = w.ll;
    if (w.ll > w.dul)
      Warn("LL is above DUL:  Layer " + layer + ", LL = " + Format(w.ll, "0.00") +
           ", DUL = " + Format(w.dul, "0.00"));
  }
  if (bd <= 0) {
    Warn("BD is 0 or negative:  Layer " + layer + ", BD = " + Format(bd, "##.0"));
  } else {
    e.SAT[i] = S((1 - solid) * 0.92);
    if (e.DUL[i] <= 0 || e.SAT[i] <= 0) {
      Warn("DUL and/or SAT are 0 or negative:  Layer " + layer + ", DUL = " +
           Format(e.DUL[i], "###.0") + ", SAT = " + Format(e.SAT[i], "###.0"));
    } else {
      const double drainable = (D(e.SAT[i]) - D(e.DUL[i])) / D(e.DUL[i]);
      e.SWCN[i] = S(37 * kPerHour * drainable * drainable);  // [cm h-1]
    }
  }
  e.KsMtrx[i] = S(D(e.SWCN[i]) / 10);
}

float DulMax(float bd) { return S((1 - D(bd) / D(kParticleDensity)) * 0.92 - 0.01); }

float NSurplusOf(const Management& m) {
  return S(std::max(0.0, (D(m.NFert) - 0.015 * D(m.Yield)) * 0.5 + D(m.Yield) * 0.5 * 0.01));
}

float PSurplusOf(const Management& m) {
  float surplus = 0;
  for (int year = 1; year <= m.Years; ++year)
    surplus = S(D(surplus) + std::max(0.0, D(m.PFert) - D(m.Yield) * 0.0015 - D(m.Yield) * 0.001));
  return surplus;
}

int TopLayersOf(const BuildLayers& l) {
  int top = 0;
  while (top < l.n && l.Zlyr[top + 1] > 0 && l.Zlyr[top + 1] <= 30) ++top;
  return std::max(top, 1);
}

void EstimateNutrients(const BuildLayers& l, const Management& m, Estimates& e) {
  if (l.n < 1) return;
  const float nSurplus = NSurplusOf(m);
  const float pSurplus = PSurplusOf(m);
  const float active = S(0.25 * D(pSurplus));
  const float slow = S(0.75 * D(pSurplus));
  const int top = TopLayersOf(l);
  const double depth = D(l.Zlyr[top]);
  if (!(depth > 0)) return;
  const auto test = static_cast<sol::SoilPTest>(std::clamp<int>(m.SoilTestChoice, 1, 6));
  for (int i = 1; i <= top; ++i) {
    // The layer's share of the surplus [kg ha-1] as mg per kg of its soil.
    const double share = D(l.Thick[i]) / depth * D(l.SoilMassFactor[i]);
    e.TotN[i] = S(D(l.OC[i]) / 10 + D(nSurplus) * share * 0.0001);  // [%]
    e.P_ActIno[i] = S(D(active) * share);
    e.P_SloIno[i] = S(D(slow) * share);
    e.P_Labile[i] = S(sol::LabilePFromSoilTest(test, D(m.PTest)));
  }
}

double Stored(float value, const char* pattern) { return Val(Format(value, pattern)); }

// ---------------------------------------------------------------------------
// Data dictionary checks

std::string Dictionary::Path() { return ProgramFilePath(kDictionaryDbName); }

Dictionary::Dictionary() {
  const std::string path = Path();
  if (!FileExists(path))
    throw std::runtime_error("Data dictionary file not found: " + path + "'.  Cannot continue.");
  conn_ = std::make_unique<db::Connection>(ConnectionText(path), db::Connection::Mode::ReadOnly);
  limits_ = std::make_unique<DictionaryLimits>(*conn_);
}

Dictionary::~Dictionary() = default;

void CheckValidValues(const db::Recordset& rs, Dictionary& dd) {
  StatusWindow().SetCaption("Checking valid values, field = '" "'...");
  for (int i = 0; i < rs.FieldCount(); ++i) {
    if (rs.FieldType(i) != db::adChar) continue;
    const std::string& name = rs.FieldName(i);
    db::Recordset choices(dd.Connection(),
                          "SELECT [ValueStr] FROM [Data_Field_Choices] WHERE [Field] = ?"
                          " ORDER BY [dbnum]",
                          {name});
    if (choices.RecordCount() == 0) continue;
    const db::Value& value = rs.GetValue(i);
    bool valid = false;
    if (!value.IsNull()) {
      // Fixed-length text comes padded: compare without the blanks.
      const std::string text = Trim(value.ToText());
      for (choices.MoveFirst(); !choices.Eof() && !valid; choices.MoveNext()) {
        const db::Value& choice = choices.GetValue(0);
        valid = !choice.IsNull() && Trim(choice.ToText()) == text;
      }
    }
    if (!valid) Warn("Value for '" + name + "' is not valid.");
  }
}

void CheckFieldLimits(const db::Recordset& rs, const std::string& table, Dictionary& dd) {
  StatusWindow().SetCaption("Checking field limits, table = '" + table + "'...");
  for (int i = 0; i < rs.FieldCount(); ++i) {
    switch (rs.FieldType(i)) {
      case db::adSmallInt: case db::adInteger: case db::adSingle: case 16: case db::adBigInt:
      case db::adNumeric: break;
      default: continue;
    }
    const std::string& name = rs.FieldName(i);
    const DictionaryLimit& limits = dd.Limits().Of(table, name);
    if (!limits.Found) continue;
    const std::optional<double> value = rs.GetValue(i).ToNumber();
    // A missing value (Null or -99) is missing, never outside a limit.
    if (!value || *value == MissingNumber) continue;
    const std::optional<double> min = limits.MinNumber();
    const std::optional<double> max = limits.MaxNumber();
    if (min && *value < *min) Warn("Value for '" + name + "' " + LimitPhrase(true, *min) + ".");
    if (max && *value > *max) Warn("Value for '" + name + "' " + LimitPhrase(false, *max) + ".");
  }
}

std::vector<std::string> CheckEstimates(const BuildLayers& l, const Estimates& e, Dictionary& dd) {
  struct Estimate {
    const char* field;
    const LayerSingles& values;
    const char* pattern;  // as the value is written
  };
  const Estimate estimates[] = {
      {"LL", e.LL, "0.00"},           {"DUL", e.DUL, "0.00"},
      {"SAT", e.SAT, "0.00"},         {"SWCN", e.SWCN, "###0.0"},
      {"TotN", e.TotN, "###0.00"},    {"KsMtrx", e.KsMtrx, "###0.0"},
      {"P_ActIno", e.P_ActIno, "###0"}, {"P_SloIno", e.P_SloIno, "###0"},
      {"P_Labile", e.P_Labile, "###0"}};
  std::vector<std::string> outside;
  for (const Estimate& est : estimates) {
    const DictionaryLimit& limits = dd.Limits().Of("Soil_Layers", est.field);
    const std::optional<double> min = limits.MinNumber(), max = limits.MaxNumber();
    for (int i = 1; i <= l.n; ++i) {
      const std::string layer = "Layer " + LayerNo(i) + ": ";
      if (!std::isfinite(est.values[i])) {
        Warn(layer + "the estimate of '" + est.field + "' is not a finite number.");
        outside.push_back(std::string(est.field) + " of layer " + LayerNo(i));
        continue;
      }
      const double v = Stored(est.values[i], est.pattern);
      const std::string shown = LTrim(Str(v));
      if (min && v < *min)
        Warn(layer + "value for '" + est.field + "' (" + shown + ") " + LimitPhrase(true, *min) +
             ".");
      else if (max && v > *max)
        Warn(layer + "value for '" + est.field + "' (" + shown + ") " + LimitPhrase(false, *max) +
             ".");
      else
        continue;
      outside.push_back(std::string(est.field) + " of layer " + LayerNo(i) + " (" + shown + ")");
    }
  }
  return outside;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Assigns a field of the row being added; a refused value is warned (as
// SetFieldValue warns) and the field named in `refused`.
void Put(db::Recordset& rs, const char* field, const db::Value& value,
         std::vector<std::string>& refused) {
  try {
    rs.SetValue(field, value);
  } catch (const std::exception&) {
    SetFieldValue(rs, field, value, false);
    refused.emplace_back(field);
  }
}

}  // namespace

void WriteBuiltSoil(const std::string& sdbFile, const BuildBase& b, const BuildLayers& l,
                    const Estimates& e, std::vector<std::string>& refused) {
  db::Connection conn(ConnectionText(sdbFile));
  db::Transaction t(conn);
  {
    db::Recordset rs(conn, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ?", {b.SoilID});
    rs.AddNew();
    auto put = [&](const char* field, const db::Value& v) { Put(rs, field, v, refused); };
    put("SoilID", b.SoilID);
    put("SlSour", "ExpSoilBldr");
    put("SlTx", b.SlTx);
    put("SlDp", static_cast<int>(b.SlDp));
    put("SlDesc", b.SlDesc);
    put("SSite", b.SSite);
    put("SCount", b.SCount);
    put("SLat", b.SLat);
    put("SLong", b.SLong);
    put("Tacon", b.Tacon);
    put("SCom", b.SCom);
    put("SAlb", b.SAlb);
    put("U", static_cast<int>(b.U));
    put("SWCON", b.SWCON);
    put("CN2", static_cast<int>(b.CN2));
    put("Slnf", b.Slnf);
    put("Slpf", b.Slpf);
    put("Smhb", b.Smhb);
    put("Smpx", b.Smpx);
    put("Smke", b.Smke);
    put("PondMax", b.Pondmax);
    rs.Update();
  }
  // Layers left under this id without a soil row are replaced, not added to.
  conn.Execute("DELETE FROM [Soil_Layers] WHERE [SoilID] = ?", {b.SoilID});
  db::Recordset rs(conn, "SELECT * FROM [Soil_Layers] WHERE [SoilID] = ?", {b.SoilID});
  auto put = [&](const char* field, const db::Value& v) { Put(rs, field, v, refused); };
  for (int i = 1; i <= l.n; ++i) {
    rs.AddNew();
    put("SoilID", b.SoilID);
    put("Zlyr", l.Zlyr[i]);
    put("SHF", l.SHF[i]);
    put("BD", l.BD[i]);
    put("OC", l.OC[i]);
    put("Clay", l.Clay[i]);
    put("Silt", l.SILT[i]);
    put("Stones", l.Stones[i]);
    put("pH", l.pH[i]);
    put("SBioDepF", l.SBioDepF[i]);
    put("LL", Stored(e.LL[i], "0.00"));
    put("DUL", Stored(e.DUL[i], "0.00"));
    put("SAT", Stored(e.SAT[i], "0.00"));
    put("SWCN", Stored(e.SWCN[i], "###0.0"));
    put("TotN", Stored(e.TotN[i], "###0.00"));
    put("KsMtrx", Stored(e.KsMtrx[i], "###0.0"));
    put("P_ActIno", Stored(e.P_ActIno[i], "###0"));
    put("P_SloIno", Stored(e.P_SloIno[i], "###0"));
    put("P_Labile", Stored(e.P_Labile[i], "###0"));
    put("MH", "-");
    for (const char* missing : {"TotP", "pHKcl", "CEC", "CaCO", "ExtAl", "ExtFe", "ExtMn",
                                "TotBas", "ExK", "ExMg", "ExNa", "ExTs", "Slec"})
      put(missing, MissingNumber);
    rs.Update();
  }
  t.Commit();
}

// ---------------------------------------------------------------------------
// The whole build

BuildSoilResult BuildSoil(db::Recordset& base, db::Recordset& layers, bool layerCountChosen,
                          const std::string& sdbFile) {
  Build build{base, layers, layerCountChosen, sdbFile};
  BuildSoilResult result;
  try {
    if (build.CheckGeneral() && build.FirstLevel() && build.SecondLevel() &&
        build.WaterLimits() && build.Nutrients()) {
      if (build.Write()) {
        result.built = true;
        result.soilId = build.b.SoilID;
      }
    }
  } catch (const std::exception& err) {
    build.Stop(db::FailureText("The soil could not be built", err), BuildFocus::Builder,
               ui::Icon::Exclamation);
  }
  constexpr const char* kStopped = "Soil build stopped; nothing was written.";
  if (build.stoppedByUser) AddEventLine(kStopped);
  if (build.statusUsed) FinishStatus(result.built);
  // Said where the user is looking too: the status window may be behind the
  // builder, which gets the focus back.
  if (build.stoppedByUser) ui::MsgBox(kStopped, ui::Buttons::OK, ui::Icon::Information, kTitle);
  result.focus = build.focus;
  return result;
}

}  // namespace kelvo::soilbuild
