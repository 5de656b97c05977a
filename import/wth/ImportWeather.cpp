// Reading DSSAT weather (WTH) and hourly rain (RAI) files into a weather
// database: the header-mapped columns of a weather file, the fixed columns of
// a rain file, and the writing of station, storm-intensity, daily and hourly
// rows in one transaction per file.
#include "import/wth/ImportWeather.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "foundation/DataLine.h"
#include "foundation/Numeric.h"
#include "foundation/TextFile.h"
#include "import/xfile/DssatColumns.h"
#include "platform/db/Catalog.h"
#include "platform/db/Statement.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo::wth {

namespace fs = std::filesystem;
using xfile::Columns;
using xfile::FindColumn;
using xfile::HeaderColumn;
using xfile::HeaderColumns;
using xfile::ReadDssatLine;

std::string CheckedStationId(const std::string& typed) {
  std::string id = Trim(typed);
  if (id.empty() || Len(id) > 4) return {};
  return id;
}

std::string StationIdOfFileName(const std::string& wthPath) {
  return UpperCase(fs::path(wthPath).stem().string().substr(0, 4));
}

std::string CompanionRaiPath(const std::string& wthPath) {
  std::error_code ec;
  fs::path wth(wthPath);
  fs::path folder = wth.has_parent_path() ? wth.parent_path() : fs::path(".");
  const std::string stem = UpperCase(wth.stem().string());
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const fs::path& p = entry.path();
    if (UpperCase(p.stem().string()) != stem || UpperCase(p.extension().string()) != ".RAI")
      continue;
    if (entry.is_regular_file(ec) && entry.file_size(ec) > 0) return p.string();
  }
  return {};
}

namespace {

// The fields a header maps: the table's field and the header names that feed it.
struct MappedField {
  const char* field;
  std::initializer_list<const char*> names;
};

const MappedField kStationFields[] = {
    {"Lat", {"LAT"}}, {"Long", {"LONG"}},  {"Elev", {"ELEV"}},  {"tav", {"TAV"}},
    {"amp", {"AMP", "TAMP"}}, {"tmht", {"REFHT"}}, {"wmht", {"WNDHT"}},
};
const MappedField kDailyFields[] = {
    {"SRAD", {"SRAD"}},         {"TMAX", {"TMAX"}}, {"TMIN", {"TMIN"}}, {"RAIN", {"RAIN"}},
    {"DEWP", {"DEWP", "TDEW"}}, {"WIND", {"WIND"}}, {"PAR", {"PAR"}},
};

struct Mapping {
  std::vector<std::pair<const char*, HeaderColumn>> fields;
  HeaderColumn date;  // daily block only
  std::size_t names = 0;  // how many names the heading has
};

template <std::size_t N>
Mapping MapHeader(const std::vector<HeaderColumn>& cols, const MappedField (&wanted)[N]) {
  Mapping m;
  for (const auto& w : wanted)
    if (const HeaderColumn* c = FindColumn(cols, w.names)) m.fields.emplace_back(w.field, *c);
  m.names = cols.size();
  return m;
}

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while ((i = line.find_first_not_of(" \t", i)) != std::string::npos) {
    const std::size_t end = line.find_first_of(" \t", i);
    words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end;
  }
  return words;
}

// A station line whose values do not stand under their names (some files
// shift them by a column or two) but hold one word per name of the heading:
// the values by their order, as a list-directed reader takes them. Empty
// when the words do not fit the heading that way.
std::optional<std::vector<db::Value>> StationValuesByOrder(const std::string& line,
                                                           const Mapping& m) {
  const std::vector<std::string> words = Words(line);
  if (words.size() != m.names) return std::nullopt;
  std::vector<db::Value> values;
  for (const auto& [field, c] : m.fields) {
    const std::size_t index = static_cast<std::size_t>(c.index);
    auto x = index < words.size() ? db::ParseNumber(words[index]) : std::nullopt;
    if (!x) return std::nullopt;
    values.emplace_back(*x);
  }
  return values;
}

