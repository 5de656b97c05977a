// Reading of DSSAT time-series files and writing of their values as measured
// data (see ImportTFile.h).
#include "import/tfile/ImportTFile.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>
#include <tuple>

#include "foundation/Calendar.h"
#include "foundation/DataLine.h"
#include "foundation/Numeric.h"
#include "foundation/TextFile.h"
#include "import/xfile/DssatColumns.h"
#include "platform/db/Recordset.h"
#include "platform/db/Failure.h"

namespace kelvo::tfile {

namespace {

// DSSAT codes whose values are a results field under another name or unit.
struct Renamed {
  const char* code;
  const char* field;
  double factor;
};
constexpr Renamed kRenamed[] = {
    {"LAID", "LAI", 1.0},        // leaf area index [m2 m-2]
    {"RDPD", "RootDep", 100.0},  // root depth [m] -> [cm]
};

// DSSAT codes that are results fields under the same name and unit (masses
// in kg/ha, water in mm).
constexpr const char* kSameName[] = {"CWAD", "GWAD", "LWAD", "SWAD", "RWAD", "ETAC", "EPAC",
                                     "ESAC", "PREC", "IRRC", "DRNC", "ROFC", "SWXD", "NIAD",
                                     "NLCC"};

// Layer codes: a prefix, the layer digit (0 for layer 10) and "D".
struct LayerCode {
  const char* prefix;
  const char* field;
};
constexpr LayerCode kLayerCodes[] = {{"SW", "SW"},   // soil water [cm3 cm-3]
                                     {"TS", "ST"}};  // soil temperature [C]

// Columns that place a row in time rather than measure something.
constexpr const char* kTimeColumns[] = {"DAP", "DAS"};

std::string FileNameOf(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A blank-separated piece of a line and the column of its last character.
struct Token {
  std::string text;
  int end = 0;  // 1-based
};

// The columns are counted in characters, as the data lines are cut (Mid), so
// an accented letter in a name or value moves nothing after it.
std::vector<Token> Tokens(const std::string& line, std::size_t from = 0) {
  std::vector<Token> out;
  std::size_t i = from;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::size_t first = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    out.push_back({line.substr(first, i - first),
                   static_cast<int>(Len(std::string_view(line).substr(0, i)))});
  }
  return out;
}

// One "@" column line and the data lines under it.
struct Block {
  std::vector<Token> columns;  // upper-cased names, "@" removed
  int trno = -1;               // index of TRNO
  int date = -1;               // index of the date column
  bool dateIsDoy = false;      // the dates stand under "DOY" (yyddd values)
  bool usable() const { return trno >= 0 && date >= 0; }
};

Block ReadBlock(const std::string& header) {
  Block b;
  b.columns = Tokens(header, 1);
  for (auto& c : b.columns) c.text = UpperCase(c.text);
  for (int i = 0; i < static_cast<int>(b.columns.size()); ++i) {
    const std::string& n = b.columns[static_cast<std::size_t>(i)].text;
    if (n == "TRNO" && b.trno < 0) b.trno = i;
    if (n == "DATE" && b.date < 0) b.date = i;
  }
  if (b.date < 0)
    for (int i = 0; i < static_cast<int>(b.columns.size()); ++i)
      if (b.columns[static_cast<std::size_t>(i)].text == "DOY") {
        b.date = i;
        b.dateIsDoy = true;
        break;
      }
  return b;
}

// The pieces of a data line under the block's columns: blank-separated when
// the line has as many pieces as there are columns; otherwise cut where each
// column name ends (a DSSAT file right-aligns values under their names, and a
// blank or run-together value only shows there). The first column also takes
// the character after its name, which the "@" pushes to the right. False when
// the line cannot be cut (a tab among misaligned pieces).
bool CutLine(const Block& b, const std::string& line, std::vector<std::string>& pieces,
             bool& textBeyond) {
  textBeyond = false;
  std::vector<Token> t = Tokens(line);
  const std::size_t n = b.columns.size();
  pieces.assign(n, "");
  if (t.size() == n) {
    for (std::size_t i = 0; i < n; ++i) pieces[i] = t[i].text;
    return true;
  }
  if (line.find('\t') != std::string::npos) return false;
  int start = 1;
  for (std::size_t i = 0; i < n; ++i) {
    int end = b.columns[i].end + (i == 0 ? 1 : 0);
    pieces[i] = Trim(Mid(line, static_cast<std::size_t>(start),
                         static_cast<std::size_t>(std::max(0, end - start + 1))));
    start = end + 1;
  }
  textBeyond = !Trim(Mid(line, static_cast<std::size_t>(start))).empty();
  return true;
}

// The day serial of a DSSAT date: yyddd as a whole number (leading zeros may
// be missing: "3117" is day 117 of 2003) or yyyyddd. Under "DOY" only five- or
// seven-digit values count as dates (a bare day of year names no year).
std::optional<double> DateOf(const std::string& text, bool strict) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  for (char ch : text)
    if (ch < '0' || ch > '9') return std::nullopt;
  if (strict && text.size() != 5 && text.size() != 7) return std::nullopt;
  long value = std::stol(text);
  int day = static_cast<int>(value % 1000);
  long yearPart = value / 1000;
  int year = text.size() == 7 ? static_cast<int>(yearPart)
                              : xfile::DssatYear(static_cast<int>(yearPart));
  if (day < 1 || day > (IsLeapYear(year) ? 366 : 365)) return std::nullopt;
  return DateSerial(year, 1, day);
}

bool IsMissing(const std::string& text, double& value) {
  if (text.empty() || text == ".") return true;
  auto x = db::ParseNumber(text);
  if (!x) return false;
  value = *x;
  // DSSAT writes -99 (also as -99.0, -99.00, -99.9) for a value not measured.
  return std::fabs(value + 99.0) < 1e-9 || std::fabs(value + 99.9) < 1e-9;
}

// One value of the file.
struct Observation {
  int treatment;
  double date;       // day serial
  std::string code;  // the file's column name
  std::string name;  // stored name
  double value;      // in the stored unit
};

std::string Join(const std::vector<std::string>& items, const std::string& sep = ", ") {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
  return out;
}

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The experiments of the file whose title is "<code>[ text] - <number>", by number.
std::map<int, std::vector<double>> ExperimentsOfCode(db::Connection& xdb, const std::string& code) {
  std::map<int, std::vector<double>> out;
  db::Recordset rs(xdb, "SELECT [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs.GetValue(0).IsNull() || rs.GetValue(1).IsNull()) continue;
    std::string title = Trim(rs.GetValue(1).ToText());
    std::string upper = UpperCase(title);
    if (upper.compare(0, code.size(), code) != 0) continue;
    if (upper.size() > code.size() && upper[code.size()] != ' ') continue;
    auto dash = title.rfind(" - ");
    if (dash == std::string::npos || dash < code.size()) continue;
    std::string number = Trim(title.substr(dash + 3));
    auto n = db::ParseNumber(number);
    if (!n || *n != std::floor(*n) || *n < 1 || number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    out[static_cast<int>(*n)].push_back(rs.GetValue(0).AsReal());
  }
  return out;
}

class Reader {
 public:
  Reader(const std::string& path, TFileImportSummary& s) : path_(path), s_(s) {}

  // False when the file is not a time-series file (the message is set).
  bool Run(std::vector<Observation>& out) {
    TextReader file(path_);
    std::string line;
    int kind = 0;
    xfile::ReadDssatLine(file, line, kind);
    if (kind != kLineSection || UpperCase(line).find("*EXP") != 0) {
      s_.message = kNotATFile;
      return false;
    }
    bool anyBlock = false;
    std::optional<Block> block;
    for (;;) {
      xfile::ReadDssatLine(file, line, kind);
      if (kind == kLineEnd) break;
      if (kind == kLineHeader) {
        block = ReadBlock(line);
        if (block->usable()) {
          anyBlock = true;
        } else {
          ++s_.blocksSkipped;
          s_.warnings.push_back("The columns '" + Trim(line) +
                                "' have no TRNO or DATE column: their lines were not imported.");
        }
        continue;
      }
      if (kind != kLineData) continue;  // "*", "#", "$" lines hold no values
      if (!block) {
        Skip(line, "it stands before any column line");
        continue;
      }
      if (!block->usable()) {
        ++s_.linesSkipped;
        continue;
      }
      ReadLine(*block, line, out);
    }
    if (!anyBlock) {
      s_.message = std::string(kNotATFile) + "\n(No column line names TRNO and DATE.)";
      return false;
    }
    return true;
  }

 private:
  void Skip(const std::string& line, const std::string& why) {
    ++s_.linesSkipped;
    s_.warnings.push_back("Line '" + Trim(line) + "' was skipped: " + why + ".");
  }

  void ReadLine(const Block& b, const std::string& line, std::vector<Observation>& out) {
    std::vector<std::string> pieces;
    bool beyond = false;
    if (!CutLine(b, line, pieces, beyond)) {
      Skip(line, "its values do not stand under the column names");
      return;
    }
    const std::string& trnoText = pieces[static_cast<std::size_t>(b.trno)];
    auto trno = db::ParseNumber(trnoText);
    if (!trno || *trno != std::floor(*trno) || *trno < 1 || *trno > 999) {
      Skip(line, "'" + trnoText + "' is not a treatment number");
      return;
    }
    const std::string& dateText = pieces[static_cast<std::size_t>(b.date)];
    std::optional<double> date = DateOf(dateText, b.dateIsDoy);
    if (!date) {
      Skip(line, "'" + dateText + "' is not a date");
      return;
    }
    if (beyond)
      s_.warnings.push_back("Line '" + Trim(line) +
                            "': the text after the last column was not imported.");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (static_cast<int>(i) == b.trno || static_cast<int>(i) == b.date) continue;
      const std::string& code = b.columns[i].text;
      if (std::find(std::begin(kTimeColumns), std::end(kTimeColumns), code) !=
          std::end(kTimeColumns))
        continue;
      double value = 0;
      if (IsMissing(pieces[i], value)) {
        ++s_.missingValues;
        continue;
      }
      if (!db::ParseNumber(pieces[i])) {
        ++s_.valuesNotNumbers;
        s_.warnings.push_back("Treatment " + Trim(trnoText) + ", date " + dateText + ": '" +
                              pieces[i] + "' under " + code + " is not a number.");
        continue;
      }
      StoredVariable v = StoredVariableOf(code);
      out.push_back({static_cast<int>(*trno), *date, code, v.name, value * v.factor});
    }
  }

  const std::string& path_;
  TFileImportSummary& s_;
};

// Writes the observations of the matched treatments; the values of one
// experiment, variable and date replace those stored before.
void Write(db::Connection& xdb, const std::vector<Observation>& obs,
           const std::map<int, std::vector<double>>& experiments, TFileImportSummary& s) {
  // The spelling a variable already has in an experiment is kept.
  std::map<std::pair<double, std::string>, std::string> spelling;
  auto storedName = [&](double expId, const std::string& name) {
    auto key = std::make_pair(expId, UpperCase(name));
    auto it = spelling.find(key);
    if (it != spelling.end()) return it->second;
    db::Value old = xdb.QueryValue(
        "SELECT [FieldName] FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = ? "
        "ORDER BY [dbnum] LIMIT 1",
        {expId, name});
    std::string use = old.IsNull() ? name : old.ToText();
    spelling.emplace(key, use);
    return use;
  };
  std::set<std::tuple<double, std::string, double>> cleared;
  for (const Observation& o : obs) {
    auto it = experiments.find(o.treatment);
    if (it == experiments.end()) continue;
    for (double expId : it->second) {
      std::string name = storedName(expId, o.name);
      if (cleared.emplace(expId, UpperCase(name), o.date).second)
        s.valuesUpdated += xdb.Execute(
            "DELETE FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = ? AND [Date] = ?",
            {expId, name, o.date});
      xdb.Execute(
          "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, ?, ?, ?)",
          {expId, name, o.date, o.value});
      ++s.valuesAdded;
      ++s.valuesOfVariable[name];
    }
  }
  // Rows replaced are counted as updated, not as added.
  s.valuesAdded -= std::min(s.valuesAdded, s.valuesUpdated);
}

std::string Message(const TFileImportSummary& s, const std::string& file,
                    const std::vector<std::string>& renamed, const std::vector<std::string>& kept) {
  std::string m;
  int written = s.valuesAdded + s.valuesUpdated;
  if (s.committed) {
    int experiments = 0;
    std::vector<std::string> treatments;
    for (const auto& [t, n] : s.experimentsOfTreatment) {
      experiments += n;
      treatments.push_back(std::to_string(t));
    }
    m = "Measured data imported from '" + file + "': " + Count(written, "value", "values") +
        " of " + Count(static_cast<int>(s.valuesOfVariable.size()), "variable", "variables") +
        " for " + Count(experiments, "experiment", "experiments") + " (treatment" +
        (treatments.size() == 1 ? " " : "s ") + Join(treatments) + ")";
    if (s.valuesUpdated > 0)
      m += ", " + Count(s.valuesUpdated, "value", "values") + " replacing stored ones";
    m += ".";
    if (!renamed.empty()) m += "\nStored under results field names: " + Join(renamed) + ".";
    if (!kept.empty()) m += "\nStored under their DSSAT names: " + Join(kept) + ".";
  } else {
    m = "Nothing was imported from '" + file + "'.";
  }
  std::vector<std::string> skipped;
  if (!s.treatmentsWithoutExperiment.empty()) {
    std::vector<std::string> t;
    for (int n : s.treatmentsWithoutExperiment) t.push_back(std::to_string(n));
    skipped.push_back(std::string(t.size() == 1 ? "treatment " : "treatments ") + Join(t) +
                      " (no experiment of this file is titled '" + s.fileCode + " ... - " +
                      (t.size() == 1 ? t.front() : std::string("n")) + "')");
  }
  if (s.missingValues > 0)
    skipped.push_back(Count(s.missingValues, "missing value", "missing values") +
                      " (-99, \".\" or blank)");
  if (s.valuesNotNumbers > 0)
    skipped.push_back(Count(s.valuesNotNumbers, "value that is not a number",
                            "values that are not numbers"));
  if (s.linesSkipped > 0)
    skipped.push_back(Count(s.linesSkipped, "line without a treatment number or date",
                            "lines without a treatment number or date"));
  if (s.blocksSkipped > 0)
    skipped.push_back(Count(s.blocksSkipped, "column line without TRNO or DATE",
                            "column lines without TRNO or DATE"));
  if (!skipped.empty()) m += "\nSkipped: " + Join(skipped, "; ") + ".";
  return m;
}

}  // namespace

