// Internals of the experiment-file import: the working state of one import,
// the treatment levels that tie the sections to the rotation components, the
// line loop of a section and the writing of rows. Only the import's own
// sources include it.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/ParameterCodes.h"
#include "foundation/TextFile.h"
#include "import/xfile/DssatColumns.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo::xfile {

struct ComponentDates;  // a rotation component's id and timing codes

// The factor-level slots of a treatment line, in the order of its columns.
enum Slot { CU, FL, SA, IC, MP, MI, MF, MR, MC, MT, ME, MH, SM, kSlotCount };

// One treatment line: the experiment and component made for it and its levels.
struct TreatmentLevels {
  double ExpID = 0;                     // experiment of the treatment number
  double RcID = 0;                      // component made for the line
  int Number = 0;                       // treatment number (columns 1-2)
  std::array<int, kSlotCount> Level{};  // factor levels; 0 = none
};

// A field of a row to write and its value; a Null value is not written.
using FieldValues = std::vector<std::pair<const char*, db::Value>>;

enum class RowKind {
  List,  // a new row for every data line
  One,   // one row per key: the first row is overwritten, a new one made when none
};

// The key of the rows a section writes: the experiment, the component when the
// table is kept per component, and an extra key field (the layer depth).
struct RowKey {
  explicit RowKey(double expId) : ExpID(expId) {}
  RowKey(double expId, double rcId) : ExpID(expId), RcID(rcId) {}
  double ExpID = 0;
  std::optional<double> RcID;
  const char* extraField = nullptr;
  db::Value extraValue;
};

// A code of a section's rows that the run cannot look up or does not use,
// with the levels whose lines hold it and the treatments those levels reach.
struct RefusedCode {
  std::string Code;  // as the rows hold it, without surrounding blanks
  std::set<int> Levels;
  std::set<int> Treatments;
};

// The warning of a system database whose codes cannot be read (`e` says
// why): the codes of the management rows are not looked up.
std::string SystemDatabaseUnreadWarning(const std::exception& e);

class Importer {
 public:
  // codes: the system database's parameter codes the run looks codes up
  // in (nullptr: codes are not looked up). One whose tables cannot be read
  // is a warning, and no code is looked up after it.
  Importer(db::Connection& xdb, const ImportOptions& options, ImportSummary& summary,
           ParameterCodes* codes);

  // Reads the whole file. Returns false when its first "*" line is not the
  // experiment line (nothing is written then). Database failures throw.
  bool Run(TextReader& file);

 private:
  // Reading
  void Next();  // the next line and its kind, Ctrl-Z and line-end rests removed
  using LineHandler = std::function<void(const std::string&)>;
  // Runs the section loop: caption, then each line up to the next "*" line or
  // the end; "@" lines go to onHeader, data lines to onData.
  void SectionLoop(const std::string& caption, const LineHandler& onHeader,
                   const LineHandler& onData);
  void Progress(const std::string& caption);
  void SkipLine(const std::string& section, const Columns& cols);
  // Every treatment record whose slot holds the line's level, in record order.
  std::vector<const TreatmentLevels*> Matching(Slot slot, int level);
  // A data line of a section that matches by level: cuts the columns, skips a
  // malformed line, and otherwise calls write for each matching record.
  void ForEachMatch(const std::string& section, Slot slot, const std::string& line,
                    const std::function<void(Columns&)>& read,
                    const std::function<void(const TreatmentLevels&)>& write);

  // Writing
  void WriteRow(const char* table, const RowKey& key, RowKind kind, const FieldValues& fields);
  void FieldWarning(const char* table, const char* field, const db::Value& value,
                    const std::string& why);
  bool NewId(double& id);

  // Whether the line is an experiment line ("*EXP.DETAILS:", any case).
  static bool IsExperimentLine(const std::string& line);
  // Starts the experiment of the current experiment line: its title, and no
  // GENERAL texts or treatments yet.
  void StartExperiment();