void Skip(WeatherImportSummary& s, const Columns& cols) {
  ++s.linesSkipped;
  std::string shown = Trim(cols.Line());
  if (Len(shown) > 60) shown = Left(shown, 57) + "...";
  s.warnings.push_back("Line '" + shown + "' skipped: " + cols.Problem() + ".");
}

// Year and day of a DATE value: yyddd (the two-digit year rule) or yyyyddd.
bool ReadDate(Columns& cols, const HeaderColumn& c, int& year, int& doy) {
  std::string text = Trim(cols.Piece(c.start, c.width));
  bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                             [](char ch) { return ch >= '0' && ch <= '9'; });
  if (digits && text.size() == 5) {
    year = xfile::DssatYear(std::stoi(text.substr(0, 2)));
    doy = std::stoi(text.substr(2));
  } else if (digits && text.size() == 7) {
    year = std::stoi(text.substr(0, 4));
    doy = std::stoi(text.substr(4));
  } else {
    cols.Fail("'" + text + "' is not a date");
    return false;
  }
  if (doy < 1 || doy > 366) {
    cols.Fail("'" + text + "' is not a date (day " + std::to_string(doy) + ")");
    return false;
  }
  return true;
}

// Blanks the flag letters some stations put right after a value ("41.0a"):
// a letter that follows a digit or a decimal point and stands before a blank
// or the end of the line. The number stays, and the letter, which may reach
// into the next column, no longer makes the line malformed. Returns how many
// flags were removed.
int IgnoreValueFlags(std::string& line) {
  int flags = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char ch = line[i], before = line[i - 1];
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    const bool afterNumber = (before >= '0' && before <= '9') || before == '.';
    const bool ends = i + 1 == line.size() || line[i + 1] == ' ';
    if (letter && afterNumber && ends) {
      line[i] = ' ';
      ++flags;
    }
  }
  return flags;
}

// Blanks the flag letters some stations put right before a value
// ("7.4r340.0", "  r34.0"): a letter that follows a blank, a digit or a decimal
// point and stands before a digit. The letter of an exponent ("1.5e3") is no
// flag. Returns how many flags were removed.
int IgnoreLeadingFlags(std::string& line) {
  int flags = 0;
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const char ch = line[i], before = line[i - 1], after = line[i + 1];
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    const bool afterNumber = digit(before) || before == '.';
    const bool exponent = (ch == 'e' || ch == 'E') && afterNumber;
    if (letter && !exponent && (afterNumber || before == ' ') && digit(after)) {
      line[i] = ' ';
      ++flags;
    }
  }
  return flags;
}

// A daily line whose values do not stand under their names (shifted by a
// column or two, or parted by tabs) but hold one number per name of the
// heading: the date and the values by their order. Nothing when a word is no
// number or the count differs from the heading's.
bool DailyValuesByOrder(const std::string& line, const Mapping& m, int& year, int& doy,
                        std::vector<db::Value>& values) {
  const std::vector<std::string> words = Words(line);
  if (words.size() != m.names) return false;
  const std::size_t dateIndex = static_cast<std::size_t>(m.date.index);
  if (dateIndex >= words.size()) return false;
  for (const auto& w : words)
    if (!db::ParseNumber(w)) return false;
  const std::string& date = words[dateIndex];
  Columns dateCols(date);
  if (!ReadDate(dateCols, HeaderColumn{"DATE", 1, static_cast<int>(Len(date)), 0}, year, doy))
    return false;
  std::vector<db::Value> byOrder;
  for (const auto& [field, c] : m.fields) {
    const std::size_t index = static_cast<std::size_t>(c.index);
    if (index >= words.size()) return false;
    byOrder.emplace_back(*db::ParseNumber(words[index]));
  }
  values = std::move(byOrder);
  return true;
}