StoredVariable StoredVariableOf(const std::string& code) {
  const std::string c = UpperCase(Trim(code));
  for (const Renamed& r : kRenamed)
    if (c == r.code) return {r.field, r.factor, true};
  for (const char* same : kSameName)
    if (c == same) return {c, 1.0, true};
  for (const LayerCode& l : kLayerCodes) {
    std::string prefix = l.prefix;
    if (c.size() == prefix.size() + 2 && c.compare(0, prefix.size(), prefix) == 0 &&
        c.back() == 'D' && c[prefix.size()] >= '0' && c[prefix.size()] <= '9') {
      int layer = c[prefix.size()] == '0' ? 10 : c[prefix.size()] - '0';
      return {std::string(l.field) + "( " + std::to_string(layer) + ")", 1.0, true};
    }
  }
  return {c, 1.0, false};
}

std::string ExperimentCodeOf(const std::string& path) {
  std::string name = FileNameOf(path);
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return "";
  return UpperCase(Left(name.substr(0, dot), 8) + Left(name.substr(dot + 1), 2));
}

TFileImportSummary ImportTFile(db::Connection& xdb, const std::string& tFilePath) {
  TFileImportSummary s;
  const std::string file = FileNameOf(tFilePath);
  s.fileCode = ExperimentCodeOf(tFilePath);
  std::vector<Observation> obs;
  try {
    Reader reader(tFilePath, s);
    if (!reader.Run(obs)) {
      s.refused = true;
      return s;
    }
  } catch (const std::exception& e) {
    s.refused = true;
    s.message = db::FailureText("The file '" + tFilePath + "' could not be read", e);
    return s;
  }

  // Names in the order the file gives them, for the message.
  std::vector<std::string> renamed, kept;
  std::set<std::string> seen;
  std::set<int> treatments;
  for (const Observation& o : obs) treatments.insert(o.treatment);
  try {
    std::map<int, std::vector<double>> experiments = ExperimentsOfCode(xdb, s.fileCode);
    for (auto it = experiments.begin(); it != experiments.end();)
      it = treatments.count(it->first) ? std::next(it) : experiments.erase(it);
    for (int t : treatments) {
      auto it = experiments.find(t);
      if (it == experiments.end())
        s.treatmentsWithoutExperiment.push_back(t);
      else
        s.experimentsOfTreatment[t] = static_cast<int>(it->second.size());
    }
    db::Transaction tx(xdb);
    Write(xdb, obs, experiments, s);
    // Values that would land in a file no longer at its name are not
    // committed.
    xdb.CheckAtItsName(false);
    tx.Commit();
    s.committed = s.valuesAdded + s.valuesUpdated > 0;
  } catch (const std::exception& e) {
    s = TFileImportSummary{};
    s.refused = true;
    s.fileCode = ExperimentCodeOf(tFilePath);
    s.message = db::FailureText(
        "The measured data could not be written; nothing was imported from '" + file + "'", e);
    return s;
  }
  // Its name taken since the last look: the values are in the file that was
  // opened, not in the file the user names, and the import says so.
  try {
    if (s.committed) xdb.CheckAtItsName(true);
  } catch (const std::exception& e) {
    s = TFileImportSummary{};
    s.refused = true;
    s.fileCode = ExperimentCodeOf(tFilePath);
    s.message = db::FailureText("The measured data of '" + file + "' could not be imported", e);
    return s;
  }
  for (const Observation& o : obs) {
    if (!s.experimentsOfTreatment.count(o.treatment) || !seen.insert(o.code).second) continue;
    if (!StoredVariableOf(o.code).resultsField)
      kept.push_back(o.code);
    else
      renamed.push_back(o.code == o.name ? o.code : o.code + " as " + o.name);
  }
  s.message = Message(s, file, renamed, kept);
  return s;
}

}  // namespace kelvo::tfile