  // Sets the sub-block key from four columns of an "@" line, upper-cased.
  void SetKey(const std::string& header, int column);

  // Sections
  void General();
  void Treatments();
  void NewExperiment(int number);
  void Cultivars();
  void Fields();
  void SoilAnalysis();
  void InitialConditions();
  void Planting();
  void Irrigation();
  void Fertilizers();
  void Residues();
  void Chemicals();
  void Tillage();
  void Environment();
  void Harvest();
  void SimulationControls();
  void SimulationLine(const std::string& key, const std::string& line);
  // Warns, once per treatment and code, of a planting or harvest code (field
  // IPltI or IHarI) that no run takes.
  void WarnOfTimingCode(const TreatmentLevels& rec, const std::string& field,
                        const db::Value& code);
  // Warns, once per treatment and method, of the components of the current
  // experiment that are irrigated automatically by a method no run applies.
  void WarnOfIrrigationMethods();
  // Whether the run leaves a row unapplied for its code `cell` (the value
  // the row is written with; Null: no code was read, nothing to tell): a
  // code the lookup's parameter table lacks, or, without a lookup, an
  // irrigation method the model does not use.
  bool RunRefusesCode(const CodeLookup* lookup, const db::Value& cell);
  // Keeps the code of a row written for rec from a line of the slot's
  // level, to be told when the section ends.
  void NoteRefusedCode(const db::Value& cell, Slot slot, const TreatmentLevels& rec);
  // Tells each code kept for the section once, with its levels and
  // treatments, and forgets them: "<section>: the residue type 'IB001' of
  // level 1 (treatment 1 of '<title>') is not in the system database's
  // Residue_Par; its rows were imported as they stand, and the run will not
  // apply them (...)." (lookup nullptr: irrigation methods).
  void TellRefusedCodes(const std::string& section, const CodeLookup* lookup);
  // Sets the fields of an experiment's row that this import has not set yet.
  void WriteExperimentOnce(double expId, const FieldValues& fields);
  // Gives an experiment whose dated harvest lies beyond its NYrs years the
  // years that reach it, with a note.
  void ExtendRunsToTheirHarvests();
  // The year shift a run gives a component (its id and timing codes) that
  // starts on `today`, as the run works it out; nullopt where the run ends
  // as the component starts (no planting row or window to date it).
  std::optional<int> RunYearShift(double expId, const ComponentDates& c,
                                  const DateRec& today);

  db::Connection& xdb_;
  const ImportOptions& options_;
  ImportSummary& summary_;
  IdSource newId_;
  ParameterCodes* codes_;

  TextReader* file_ = nullptr;
  std::string line_;  // the current line
  int kind_ = 0;      // its kind (DataLineKind)
  std::string key_;   // four-character key of the last "@" line of GENERAL or SIMULATION CONTROLS

  // Working state of one experiment of the file (from its experiment line).
  std::string title_;                            // text after "*EXP.DETAILS:"
  std::string person_, address_, site_, notes_;  // GENERAL texts
  int lastTreatment_ = -9999;                    // treatment number of the last line
  bool haveExperiment_ = false;
  double currentExpId_ = 0;
  int componentCounter_ = 0;
  bool treatmentsRead_ = false;
  std::vector<TreatmentLevels> levels_;
  // Working state of the whole import.
  std::vector<double> experiments_;  // ids of the experiments made, in order
  std::set<std::pair<double, std::string>>
      experimentFieldsSet_;                             // (ExpID, field) written by run settings
  std::set<std::pair<double, double>> tillageCodeSet_;  // components whose ITilI is set
  std::set<std::pair<double, std::string>> timingCodesWarned_;  // (ExpID, field + code) warned of
  std::set<std::pair<double, std::string>>
      irrigationMethodsWarned_;  // (ExpID, method) warned of
  std::vector<RefusedCode> refusedCodes_;  // of the section being read, in the order read
};

}  // namespace kelvo::xfile