// A daily line whose columns failed, read as the station line falls back:
// tabs taken as blanks and flag letters before values blanked, then at the
// heading's columns (a line without tabs) or else by the order of its words.
// The flags count only when the line is read.
bool DailyLineRead(std::string line, const Mapping& m, int& year, int& doy,
                   std::vector<db::Value>& values, WeatherImportSummary& s) {
  const bool tabs = line.find('\t') != std::string::npos;
  std::replace(line.begin(), line.end(), '\t', ' ');
  const int flags = IgnoreValueFlags(line) + IgnoreLeadingFlags(line);
  if (!tabs) {
    Columns cols(line);
    std::vector<db::Value> atColumns;
    for (const auto& [field, c] : m.fields) atColumns.push_back(cols.Number(c.start, c.width));
    if (cols.Ok() && ReadDate(cols, m.date, year, doy)) {
      values = std::move(atColumns);
      s.flagsIgnored += flags;
      return true;
    }
  }
  if (!DailyValuesByOrder(line, m, year, doy, values)) return false;
  s.flagsIgnored += flags;
  return true;
}

std::string DaysMessage(const WeatherImportSummary& s, const char* what) {
  std::string m = kFileImportCompleted;
  m += "\n\n" + std::to_string(s.rowsAdded) + " " + what + " added, " +
       std::to_string(s.rowsUpdated) + " updated.";
  if (s.linesSkipped > 0)
    m += "\n" + std::to_string(s.linesSkipped) +
         (s.linesSkipped == 1 ? " malformed line was skipped." : " malformed lines were skipped.");
  if (s.flagsIgnored > 0)
    m += "\n" + std::to_string(s.flagsIgnored) +
         (s.flagsIgnored == 1 ? " value had a flag letter beside it; the flag was ignored."
                              : " values had a flag letter beside them; the flags were ignored.");
  const std::size_t shown = std::min<std::size_t>(s.warnings.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) m += "\n" + s.warnings[i];
  return m;
}

WeatherImportSummary Failed(const std::string& path, const std::string& why) {
  WeatherImportSummary f;
  f.refused = true;
  f.message = "The file '" + path + "' could not be imported: " + why + "\nNothing was written.";
  return f;
}

// Adds or updates a row by its key; the values go to the named fields.
class RowUpserter {
 public:
  RowUpserter(db::Connection& c, const std::string& table, std::vector<std::string> keys,
              std::vector<std::string> fields)
      : conn_(c), table_(table), keys_(std::move(keys)), fields_(std::move(fields)) {
    std::string where, keyList, marks;
    for (const auto& k : keys_) {
      where += (where.empty() ? "" : " AND ") + db::QuoteName(k) + " = ?";
      keyList += (keyList.empty() ? "" : ", ") + db::QuoteName(k);
    }
    find_.emplace(conn_, "SELECT [dbnum] FROM " + db::QuoteName(table) + " WHERE " + where);
    std::string set, cols = keyList;
    for (const auto& f : fields_) {
      set += (set.empty() ? "" : ", ") + db::QuoteName(f) + " = ?";
      cols += ", " + db::QuoteName(f);
    }
    for (std::size_t i = 0; i < keys_.size() + fields_.size(); ++i) marks += (i ? ", ?" : "?");
    insert_.emplace(conn_, "INSERT INTO " + db::QuoteName(table) + " (" + cols + ") VALUES (" + marks + ")");
    if (!fields_.empty())
      update_.emplace(conn_, "UPDATE " + db::QuoteName(table) + " SET " + set + " WHERE [dbnum] = ?");
  }

  // True when a row was added, false when one was updated.
  bool Write(const std::vector<db::Value>& keys, const std::vector<db::Value>& values) {
    find_->Reset();
    for (std::size_t i = 0; i < keys.size(); ++i) find_->Bind(static_cast<int>(i + 1), keys[i]);
    if (find_->Step()) {
      std::int64_t dbnum = find_->ColumnInteger(0);
      find_->Reset();
      if (!update_) return false;
      int n = 1;
      for (const auto& v : values) update_->Bind(n++, v);
      update_->Bind(n, dbnum);
      update_->Execute();
      return false;
    }
    find_->Reset();
    int n = 1;
    for (const auto& k : keys) insert_->Bind(n++, k);
    for (const auto& v : values) insert_->Bind(n++, v);
    insert_->Execute();
    return true;
  }

