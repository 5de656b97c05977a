// The expert soil builder without its window: it takes the minimum data set
// of a new soil (one general-information row and the layers' depth, texture,
// bulk density, organic carbon and stones from the builder's scratch tables
// in Kelvo.Gdb), checks it against the data dictionary, estimates the water
// limits, the saturated conductivity and the nitrogen and phosphorus pools of
// the top 30 cm, and writes the finished soil into a soil database in one
// transaction. Progress, events and warnings go to the run status window's
// model; questions go through the toolkit-free user interface, so the whole
// build runs headless in tests. The window frmBuildSoil calls BuildSoil.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvo {

namespace db {
class Connection;
class Recordset;
}  // namespace db
class DictionaryLimits;

namespace soilbuild {

// A soil profile holds at most 20 layers.
inline constexpr int kMaxLayers = 20;

// One value per layer: element i (1..n) is the i-th scratch layer from the
// top; element 0 stands for the soil surface and stays 0.
using LayerSingles = std::array<float, kMaxLayers + 1>;

// The general information of the first BuildSoilBase row. A Null field holds
// the getters' missing value (-99, "-"), which is written like any other.
struct BuildBase {
  std::string SoilID;      // 1 to 10 characters
  std::string SlTx;        // texture class code
  std::int16_t SlDp = 0;   // profile depth [cm]
  std::string SlDesc;      // title, cut to 50 characters
  std::string SSite;
  std::string SCount;
  float SLat = 0;          // [deg]
  float SLong = 0;         // [deg]
  std::string Tacon;
  std::string SCom;
  float SAlb = 0;          // albedo [-]
  std::int16_t U = 0;      // stage-1 evaporation limit [mm]
  float SWCON = 0;         // drainage rate [d-1]
  std::int16_t CN2 = 0;    // runoff curve number [-]
  float Slnf = 0;          // mineralization factor [-]
  float Slpf = 0;          // photosynthesis factor [-]
  std::string Smhb;
  std::string Smpx;
  std::string Smke;
  float Pondmax = 0;       // [mm]
};

// The layers as read from BuildSoilLayers, with the values derived from them.
struct BuildLayers {
  int n = 0;                    // number of layers
  LayerSingles Zlyr{};          // bottom depth [cm]
  LayerSingles SHF{};           // root growth factor [-]
  LayerSingles BD{};            // bulk density [g cm-3]
  LayerSingles OC{};            // organic carbon [%]
  LayerSingles Clay{};          // [%]
  LayerSingles SILT{};          // [%]
  LayerSingles Stones{};        // coarse fraction [%]
  LayerSingles pH{};            // [-]
  LayerSingles SBioDepF{};      // depth factor of the soil biology [-]
  LayerSingles Sand{};          // 100 - Clay - SILT [%]
  LayerSingles Thick{};         // Zlyr(i) - Zlyr(i - 1) [cm]
  LayerSingles SoilMassFactor{};  // kg ha-1 over the layer -> mg kg-1 of its soil
};

// What the build estimates, by layer.
struct Estimates {
  LayerSingles DUL{};       // drained upper limit [cm3 cm-3]
  LayerSingles LL{};        // lower limit [cm3 cm-3]
  LayerSingles SAT{};       // saturation [cm3 cm-3]
  LayerSingles PESW{};      // potentially extractable soil water [cm3 cm-3]; written nowhere
  LayerSingles SWCN{};      // saturated conductivity [cm h-1]
  LayerSingles KsMtrx{};    // matrix conductivity, SWCN / 10 [cm h-1]
  LayerSingles TotN{};      // total N [%]
  LayerSingles P_ActIno{};  // active inorganic P [mg kg-1]
  LayerSingles P_SloIno{};  // slow inorganic P [mg kg-1]
  LayerSingles P_Labile{};  // labile P [mg kg-1]
};

// The user's answers about the previous seasons and the soil P test.
struct Management {
  float NFert = 0;               // N fertilizer of the previous season [kg N ha-1]
  float PFert = 0;               // P fertilizer of the previous season [kg P ha-1]
  float Yield = 0;               // grain yield of the previous season [kg ha-1]
  std::int16_t Years = 0;        // years under this management
  std::int16_t SoilTestChoice = 1;  // 1..6, the soil test menu's line
  float PTest = 0;               // the soil P test [mg kg-1]
};

// Sand, Thick and SoilMassFactor of layer i (1..n) from its texture, its
// depth and the depth of the layer above.
void DeriveLayer(BuildLayers& layers, int i);

// Water limits and conductivity of layer i (Ritchie-style texture relations:
// DUL from bulk density and the sand/clay ratio, PESW from sand, both
// corrected for stones and organic carbon; DUL capped below saturation).
// Each formula is evaluated in double from the single-precision inputs and
// stored as a single, as the stored soils always were. A layer whose clay,
// sand, stones or bulk density give no estimate keeps 0 in the values it
// cannot have, with a warning in the run log; LL above DUL is warned.
void EstimateWaterLimits(const BuildLayers& layers, int i, Estimates& e);

// The largest DUL a layer of bulk density bd [g cm-3] may have: just below
// its saturation [cm3 cm-3].
float DulMax(float bd);

// The N surplus of the previous season [kg N ha-1] and the P surplus
// accumulated over the years of management [kg P ha-1], both at least 0.
float NSurplusOf(const Management& m);
float PSurplusOf(const Management& m);

// The top layers that receive N and P: from the first layer, those whose
// bottom lies above 0 and at most 30 cm deep; at least 1.
int TopLayersOf(const BuildLayers& layers);

// TotN, P_ActIno, P_SloIno and P_Labile of the top layers: the surplus spread
// over them by thickness, labile P from the soil test. Layers below stay 0.
// Assumes n >= 1.
void EstimateNutrients(const BuildLayers& layers, const Management& m, Estimates& e);

// The value as the soil database stores it after writing the number's text
// in a format ("0.00", "###0.0", "###0"): rounded half away from zero.
double Stored(float value, const char* pattern);

// The data dictionary Kelvo.Ddb of the program folder on a connection of the
// builder's own (never a window's). Throws std::runtime_error with the
// message "Data dictionary file not found: <path>'.  Cannot continue." when
// the file is missing, and db::Error when it cannot be opened.
class Dictionary {
 public:
  Dictionary();
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  db::Connection& Connection() { return *conn_; }
  DictionaryLimits& Limits() { return *limits_; }
  static std::string Path();

