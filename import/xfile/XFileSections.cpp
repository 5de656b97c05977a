// The sections of a DSSAT experiment file after the treatments: cultivars,
// fields, soil analysis, initial conditions, planting, irrigation,
// fertilizers, residues, chemicals, tillage, environment modifications,
// harvest and the simulation controls with their automatic management. Each
// reads its data lines at the DSSAT columns and writes them, by the line's
// level, to every rotation component whose treatment names that level.

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "foundation/DataLine.h"
#include "foundation/TimingCodes.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "import/xfile/XFileInt.h"

namespace kelvo::xfile {

namespace {

// The irrigation methods a run applies: "IR001, IR002, ...".
std::string AppliedIrrigationMethods() {
  std::string applied;
  for (const IrrigationMethod& m : kIrrigationMethodsApplied)
    applied += (applied.empty() ? "" : ", ") + std::string(m.code);
  return applied;
}

// Year, day of year and days after planting of an event date. The day goes
// to both DOY and DAP; which one the run uses follows the component's timing code.
void AddEventDate(FieldValues& f, const DssatDate& d) {
  f.emplace_back("Year", d.Year);
  f.emplace_back("DOY", d.Day);
  f.emplace_back("DAP", d.Day);
}

RowKey ComponentKey(const TreatmentLevels& rec) { return RowKey{rec.ExpID, rec.RcID}; }

// DSSAT writes -99 for an element a fertilizer does not hold: no amount, 0.
db::Value NoneAsZero(db::Value v) {
  if (!v.IsNull() && v.AsReal() == -99) return db::Value(0.0);
  return v;
}

bool HeaderHas(const std::string& line, const char* text) {
  return UpperCase(line).find(text) != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// CULTIVARS: the crop and the variety of each component's planting row.

void Importer::Cultivars() {
  SectionLoop("Processing cultivars...", {}, [this](const std::string& line) {
    FieldValues f;
    ForEachMatch(
        "CULTIVARS", CU, line,
        [&](Columns& c) {
          f = {{"CropMod", db::Value("S")},
               {"SpeciesID", c.Upper(4, 2)},
               {"CultivarID", c.Trimmed(7, 6)}};
        },
        [&](const TreatmentLevels& rec) {
          bool none = xdb_.QueryValue(
                              "SELECT 1 FROM [Mgt_Planting] WHERE [ExpID] = ? AND "
                              "[RcID] = ? LIMIT 1",
                              {db::Value(rec.ExpID), db::Value(rec.RcID)})
                          .IsNull();
          if (none) Progress("Adding planting record '" + Mid(line, 4, 2) + "...");
          WriteRow("Mgt_Planting", ComponentKey(rec), RowKind::One, f);
        });
  });
}

// ---------------------------------------------------------------------------
// FIELDS: the weather station and the soil of each experiment.

void Importer::Fields() {
  bool identity = false;
  SectionLoop(
      "Processing field information...",
      [&](const std::string& line) {
        if (line.find("@L ID_FIELD") != std::string::npos)
          identity = true;
        else if (line.find("@L ...........XCRD") != std::string::npos)
          identity = false;
      },
      [&](const std::string& line) {
        if (!identity) return;  // coordinate lines set nothing
        FieldValues f;
        std::set<double> done;
        ForEachMatch(
            "FIELDS", FL, line,
            [&](Columns& c) {
              // WSTA names the weather file (8 characters, e.g. "UFGA8201"); its
              // first four are the station.
              f = {{"StationID", c.Trimmed(13, 4)},
                   {"WSTA", c.Trimmed(13, 8)},
                   {"SoilID", c.Trimmed(70, 10)}};
            },
            [&](const TreatmentLevels& rec) {
              if (!done.insert(rec.ExpID).second) return;
              WriteRow("Experiments", RowKey{rec.ExpID}, RowKind::One, f);
            });
      });
}

// ---------------------------------------------------------------------------
// SOIL ANALYSIS: the analysis date and methods, and its layers.

void Importer::SoilAnalysis() {
  enum { None, Dates, Layers } mode = None;
  SectionLoop(
      "Processing soil analysis...",
      [&](const std::string& line) {
        if (HeaderHas(line, "SADAT"))
          mode = Dates;
        else if (HeaderHas(line, "SABL"))
          mode = Layers;
      },
      [&](const std::string& line) {
        if (mode == None) return;
        FieldValues f;
        ForEachMatch(
            "SOIL ANALYSIS", SA, line,
            [&](Columns& c) {
              if (mode == Dates) {
                DssatDate d = c.Date(4);
                f = {{"Year", d.Year},
                     {"DOY", d.Day},
                     {"SMHB", c.Text(10, 5)},
                     {"SMPX", c.Text(16, 5)},
                     {"SMKE", c.Text(22, 5)}};
              } else {
                static const char* names[] = {"SABL",  "SADM",  "SAOC", "SANI",
                                              "SAPHW", "SAPHB", "SAPX", "SAKE"};
                for (int k = 0; k < 8; ++k) f.emplace_back(names[k], c.Number(4 + 6 * k, 5));
              }
            },
            [&](const TreatmentLevels& rec) {
              if (mode == Dates)
                WriteRow("Mgt_SoilAnalysis", ComponentKey(rec), RowKind::One, f);
              else
                WriteRow("Mgt_SoilAnalysis_Lay", ComponentKey(rec), RowKind::List, f);
            });
      });
}

// ---------------------------------------------------------------------------
// INITIAL CONDITIONS: the previous crop and the water and inorganic N by
// layer, kept per experiment.

void Importer::InitialConditions() {
  enum { None, Crop, Layers } mode = None;
  SectionLoop(
      "Processing initial conditions...",
      [&](const std::string& line) {
        if (HeaderHas(line, "PCR"))
          mode = Crop;
        else if (HeaderHas(line, "ICBL"))
          mode = Layers;
      },
      [&](const std::string& line) {
        if (mode == None) return;
        FieldValues f;
        db::Value depth;
        std::set<double> done;  // a line is written once per experiment
        ForEachMatch(
            "INITIAL CONDITIONS", IC, line,
            [&](Columns& c) {
              if (mode == Crop) {
                // The previous crop's code stands in columns 7-8; a missing
                // one is written -99 and reaches column 6: no crop, not "99".
                const bool noCrop = Trim(c.Piece(6, 3)) == "-99";
                f = {{"PrCrop", noCrop ? db::Value() : c.Trimmed(7, 2)},
                     {"WResR", c.Number(16, 5)},
                     {"WREsND", c.Number(22, 5)},
                     {"EfInoc", c.Number(28, 5)},
                     {"EfNFix", c.Number(34, 5)}};
                return;
              }
              db::Value d = c.Number(4, 5);
              if (c.Ok() && d.IsNull()) c.Fail("the layer depth in columns 4-8 is missing");
              if (!c.Ok()) return;
              depth = db::Value(static_cast<double>(static_cast<float>(d.AsReal())));
              // NH4 + NO3; a missing (-99 or blank) part adds nothing, both missing give no value.
              db::Value nh4 = c.Number(16, 5), no3 = c.Number(22, 5);
              auto present = [](const db::Value& v) { return !v.IsNull() && v.AsReal() != -99; };
              db::Value inorg;
              if (present(nh4) || present(no3))
                inorg = db::Value(static_cast<double>(static_cast<float>(
                    (present(nh4) ? nh4.AsReal() : 0.0) + (present(no3) ? no3.AsReal() : 0.0))));
              f = {{"SWInit", c.Number(10, 5)}, {"INinorg", inorg}};
            },
            [&](const TreatmentLevels& rec) {
              if (!done.insert(rec.ExpID).second) return;
              if (mode == Crop) {
                WriteRow("Mgt_InitialCond", RowKey{rec.ExpID}, RowKind::One, f);
              } else {
                RowKey key{rec.ExpID};
                key.extraField = "DLayrI";
                key.extraValue = depth;
                WriteRow("Mgt_InitialCond_Lay", key, RowKind::One, f);
              }
            });
      });
}

// ---------------------------------------------------------------------------
// PLANTING: the planting row of each component.

void Importer::Planting() {
  SectionLoop("Processing planting information...", {}, [this](const std::string& line) {
    FieldValues f;
    ForEachMatch(
        "PLANTING", MP, line,
        [&](Columns& c) {
          DssatDate planted = c.Date(4);
          DssatDate emerged = c.Date(10);
          f = {{"CropMod", db::Value("S")}, {"Year", planted.Year}, {"DOY", planted.Day}};
          if (emerged.Calendar) {
            f.emplace_back("EYear", emerged.Year);
            f.emplace_back("EDOY", emerged.Day);
          }
          // A population at seeding left missing (-99 or blank) is the one
          // at emergence, as DSSAT takes it; the crop would not grow at -99.
          db::Value sown = c.Number(16, 5);
          const db::Value emergence = c.Number(22, 5);
          const bool missing = sown.IsNull() || sown.AsReal() <= -99;
          if (missing && !emergence.IsNull() && emergence.AsReal() > 0) sown = emergence;
          f.emplace_back("PPop", sown);
          f.emplace_back("PPoe", emergence);
          f.emplace_back("PlMe", c.Trimmed(28, 5));  // codes such as "S" (seed) and "R" (rows)
          f.emplace_back("PlDs", c.Trimmed(34, 5));
          static const char* names[] = {"RowSpc", "AZIR",  "SDepth", "SdWtPl",
                                        "SdAge",  "ATemp", "PlPH"};
          for (int k = 0; k < 7; ++k) f.emplace_back(names[k], c.Number(40 + 6 * k, 5));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow("Mgt_Planting", ComponentKey(rec), RowKind::One, f);
        });
  });
}

// ---------------------------------------------------------------------------
// IRRIGATION: the efficiency line (automatic-irrigation row) and the dated
// applications, switched by the "@" lines.

void Importer::Irrigation() {
  enum { None, Efficiency, Applications } mode = None;
  SectionLoop(
      "Processing irrigation information...",
      [&](const std::string& line) {
        if (HeaderHas(line, "EFIR"))
          mode = Efficiency;
        else if (HeaderHas(line, "IDATE"))
          mode = Applications;
      },
      [&](const std::string& line) {
        if (mode == None) return;
        FieldValues f;
        db::Value method;
        ForEachMatch(
            "IRRIGATION", MI, line,
            [&](Columns& c) {
              if (mode == Efficiency) {
                f = {{"EffIrr", c.Number(4, 5)},  {"DSoil", c.Number(10, 5)},
                     {"ThetaC", c.Number(16, 5)}, {"IEPt", c.Number(22, 5)},
                     {"IOff", c.Text(28, 5)},     {"IAMe", c.Text(34, 5)},
                     {"AIrAm", c.Number(40, 5)}};
              } else {
                AddEventDate(f, c.Date(4));
                method = c.Text(10, 5);
                f.emplace_back("IrrCod", method);
                f.emplace_back("Amt", c.Number(16, 5));
              }
            },
            [&](const TreatmentLevels& rec) {
              if (mode == Efficiency) {
                WriteRow("Mgt_Irrigation_Auto", ComponentKey(rec), RowKind::One, f);
              } else {
                WriteRow("Mgt_Irrigation_App", ComponentKey(rec), RowKind::List, f);
                if (RunRefusesCode(nullptr, method)) NoteRefusedCode(method, MI, rec);
              }
            });
      });
  TellRefusedCodes("IRRIGATION", nullptr);
}

// ---------------------------------------------------------------------------
// FERTILIZERS and RESIDUES: one application row per line.

void Importer::Fertilizers() {
  const CodeLookup& lookup = *CodeLookupOf("Mgt_Fertilizer_App");
  SectionLoop("Processing fertilizer information...", {}, [&](const std::string& line) {
    FieldValues f;
    db::Value type;
    ForEachMatch(
        "FERTILIZERS", MF, line,
        [&](Columns& c) {
          AddEventDate(f, c.Date(4));
          type = c.Text(10, 5);
          f.emplace_back(lookup.Column, type);
          f.emplace_back("FerCode", c.Text(16, 5));
          const db::Value depth = c.Number(22, 5);
          f.emplace_back("DFert", depth);
          static const char* names[] = {"ANFer", "APFer", "AKFer", "ACFer", "AOFer"};
          for (int k = 0; k < 5; ++k) f.emplace_back(names[k], NoneAsZero(c.Number(28 + 6 * k, 5)));
          f.emplace_back("FOCod", c.Trimmed(58, 5));
          // A DSSAT fertilizer carries no carbon, and its depth says where it
          // goes: worked in down to a depth below the surface, else left on it.
          f.emplace_back("ACrbFer", db::Value(0.0));
          if (!depth.IsNull() && depth.AsReal() >= 0)
            f.emplace_back("FInP", db::Value(depth.AsReal() > 0 ? 100.0 : 0.0));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow(lookup.Table, ComponentKey(rec), RowKind::List, f);
          if (RunRefusesCode(&lookup, type)) NoteRefusedCode(type, MF, rec);
        });
  });
  TellRefusedCodes("FERTILIZERS", &lookup);
}

void Importer::Residues() {
  const CodeLookup& lookup = *CodeLookupOf("Mgt_Residue_App");
  SectionLoop("Processing residue information...", {}, [&](const std::string& line) {
    FieldValues f;
    db::Value type;
    ForEachMatch(
        "RESIDUES", MR, line,
        [&](Columns& c) {
          AddEventDate(f, c.Date(4));
          type = c.Text(10, 5);
          f.emplace_back(lookup.Column, type);
          static const char* names[] = {"Residue", "ResN", "ResP", "ResK", "RInP", "DepRes"};
          for (int k = 0; k < 6; ++k) f.emplace_back(names[k], c.Number(16 + 6 * k, 5));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow(lookup.Table, ComponentKey(rec), RowKind::List, f);
          if (RunRefusesCode(&lookup, type)) NoteRefusedCode(type, MR, rec);
        });
  });
  TellRefusedCodes("RESIDUES", &lookup);
}

// ---------------------------------------------------------------------------
// CHEMICALS: one application row per line. TILLAGE: one row per line and the
// component's tillage timing code.
//
// Every chemical line is kept as its own row, as every other event section
// keeps its lines: one row per component, rewritten by each line that
// reaches it, would keep only the last of a season's applications and drop
// the others without a word.

void Importer::Chemicals() {
  SectionLoop("Processing chemical applications...", {}, [this](const std::string& line) {
    FieldValues f;
    ForEachMatch(
        "CHEMICALS", MC, line,
        [&](Columns& c) {
          AddEventDate(f, c.Date(4));
          f.emplace_back("ChCod", c.Text(10, 5));
          f.emplace_back("ChAmt", c.Number(16, 5));
          f.emplace_back("ChMet", c.Text(22, 5));
          f.emplace_back("ChDep", c.Number(28, 5));
          f.emplace_back("ChT", c.Trimmed(34, 5));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow("Mgt_Chemical_App", ComponentKey(rec), RowKind::List, f);
        });
  });
}

void Importer::Tillage() {
  const CodeLookup& lookup = *CodeLookupOf("Mgt_Tillage_App");
  SectionLoop("Processing tillage events...", {}, [&](const std::string& line) {
    FieldValues f;
    std::string code;
    db::Value implement;
    ForEachMatch(
        "TILLAGE", MT, line,
        [&](Columns& c) {
          DssatDate d = c.Date(4);
          AddEventDate(f, d);
          // A calendar date is timed by the date ("R"), a day count after planting by "D".
          code = d.Calendar ? "R" : "D";
          implement = c.Text(10, 5);
          f.emplace_back(lookup.Column, implement);
          f.emplace_back("TDep", c.Number(16, 5));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow(lookup.Table, ComponentKey(rec), RowKind::List, f);
          WriteRow("Rotation_Components", ComponentKey(rec), RowKind::One,
                   {{"ITilI", db::Value(code)}});
          tillageCodeSet_.insert({rec.ExpID, rec.RcID});
          if (RunRefusesCode(&lookup, implement)) NoteRefusedCode(implement, MT, rec);
        });
  });
  TellRefusedCodes("TILLAGE", &lookup);
}

// ---------------------------------------------------------------------------
// ENVIRONMENT modifications (a row per line) and HARVEST (one row per component).

void Importer::Environment() {
  SectionLoop("Processing environment modifications...", {}, [this](const std::string& line) {
    FieldValues f;
    ForEachMatch(
        "ENVIRONMENT", ME, line,
        [&](Columns& c) {
          AddEventDate(f, c.Date(4));
          static const char* names[][2] = {{"DayFac", "DayAdj"}, {"RadFac", "RadAdj"},
                                           {"TxFac", "TxAdj"},   {"TnFac", "TnAdj"},
                                           {"PrcFac", "PrcAdj"}, {"CO2Fac", "CO2Adj"},
                                           {"DptFac", "DptAdj"}, {"WndFac", "WndAdj"}};
          for (int k = 0; k < 8; ++k) {
            f.emplace_back(names[k][0], c.Trimmed(10 + 6 * k, 1));
            f.emplace_back(names[k][1], c.Number(11 + 6 * k, 4));
          }
        },
        [&](const TreatmentLevels& rec) {
          WriteRow("Mgt_EnvMod_App", ComponentKey(rec), RowKind::List, f);
        });
  });
}

void Importer::Harvest() {
  SectionLoop("Processing harvest information...", {}, [this](const std::string& line) {
    FieldValues f;
    ForEachMatch(
        "HARVEST", MH, line,
        [&](Columns& c) {
          AddEventDate(f, c.Date(4));
          f.emplace_back("HStg", c.Text(10, 5));
          f.emplace_back("HCom", c.Text(16, 5));
          f.emplace_back("HSiz", c.Text(22, 5));
          f.emplace_back("HPc", c.Number(28, 5));
          f.emplace_back("HBPc", c.Number(34, 5));
          // DSSAT gives no share of the by-product left that is knocked down:
          // none, so what is left stays standing.
          f.emplace_back("HKnDnPc", db::Value(0.0));
        },
        [&](const TreatmentLevels& rec) {
          WriteRow("Mgt_Harvest_App", ComponentKey(rec), RowKind::One, f);
        });
  });
}

// ---------------------------------------------------------------------------
// SIMULATION CONTROLS: run settings per experiment, timing codes per
// component, and the automatic-management criteria per component.

void Importer::WriteExperimentOnce(double expId, const FieldValues& fields) {
  FieldValues open;
  for (const auto& [field, value] : fields) {
    if (value.IsNull()) continue;
    if (experimentFieldsSet_.insert({expId, field}).second) open.emplace_back(field, value);
  }
  if (!open.empty()) WriteRow("Experiments", RowKey{expId}, RowKind::One, open);
}

void Importer::WarnOfTimingCode(const TreatmentLevels& rec, const std::string& field,
                                const db::Value& code) {
  const bool planting = field == "IPltI";
  if (code.IsNull() || (planting ? RunTakesPlantingCode(code.AsText())
                                 : RunTakesHarvestCode(code.AsText())))
    return;
  const std::string text = Trim(code.AsText());
  if (!timingCodesWarned_.insert({rec.ExpID, field + text}).second) return;
  std::string taken = planting ? std::string(kPlantingCodesWithoutRows) + kPlantingCodesDated
                               : std::string(kHarvestCodesWithoutRows) + kHarvestCodesDated +
                                     kHarvestCodesByDap;
  std::sort(taken.begin(), taken.end());
  std::string list;
  for (const char letter : taken) list += (list.empty() ? "" : ", ") + std::string(1, letter);
  const std::string outcome =
      planting ? "the run will plant no crop in the component (\"Planting management of "
                 "rotation component ... not identified: " + text + "\")"
               : "the run will stop with \"Harvest code not identified: " + text + "\"";
  summary_.warnings.push_back("SIMULATION CONTROLS: treatment " + std::to_string(rec.Number) +
                              " of '" + title_ + "' has the " + (planting ? "planting" : "harvest") +
                              " code '" + text + "', which no run takes (" + list +
                              "); it was imported as it stands, and " + outcome + ".");
}

// Read from the rows as the import leaves them: the timing code and the
// method may come from either of two sections, in either order. A treatment
// is an experiment, whose components (a rotation) give one warning.
void Importer::WarnOfIrrigationMethods() {
  for (const TreatmentLevels& rec : levels_) {
    const std::vector<db::Value> key{db::Value(rec.ExpID), db::Value(rec.RcID)};
    const db::Value timing = xdb_.QueryValue(
        "SELECT [IIrrI] FROM [Rotation_Components] WHERE [ExpID] = ? AND [RcID] = ?", key);
    if (timing.IsNull() || !RunIrrigatesAutomatically(timing.AsText())) continue;
    const db::Value method = xdb_.QueryValue(
        "SELECT [IAMe] FROM [Mgt_Irrigation_Auto] WHERE [ExpID] = ? AND [RcID] = ? "
        "ORDER BY [dbnum] LIMIT 1",
        key);
    if (method.IsNull() || IrrigationEffectOf(method.AsText()) != IrrigationEffect::NotApplied)
      continue;
    const std::string text = method.AsText();
    if (!irrigationMethodsWarned_.insert({rec.ExpID, text}).second) continue;
    summary_.warnings.push_back(
        "Automatic irrigation: treatment " + std::to_string(rec.Number) + " of '" + title_ +
        "' has the method '" + Trim(text) + "', which no run applies (" +
        AppliedIrrigationMethods() +
        "); it was imported as it stands, and the run will add no water on the days it "
        "irrigates automatically (\"IGNORED\" in its log).");
  }
}

// Decided as the run decides it, on the value the row is written with: the
// code looked up (LookedUpCodeOf) in the table the run reads, and the
// method as IrrigationEffectOf takes it.
bool Importer::RunRefusesCode(const CodeLookup* lookup, const db::Value& cell) {
  if (cell.IsNull()) return false;
  if (!lookup) return IrrigationEffectOf(cell.AsText()) == IrrigationEffect::NotApplied;
  if (!codes_) return false;
  try {
    return !codes_->Holds(*lookup, LookedUpCodeOf(&cell));
  } catch (const db::Error& e) {
    // The experiment file is sound: its rows are imported as they stand.
    summary_.warnings.push_back(SystemDatabaseUnreadWarning(e));
    codes_ = nullptr;
    return false;
  }
}

void Importer::NoteRefusedCode(const db::Value& cell, Slot slot, const TreatmentLevels& rec) {
  const std::string code = Trim(cell.AsText());
  auto it = std::find_if(refusedCodes_.begin(), refusedCodes_.end(),
                         [&code](const RefusedCode& r) { return r.Code == code; });
  if (it == refusedCodes_.end()) it = refusedCodes_.insert(refusedCodes_.end(), {code, {}, {}});
  it->Levels.insert(rec.Level[slot]);
  it->Treatments.insert(rec.Number);
}

void Importer::TellRefusedCodes(const std::string& section, const CodeLookup* lookup) {
  const auto numbers = [](const char* one, const char* many, const std::set<int>& set) {
    std::string text = set.size() == 1 ? one : many;
    bool first = true;
    for (const int n : set) text += (std::exchange(first, false) ? " " : ", ") + std::to_string(n);
    return text;
  };
  for (const RefusedCode& r : refusedCodes_) {
    std::string noun = lookup ? lookup->Words : "irrigation method";  // "Residue type"
    noun.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(noun.front())));
    const std::string why =
        lookup ? "is not in the system database's " + std::string(lookup->ParTable)
               : "is a method no run applies (" + AppliedIrrigationMethods() + ")";
    const std::string runSays =
        lookup ? "\"" + std::string(lookup->Words) + " " + r.Code + " is undefined\""
               : "\"irrigation not used by model\" in its log";
    summary_.warnings.push_back(section + ": the " + noun + " '" + r.Code + "' of " +
                                numbers("level", "levels", r.Levels) + " (" +
                                numbers("treatment", "treatments", r.Treatments) + " of '" +
                                title_ + "') " + why +
                                "; its rows were imported as they stand, and the run will not "
                                "apply them (" + runSays + ").");
  }
  refusedCodes_.clear();
}

void Importer::SimulationControls() {
  SectionLoop(
      "Processing simulation control...", [this](const std::string& line) { SetKey(line, 4); },
      [this](const std::string& line) { SimulationLine(key_, line); });
}

void Importer::SimulationLine(const std::string& key, const std::string& line) {
  // Sub-blocks: key, caption, and whether the rows belong to the experiment.
  struct SubBlock {
    const char* key;
    const char* caption;
    const char* table;  // nullptr: the experiment's row
  };
  static const SubBlock blocks[] = {
      {"GENE", "Processing simulation control: general...", nullptr},
      {"OPTI", "Processing simulation control: options...", nullptr},
      {"METH", "Processing simulation control: methods...", nullptr},
      {"MANA", "Processing simulation control: management...", "Rotation_Components"},
      {"OUTP", "Processing simulation control: outputs...", nullptr},
      {"PLAN", "Processing simulation control: auto planting ...", "Mgt_Planting_Auto"},
      {"IRRI", "Processing simulation control: auto irrigation...", "Mgt_Irrigation_Auto"},
      {"NITR", "Processing simulation control: auto fertilizer...", "Mgt_Fertilizer_Auto"},
      {"RESI", "Processing simulation control: auto residue...", "Mgt_Residue_Auto"},
      {"HARV", "Processing simulation control: auto harvest...", "Mgt_Harvest_Auto"},
  };
  const SubBlock* block = nullptr;
  for (const auto& b : blocks)
    if (key == b.key) block = &b;
  if (!block) return;
  Progress(block->caption);

  const std::string k = block->key;
  FieldValues f;
  auto letters = [&](Columns& c, std::initializer_list<const char*> names) {
    int col = 20;
    for (const char* name : names) {
      f.emplace_back(name, c.Text(col, 1));
      col += 6;
    }
  };
  auto read = [&](Columns& c) {
    if (k == "GENE") {
      DssatDate start = c.Date(34);
      f = {{"NYrs", c.Whole(16, 5)},
           {"NRrepSq", c.Whole(22, 5)},
           {"ISimI", c.Text(32, 1)},
           {"SYear", start.Year},
           {"SDOY", start.Day}};
    } else if (k == "OPTI") {
      letters(c, {"ISwWat", "ISwNit", "ISwSym", "ISwPho", "ISwPot", "ISwDis"});
    } else if (k == "METH") {
      letters(c, {"MeWth", "MeSIC", "MeSLi", "MeEvp", "MeInf", "MePho"});
    } else if (k == "MANA") {
      letters(c, {"IPltI", "IIrrI", "IFerI", "IResI", "IHarI"});
    } else if (k == "OUTP") {
      f = {{"Frop", c.Whole(34, 5)}};  // FROPT, all five columns
    } else if (k == "PLAN") {
      DssatDate first = c.Date(16), last = c.Date(22);
      f = {{"FYear", first.Year}, {"FDOY", first.Day}, {"LYear", last.Year}, {"LDOY", last.Day}};
      static const char* names[] = {"SwPltL", "SwPltH", "SwPltD", "PTx", "PTTn"};
      for (int i = 0; i < 5; ++i) f.emplace_back(names[i], c.Number(28 + 6 * i, 5));
    } else if (k == "IRRI") {
      f = {{"DSoil", c.Number(16, 5)}, {"ThetaC", c.Number(22, 5)}, {"IEPt", c.Number(28, 5)},
           {"IOff", c.Text(34, 5)},    {"IAMe", c.Text(40, 5)},     {"AIrAm", c.Number(46, 5)},
           {"EffIrr", c.Number(52, 5)}};
    } else if (k == "NITR") {
      f = {{"DSoilN", c.Number(16, 5)},
           {"SoilNC", c.Number(22, 5)},
           {"SoilNX", c.Number(28, 5)},
           {"NCode", c.Trimmed(34, 5)},
           {"NEnd", c.Trimmed(40, 5)}};
    } else if (k == "RESI") {
      f = {{"RIP", c.Number(16, 5)}, {"NResDL", c.Whole(22, 5)}, {"DResMG", c.Number(28, 5)}};
    } else if (k == "HARV") {
      // HFRST is a count of days after maturity in older files and the first
      // day of the harvest window (yyddd) in newer ones; the harvest delay
      // can hold only the first, so a date leaves it empty, with a warning.
      DssatDate first = c.Date(16), last = c.Date(22);
      db::Value delay = first.Day;
      if (first.Calendar) {
        delay = db::Value();
        ++summary_.fieldWarnings;
        summary_.warnings.push_back("SIMULATION CONTROLS: line '" + Trim(c.Line()) +
                                    "': HFRST '" + Trim(c.Piece(16, 5)) +
                                    "' is a date (the first day of harvest), not days after "
                                    "maturity; Mgt_Harvest_Auto.HDlay was left empty.");
      }
      f = {{"HDlay", delay},
           {"HLYear", last.Year},
           {"HLDOY", last.Day},
           {"HPP", c.Number(28, 5)},
           {"HRP", c.Number(34, 5)}};
    }
  };
  auto write = [&](const TreatmentLevels& rec) {
    if (!block->table) {
      WriteExperimentOnce(rec.ExpID, f);
    } else if (k == "MANA") {
      for (const auto& [field, value] : f)
        if (std::string_view(field) == "IPltI" || std::string_view(field) == "IHarI")
          WarnOfTimingCode(rec, field, value);
      FieldValues codes = f;
      if (tillageCodeSet_.insert({rec.ExpID, rec.RcID}).second)
        codes.emplace_back("ITilI", db::Value("N"));
      WriteRow("Rotation_Components", ComponentKey(rec), RowKind::One, codes);
    } else {
      WriteRow(block->table, ComponentKey(rec), RowKind::One, f);
    }
  };
  ForEachMatch("SIMULATION CONTROLS", SM, line, read, write);
}

}  // namespace kelvo::xfile