 private:
  db::Connection& conn_;
  std::string table_;
  std::vector<std::string> keys_, fields_;
  std::optional<db::Statement> find_, insert_, update_;
};

// The frame both readers share: the station id, the first-line test, one
// transaction around the body, and a summary that says what happened. The
// body is called with the first line in hand.
using FileBody = std::function<void(TextReader& file, std::string& line, int& kind,
                                    const std::string& id, WeatherImportSummary& s)>;

WeatherImportSummary ReadFile(db::Connection& wdb, const std::string& path,
                              const std::string& stationId, const ProgressCallback& progress,
                              const char* opening,
                              const std::function<bool(const std::string&, int)>& accepts,
                              const char* refusal, const char* unit, const FileBody& body) {
  WeatherImportSummary s;
  const std::string id = CheckedStationId(stationId);
  if (id.empty()) {
    s.refused = true;
    s.message = kStationIdTooLong;
    return s;
  }
  try {
    if (progress) progress(opening);
    TextReader file(path);
    std::string line;
    int kind = 0;
    ReadDssatLine(file, line, kind);
    if (!accepts(line, kind)) {
      s.refused = true;
      s.message = refusal;
      return s;
    }
    db::Transaction tx(wdb);
    body(file, line, kind, id, s);
    if (progress) progress("Updating data tables...");
    tx.Commit();
    s.committed = true;
    s.message = DaysMessage(s, unit);
  } catch (const std::exception& e) {
    return Failed(path, db::UserMessage(e));
  }
  return s;
}

}  // namespace