 private:
  std::unique_ptr<db::Connection> conn_;
  std::unique_ptr<DictionaryLimits> limits_;  // on conn_
};

// Warns "Value for '<field>' is not valid." for each fixed-length text field
// of the current row whose trimmed value is not among the field's listed
// valid values; fields without a list pass.
void CheckValidValues(const db::Recordset& rs, Dictionary& dd);

// Warns for each numeric field (16 and 32-bit integers, singles, decimals) of
// the current row whose value lies below the Min or above the Max that the
// dictionary gives the field in `table`; a Null value or limit passes, and
// so does -99, the missing value of imported files.
void CheckFieldLimits(const db::Recordset& rs, const std::string& table, Dictionary& dd);

// Checks the estimates about to be written (LL, DUL, SAT, SWCN, TotN,
// KsMtrx and the P pools of every layer, as their formats store them)
// against the limits the dictionary gives them in Soil_Layers: a warning for
// each value outside or not finite, and its description in the result.
std::vector<std::string> CheckEstimates(const BuildLayers& layers, const Estimates& e,
                                        Dictionary& dd);

// Writes the soil into the soil database: one Soil_Base row and one
// Soil_Layers row per layer, replacing layers that already carry the id, all
// in one transaction. A field that refuses its value is warned and named in
// `refused`; the rest is written. Throws (db::Error) when the file cannot be
// written; nothing is then changed.
void WriteBuiltSoil(const std::string& sdbFile, const BuildBase& base, const BuildLayers& layers,
                    const Estimates& e, std::vector<std::string>& refused);

// What the window does after a build: the control that gets the focus.
enum class BuildFocus { None, BaseGrid, LayerCount, Builder };

struct BuildSoilResult {
  bool built = false;          // the soil was written
  std::string soilId;          // the id it was written under
  BuildFocus focus = BuildFocus::None;
};

// The whole build ("Build Soil"): reads the first row of `base` and every row
// of `layers` (scratch recordsets), checks them, asks the user about the
// previous seasons and the soil P test, estimates and writes the soil into
// sdbFile under its id without white space (the no-break space too) or
// control characters around it. The status window's lists hold this build's
// lines only. Every stop shows its message and writes nothing: among them an
// id holding a control character (a line end, a tab) inside, a layer whose
// clay is blank, a layer whose LL reaches its DUL (naming the inputs that
// bring it there) and an estimate that is not a finite number. Every
// exit after the status window was prepared leaves it finished, with "Stop
// Validation" off, and every window enabled.
BuildSoilResult BuildSoil(db::Recordset& base, db::Recordset& layers, bool layerCountChosen,
                          const std::string& sdbFile);

}  // namespace soilbuild
}  // namespace kelvo