WeatherImportSummary ImportWth(db::Connection& wdb, const std::string& wthPath,
                               const std::string& stationId, const ProgressCallback& progress) {
  auto show = [&](const std::string& c) {
    if (progress) progress(c);
  };
  // The header is "*WEATHER ... :"; newer files write it as "$WEATHER ... :",
  // and some with two asterisks ("**WEATHER DATA : ...").
  auto accepts = [](const std::string& line, int kind) {
    std::string upper = UpperCase(line);
    const std::size_t name = upper.find_first_not_of("*$");
    return (kind == kLineSection || kind == kLineDollar) && name != std::string::npos &&
           name <= 2 && upper.compare(name, 7, "WEATHER") == 0 &&
           line.find(':') != std::string::npos;
  };
  auto body = [&](TextReader& file, std::string& line, int& kind, const std::string& id,
                  WeatherImportSummary& s) {
    s.stationName = Trim(line.substr(line.find(':') + 1));
    if (s.stationName.empty()) s.stationName = "-";

    enum { None, Station, Daily } block = None;
    Mapping mapping;
    std::optional<RowUpserter> days;
    std::vector<std::string> stationFields{"Station_Name"};
    for (const auto& f : kStationFields) stationFields.emplace_back(f.field);
    RowUpserter stations(wdb, "Stations", {"StationID"}, stationFields);
    // Storm intensities are made only where a month has none, so values a user set stay.
    db::Statement storms(wdb,
                         "INSERT INTO [Storm_Intensity] ([StationID], [Month], [SIValue]) "
                         "SELECT ?1, ?2, -0.1 WHERE NOT EXISTS (SELECT 1 FROM [Storm_Intensity] "
                         "WHERE [StationID] = ?1 AND [Month] = ?2)");

    for (ReadDssatLine(file, line, kind); kind != kLineEnd; ReadDssatLine(file, line, kind)) {
      if (kind == kLineHeader) {
        std::string h = UpperCase(line);
        if (h.find("LAT") != std::string::npos) {
          block = Station;
          mapping = MapHeader(HeaderColumns(line), kStationFields);
        } else if (h.find("DATE") != std::string::npos) {
          block = Daily;
          auto cols = HeaderColumns(line);
          mapping = MapHeader(cols, kDailyFields);
          const HeaderColumn* date = FindColumn(cols, {"DATE"});
          mapping.date = date ? *date : (cols.empty() ? HeaderColumn{"DATE", 1, 5} : cols[0]);
          std::vector<std::string> names;
          for (const auto& f : mapping.fields) names.emplace_back(f.first);
          days.emplace(wdb, "Weather", std::vector<std::string>{"StationID", "Year", "DOY"}, names);
        }
        continue;
      }
      if (kind != kLineData || block == None) continue;
      if (block == Daily) s.flagsIgnored += IgnoreValueFlags(line);
      Columns cols(line);
      std::vector<db::Value> values;
      for (const auto& [field, c] : mapping.fields) values.push_back(cols.Number(c.start, c.width));
      if (block == Station) {
        if (!cols.Ok()) {
          auto byOrder = StationValuesByOrder(line, mapping);
          if (!byOrder) {
            Skip(s, cols);
            continue;
          }
          values = std::move(*byOrder);
        }
        show("Adding base data...");
        std::vector<db::Value> all{db::Value(s.stationName)};
        // Fields the header lacks stay missing.
        for (const auto& f : kStationFields) {
          db::Value v;
          for (std::size_t i = 0; i < mapping.fields.size(); ++i)
            if (std::string(mapping.fields[i].first) == f.field) v = values[i];
          all.push_back(v);
        }
        stations.Write({db::Value(id)}, all);
        show("Adding storm intensity values...");
        for (int month = 1; month <= 12; ++month) {
          storms.Bind(1, id).Bind(2, month);
          storms.Execute();
        }
        s.stationWritten = true;
        continue;
      }
      int year = 0, doy = 0;
      ReadDate(cols, mapping.date, year, doy);
      if (!cols.Ok() && !DailyLineRead(line, mapping, year, doy, values, s)) {
        Skip(s, cols);
        continue;
      }
      bool added = days->Write({db::Value(id), db::Value(year), db::Value(doy)}, values);
      ++(added ? s.rowsAdded : s.rowsUpdated);
      show((added ? "Adding record for " : "Updating record for ") + Str(year) +
           " DOY = " + Str(doy) + " ...");
    }
  };
  return ReadFile(wdb, wthPath, stationId, progress, "Opening weather file...", accepts,
                  kNotAWthFile, "days", body);
}

WeatherImportSummary ImportRai(db::Connection& wdb, const std::string& raiPath,
                               const std::string& stationId, const ProgressCallback& progress) {
  auto show = [&](const std::string& c) {
    if (progress) progress(c);
  };
  auto accepts = [](const std::string& line, int kind) {
    return kind == kLineSection && UpperCase(line).find("*HOURLY") != std::string::npos;
  };
  auto body = [&](TextReader& file, std::string& line, int& kind, const std::string& id,
                  WeatherImportSummary& s) {
    RowUpserter hours(wdb, "HourlyRain", {"StationID", "Year", "DOY", "Hour"}, {"HrPrecip"});
    bool data = false;
    for (ReadDssatLine(file, line, kind); kind != kLineEnd; ReadDssatLine(file, line, kind)) {
      if (kind == kLineHeader) data = true;
      if (kind != kLineData || !data) continue;
      Columns cols(line);
      db::Value yy = cols.Whole(2, 2), doy = cols.Whole(4, 3), hour = cols.Whole(11, 2);
      db::Value rain = cols.Number(14, 5);
      if (cols.Ok() &&
          (yy.IsNull() || yy.AsReal() < 0 || doy.IsNull() || doy.AsReal() < 1 ||
           doy.AsReal() > 366 || hour.IsNull() || hour.AsReal() < 1 || hour.AsReal() > 24))
        cols.Fail("the year, day or hour is missing or out of range");
      if (!cols.Ok()) {
        Skip(s, cols);
        continue;
      }
      int year = xfile::DssatYear(static_cast<int>(yy.AsReal()));
      int day = static_cast<int>(doy.AsReal());
      bool added = hours.Write({db::Value(id), db::Value(year), db::Value(day),
                                db::Value(static_cast<int>(hour.AsReal()))},
                               {rain});
      ++(added ? s.rowsAdded : s.rowsUpdated);
      show((added ? "Adding record for " : "Updating record for ") + Str(year) +
           " DOY = " + Str(day) + " ...");
    }
  };
  return ReadFile(wdb, raiPath, stationId, progress, "Opening rain file...", accepts, kNotARaiFile,
                  "hours", body);
}

namespace {

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The station id typed by the user; empty when the user gave none.
std::string AskStationId() {
  for (;;) {
    std::optional<std::string> typed =
        ui::InputBox("Please enter a 4 character ID for the weather station:", "Station ID", "");
    if (!typed || Trim(*typed).empty()) return {};
    std::string id = CheckedStationId(*typed);
    if (!id.empty()) return id;
    ui::MsgBox(kStationIdTooLong, ui::Buttons::OK, ui::Icon::Information);
  }
}

}  // namespace

std::vector<WeatherImportSummary> ImportWeatherFiles(const std::vector<std::string>& files,
                                                     const std::string& wdbPath,
                                                     const ProgressCallback& progress) {
  std::vector<WeatherImportSummary> out;
  if (files.empty()) return out;
  for (const auto& f : files) {
    std::string ext = Len(f) >= 4 ? Right(f, 4) : f;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext != ".wth") {
      ui::MsgBox("All selected files must have 'wth' file extension.  Please reselect.",
                 ui::Buttons::OK, ui::Icon::Exclamation);
      return out;
    }
  }
  std::string count = files.size() == 1 ? "one file" : std::to_string(files.size()) + " files";
  if (ui::MsgBox("You have selected " + count + " to import.  Do you want to continue?",
                 ui::Buttons::YesNo, ui::Icon::None, "Import weather files") != ui::Answer::Yes)
    return out;
  std::string id = AskStationId();
  if (id.empty()) return out;
  if (files.size() > 1 &&
      ui::MsgBox("NOTE:  Data from all selected files will be assigned weather station ID: '" + id +
                     "'.  Do you want to continue?",
                 ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
    return out;

  std::string report = kFileImportCompleted;
  bool anyProblem = false;
  try {
    db::Connection wdb(wdbPath);
    if (!wdb.QueryValue("SELECT 1 FROM [Stations] WHERE [StationID] = ?", {db::Value(id)})
             .IsNull() &&
        ui::MsgBox("Data for the specified station ID already exists.  Current data will be "
                   "updated or replaced and new data added.  Do you want to continue?",
                   ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
      return out;
    ui::BusyPointer busy;
    report += "\n";
    auto add = [&](const std::string& path, WeatherImportSummary s) {
      anyProblem = anyProblem || s.refused || s.linesSkipped > 0 || s.flagsIgnored > 0;
      std::string text = s.message;
      if (s.committed) text = text.substr(text.find("\n\n") + 2);  // without the first line
      report += "\n" + FileNameOf(path) + ": " + text;
      out.push_back(std::move(s));
    };
    for (const auto& f : files) {
      add(f, ImportWth(wdb, f, id, progress));
      std::string rai = CompanionRaiPath(f);
      if (!rai.empty()) add(rai, ImportRai(wdb, rai, id, progress));
    }
  } catch (const std::exception& e) {
    anyProblem = true;
    report = db::FailureText("The weather file '" + wdbPath + "' could not be opened", e);
  }
  ui::MsgBox(report, ui::Buttons::OK, anyProblem ? ui::Icon::Exclamation : ui::Icon::Information);
  return out;
}

}  // namespace kelvo::wth
