// Reading DSSAT weather (WTH) and hourly rain (RAI) files into a weather
// database: the header-mapped columns of a weather file, the fixed columns of
// a rain file, and the writing of station, storm-intensity, daily and hourly
// rows in one transaction per file.
#include "import/wth/ImportWeather.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "foundation/DataLine.h"
#include "foundation/Numeric.h"
#include "foundation/TextFile.h"
#include "import/xfile/DssatColumns.h"
#include "platform/db/Catalog.h"
#include "platform/db/FileKinds.h"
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
  std::vector<HeaderColumn> names;  // every name of the heading, in order
  HeaderColumn date;                // daily block only
  // A tab stands before the heading's last name. A tab is one character but
  // shows as several blanks, so the names' columns say nothing of where the
  // values under them stand: the lines are read by their values in order,
  // as a line with tabs is, never at columns a tab has moved.
  bool tabbed = false;
};

template <std::size_t N>
Mapping MapHeader(const std::string& heading, const MappedField (&wanted)[N]) {
  Mapping m;
  m.names = HeaderColumns(heading);
  for (const auto& w : wanted)
    if (const HeaderColumn* c = FindColumn(m.names, w.names)) m.fields.emplace_back(w.field, *c);
  m.tabbed = heading.find('\t') < heading.find_last_not_of(" \t");
  return m;
}

// The numbers at the mapped names' columns; a piece that is no number marks
// the line as malformed.
std::vector<db::Value> NumbersAtColumns(Columns& cols, const Mapping& m) {
  std::vector<db::Value> values;
  for (const auto& [field, c] : m.fields) values.push_back(cols.Number(c.start, c.width));
  return values;
}

// A blank-separated word of a line and the columns it stands in (from 1, in
// characters, as Columns counts them).
struct Word {
  std::string text;
  int first = 0;
  int last = 0;
};

// The words of a line, blanks and tabs parting them.
std::vector<Word> Words(const std::string& line) {
  std::vector<Word> words;
  bool inWord = false;
  int column = 0;
  for (const char ch : line) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++column;  // not a UTF-8 continuation
    if (ch == ' ' || ch == '\t') {
      inWord = false;
      continue;
    }
    if (!inWord) words.push_back(Word{{}, column, column});
    inWord = true;
    words.back().text += ch;
    words.back().last = column;
  }
  return words;
}

// Two values written without a blank between them, the second negative
// ("-0.20-10.40", a TMIN of -10 or below after a TMAX written off its
// column): a word that is no number but parts, at each minus sign after a
// digit or a decimal point, into numbers stands for those numbers.
std::vector<Word> PartRunTogetherValues(const std::vector<Word>& words) {
  std::vector<Word> out;
  for (const Word& w : words) {
    std::vector<Word> parts;
    if (!db::ParseNumber(w.text)) {
      std::size_t begin = 0;
      auto part = [&](std::size_t end) {
        parts.push_back(Word{w.text.substr(begin, end - begin), w.first + static_cast<int>(begin),
                             w.first + static_cast<int>(end) - 1});
        begin = end;
      };
      for (std::size_t i = 1; i < w.text.size(); ++i) {
        const char before = w.text[i - 1];
        if (w.text[i] == '-' && ((before >= '0' && before <= '9') || before == '.')) part(i);
      }
      part(w.text.size());
    }
    auto number = [](const Word& p) { return db::ParseNumber(p.text).has_value(); };
    const bool numbers = parts.size() > 1 && std::all_of(parts.begin(), parts.end(), number);
    if (numbers)
      out.insert(out.end(), parts.begin(), parts.end());
    else
      out.push_back(w);
  }
  return out;
}

// Which word stands for each name of the heading: its index among the words,
// -1 for none.
using Placement = std::vector<int>;

// The words by their order: the first to the first name, and so on; the
// names left over have none. Nothing when there are more words than names.
std::optional<Placement> ByOrder(std::size_t words, std::size_t names) {
  if (words > names) return std::nullopt;
  Placement p(names, -1);
  for (std::size_t i = 0; i < words; ++i) p[i] = static_cast<int>(i);
  return p;
}

// How far right of its name's column a value may end and still be read as
// that name's.
constexpr int kColumnSlack = 2;

// The words by where they end: each goes to the next name whose column ends
// at most kColumnSlack characters before the word does; a name passed over
// has none. Nothing when a word lies beyond the reach of the last name, or
// begins left of the column it would go to: a value wider than its column
// pushes the values after it along, and its end says nothing of its name.
std::optional<Placement> ByPlace(const std::vector<Word>& words,
                                 const std::vector<HeaderColumn>& names) {
  Placement p(names.size(), -1);
  std::size_t next = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    while (next < names.size() &&
           words[i].last > names[next].start + names[next].width - 1 + kColumnSlack)
      ++next;
    if (next == names.size() || words[i].first < names[next].start) return std::nullopt;
    p[next++] = static_cast<int>(i);
  }
  return p;
}

// The tabs of a line and its empty fields: a field after a tab, up to the
// next tab or the line's end, that holds nothing or only blanks (a blank cell
// of a sheet saved as text). An empty field before the line's last value is
// the missing value of its column, so its place is kept: the column of the
// tab before it. Tabs and blanks after the last value are no field of their
// own; the empty fields there are counted, for a line that needs them to
// reach the heading's last name (ReadAgain).
struct TabFields {
  bool tabs = false;           // a tab before the line's last value
  std::vector<int> empty;      // the empty fields before the last value
  std::size_t emptyAtEnd = 0;  // the empty fields after it
};

// Tabs taken as blanks; the tabs and empty fields the line held.
TabFields TabsToBlanks(std::string& line) {
  TabFields t;
  const std::size_t lastValue = line.find_last_not_of(" \t");
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;  // as Words counts
    if (line[i] != '\t') continue;
    const bool beforeLast = lastValue != std::string::npos && i < lastValue;
    t.tabs = t.tabs || beforeLast;
    const std::size_t end = line.find('\t', i + 1);
    const std::string_view field =
        std::string_view(line).substr(i + 1, end == std::string::npos ? end : end - i - 1);
    if (field.find_first_not_of(' ') != std::string_view::npos) continue;
    if (beforeLast)
      t.empty.push_back(column);
    else
      ++t.emptyAtEnd;
  }
  std::replace(line.begin(), line.end(), '\t', ' ');
  return t;
}

// A line whose columns failed, read again as the peer model reads it: tabs
// taken as blanks (the caller has done so) and two values run together at a
// minus sign taken as two, then the words placed by where they end (a line
// without tabs under a heading without tabs, whose values stand a character
// or two right of their names' columns; one word per name lands in order),
// else by their order into the first names. A line with an empty field
// between tabs is read in order with a missing value (a word without text)
// for each such field, and only when that gives exactly one field per name:
// the empty field fixes the names of the values after it, so a line that
// then holds more or fewer fields than the heading names could be meant
// either way, and is not read (problem says why). Its fields are counted
// with the empty fields at its end up to the heading's last name: there an
// empty field is its column's missing value (`1<TAB><TAB>3<TAB>` under four
// names), beyond it no field (a sheet program ending each line with tabs,
// `1<TAB><TAB>3<TAB>4<TAB>` under four names). take(words, placement) reads
// the values and says whether they make a line; the first placement it
// takes is kept.
bool ReadAgain(const std::string& line, const TabFields& tabs, const Mapping& m,
               const std::function<bool(const std::vector<Word>&, const Placement&)>& take,
               std::string& problem) {
  std::vector<Word> words = PartRunTogetherValues(Words(line));
  if (!tabs.empty.empty()) {
    for (const int column : tabs.empty) {
      auto after = std::find_if(words.begin(), words.end(),
                                [&](const Word& w) { return w.first > column; });
      words.insert(after, Word{{}, column, column});
    }
    const std::size_t fields =
        std::min(words.size() + tabs.emptyAtEnd, std::max(words.size(), m.names.size()));
    if (fields != m.names.size()) {
      problem = "an empty field between tabs is its column's missing value, which leaves " +
                std::to_string(fields) + " fields for the heading's " +
                std::to_string(m.names.size()) + " names";
      return false;
    }
  }
  const std::optional<Placement> placed =
      tabs.tabs || m.tabbed ? std::nullopt : ByPlace(words, m.names);
  if (placed && take(words, *placed)) return true;
  const std::optional<Placement> inOrder = ByOrder(words.size(), m.names.size());
  return inOrder && inOrder != placed && take(words, *inOrder);
}

// The values of the mapped names from placed words: a name without a word, or
// whose word is an empty field, is missing. Nothing when a mapped name's word
// is no number.
std::optional<std::vector<db::Value>> PlacedValues(const std::vector<Word>& words,
                                                   const Placement& p, const Mapping& m) {
  std::vector<db::Value> values;
  for (const auto& [field, c] : m.fields) {
    const int w = p[static_cast<std::size_t>(c.index)];
    if (w < 0 || words[static_cast<std::size_t>(w)].text.empty()) {
      values.emplace_back();
      continue;
    }
    auto x = db::ParseNumber(words[static_cast<std::size_t>(w)].text);
    if (!x) return std::nullopt;
    values.emplace_back(*x);
  }
  return values;
}

// A station line whose columns fail (values shifted off their names, a tab):
// read again as a daily line is. Empty when no reading fits.
std::optional<std::vector<db::Value>> StationLineRead(std::string line, const Mapping& m,
                                                      std::string& problem) {
  const TabFields tabs = TabsToBlanks(line);
  std::optional<std::vector<db::Value>> values;
  const bool read = ReadAgain(
      line, tabs, m,
      [&](const std::vector<Word>& words, const Placement& p) {
        values = PlacedValues(words, p, m);
        return values.has_value();
      },
      problem);
  return read ? values : std::nullopt;
}

void Skip(WeatherImportSummary& s, const std::string& line, const std::string& problem) {
  ++s.linesSkipped;
  std::string shown = Trim(line);
  if (Len(shown) > 60) shown = Left(shown, 57) + "...";
  s.warnings.push_back("Line '" + shown + "' skipped: " + problem + ".");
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
// ("7.4r340.0", "  r34.0", "15.1r-99.0"): a letter that follows a blank, a
// digit or a decimal point and stands before a digit, or before a sign and a
// digit or decimal point. The letter of an exponent ("1.5e3", "1.5e-3") is no
// flag. Returns how many flags were removed.
int IgnoreLeadingFlags(std::string& line) {
  int flags = 0;
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const char ch = line[i], before = line[i - 1], after = line[i + 1];
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    const bool afterNumber = digit(before) || before == '.';
    const bool exponent = (ch == 'e' || ch == 'E') && afterNumber;
    const bool signedValue = (after == '-' || after == '+') && i + 2 < line.size() &&
                             (digit(line[i + 2]) || line[i + 2] == '.');
    if (letter && !exponent && (afterNumber || before == ' ') && (digit(after) || signedValue)) {
      line[i] = ' ';
      ++flags;
    }
  }
  return flags;
}

// The daily values of placed words: every word a number or an empty field,
// the date's word a date; names without a word or with an empty field are
// missing.
bool DailyValues(const std::vector<Word>& words, const Placement& p, const Mapping& m, int& year,
                 int& doy, std::vector<db::Value>& values) {
  for (const Word& w : words)
    if (!w.text.empty() && !db::ParseNumber(w.text)) return false;
  const std::size_t dateName = static_cast<std::size_t>(m.date.index);
  if (dateName >= p.size() || p[dateName] < 0) return false;
  const std::string& date = words[static_cast<std::size_t>(p[dateName])].text;
  Columns dateCols(date);
  if (!ReadDate(dateCols, HeaderColumn{"DATE", 1, static_cast<int>(Len(date)), 0}, year, doy))
    return false;
  values = std::move(*PlacedValues(words, p, m));  // every word is a number
  return true;
}

// A daily line whose columns failed: tabs taken as blanks and flag letters
// before values blanked, then read at the heading's columns (a line without
// tabs but at its end, under a heading without tabs) or else again by its
// words (ReadAgain). Returns the flags blanked, or nothing when no reading
// gives a date and numbers.
std::optional<int> DailyLineRead(std::string line, const Mapping& m, int& year, int& doy,
                                 std::vector<db::Value>& values, std::string& problem) {
  const TabFields tabs = TabsToBlanks(line);
  const int flags = IgnoreValueFlags(line) + IgnoreLeadingFlags(line);
  if (!tabs.tabs && !m.tabbed) {
    Columns cols(line);
    std::vector<db::Value> atColumns = NumbersAtColumns(cols, m);
    if (cols.Ok() && ReadDate(cols, m.date, year, doy)) {
      values = std::move(atColumns);
      return flags;
    }
  }
  if (!ReadAgain(
          line, tabs, m,
          [&](const std::vector<Word>& words, const Placement& p) {
            return DailyValues(words, p, m, year, doy, values);
          },
          problem))
    return std::nullopt;
  return flags;
}

std::string DaysMessage(const WeatherImportSummary& s, const char* what) {
  std::string m = kFileImportCompleted;
  m += "\n\n" + std::to_string(s.rowsAdded) + " " + what + " added, " +
       std::to_string(s.rowsUpdated) + " updated.";
  if (s.linesSkipped > 0)
    m += "\n" + std::to_string(s.linesSkipped) +
         (s.linesSkipped == 1 ? " malformed line was skipped." : " malformed lines were skipped.");
  if (s.skipRecordLeftOut)
    m += "\nThe weather file's record of skipped lines refused them; where they lay was not "
         "recorded.";
  if (s.flagsIgnored > 0)
    m += "\n" + std::to_string(s.flagsIgnored) +
         (s.flagsIgnored == 1 ? " value had a flag letter beside it; the flag was ignored."
                              : " values had a flag letter beside them; the flags were ignored.");
  const std::size_t shown = std::min<std::size_t>(s.warnings.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) m += "\n" + s.warnings[i];
  return m;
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

// Where the import left out daily lines it could not read: one row of
// Skipped_Lines per run of such lines, with the days read last before and
// first after them in the file, so that a run can tell a day missing
// between them from one the file never had. The table is a record of hints,
// not of weather: a weather file made before it existed, or whose table
// lacks one of its columns, gets no rows and imports its days as before (a
// run then says the record cannot be read where it would give a hint), and
// a row a constraint of the table refuses (a unique index, a CHECK) is left
// out while the days are imported.
class SkippedLines {
 public:
  SkippedLines(db::Connection& wdb, const std::string& id) : wdb_(wdb), id_(id) {
    if (HoldsItsColumns(wdb))
      insert_.emplace(wdb,
                      "INSERT OR IGNORE INTO [Skipped_Lines] ([StationID], [PrevYear], "
                      "[PrevDOY], [NextYear], [NextDOY]) SELECT ?1, ?2, ?3, ?4, ?5 WHERE NOT "
                      "EXISTS (SELECT 1 FROM [Skipped_Lines] WHERE [StationID] = ?1 AND "
                      "[PrevYear] IS ?2 AND [PrevDOY] IS ?3 AND [NextYear] IS ?4 AND "
                      "[NextDOY] IS ?5)");
  }
  // A daily line left out.
  void Skipped() { pending_ = true; }

  // Whether the weather file has the table with every column a row fills.
  static bool HoldsItsColumns(db::Connection& wdb) {
    if (!db::FindTable(wdb, "Skipped_Lines")) return false;
    const db::TableInfo info = db::DescribeTable(wdb, "Skipped_Lines");
    for (const char* column : {"StationID", "PrevYear", "PrevDOY", "NextYear", "NextDOY"})
      if (info.ColumnIndex(column) < 0) return false;
    return true;
  }
  // A day read: the end of the lines left out since the day read before.
  void Read(int year, int doy) {
    if (pending_) Write(db::Value(year), db::Value(doy));
    prev_ = {year, doy};
  }
  // The end of the file.
  void End() {
    if (pending_) Write(db::Value(), db::Value());
  }
  // True when the table refused a row for a reason of its own (a trigger
  // that aborts the write): the record was left without the rows from
  // there on, and the days were imported all the same.
  bool Refused() const { return refused_; }

 private:
  // One row, in a savepoint of its own: a refusal of the table's own undoes
  // that row alone. A failure of the file, or one that ended the file's
  // whole transaction, is the import's.
  void Write(const db::Value& nextYear, const db::Value& nextDoy) {
    pending_ = false;
    if (!insert_) return;
    db::Transaction row(wdb_);
    try {
      insert_->Bind(1, id_);
      insert_->Bind(2, prev_ ? db::Value(prev_->first) : db::Value());
      insert_->Bind(3, prev_ ? db::Value(prev_->second) : db::Value());
      insert_->Bind(4, nextYear).Bind(5, nextDoy);
      insert_->Execute();
      row.Commit();
    } catch (const std::exception& e) {
      if (db::EndsTheWrites(e) || !wdb_.InTransaction()) throw;
      row.Rollback();
      insert_.reset();
      refused_ = true;
    }
  }
  db::Connection& wdb_;
  std::string id_;
  std::optional<db::Statement> insert_;
  std::optional<std::pair<int, int>> prev_;  // the day read last (year, day of year)
  bool pending_ = false;                     // lines left out since then
  bool refused_ = false;
};

// The frame both readers share: the station id, the first-line test, one
// transaction around the body, and a summary that says what happened. The
// body is called with the first line in hand.
using FileBody = std::function<void(TextReader& file, std::string& line, int& kind,
                                    const std::string& id, WeatherImportSummary& s)>;

// The first of `tables` the weather file lacks; "" when it holds them all.
std::string MissingTable(db::Connection& wdb, std::initializer_list<const char*> tables) {
  for (const char* table : tables)
    if (!db::FindTable(wdb, table)) return table;
  return "";
}

WeatherImportSummary ReadFile(db::Connection& wdb, const std::string& path,
                              const std::string& stationId, const ProgressCallback& progress,
                              const char* opening,
                              const std::function<bool(const std::string&, int)>& accepts,
                              const char* refusal, const char* unit,
                              std::initializer_list<const char*> tables, const FileBody& body) {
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
    // A file without the weather tables takes no file at all: the import
    // stops here, as at a full disk, never with one refusal per file.
    if (const std::string lacks = MissingTable(wdb, tables); !lacks.empty()) {
      s.refused = s.failed = true;
      s.message = "The file '" + path + "' could not be imported: " +
                  db::NotAKelvoFileText("the file '" + wdb.path() + "'", "weather",
                                        "'" + lacks + "'") +
                  ".\nNothing was written.";
      return s;
    }
    db::Transaction tx(wdb);
    body(file, line, kind, id, s);
    if (progress) progress("Updating data tables...");
    // Rows that would land in a file no longer at its name are not
    // committed.
    wdb.CheckAtItsName(false);
    tx.Commit();
    s.committed = true;
    s.message = DaysMessage(s, unit);
  } catch (const std::exception& e) {
    // A failure of the weather file (a full disk, a file no longer at its
    // name), or memory that could not be had, takes no later file either;
    // the weather file is then named: it, not the file read, is what
    // failed. The file read is named once.
    WeatherImportSummary f;
    f.refused = true;
    f.failed = db::EndsTheWrites(e);
    f.message = db::FailureText("The file '" + path + "' could not be imported", e) +
                "\nNothing was written.";
    return f;
  }
  // Its name taken since the last look: the rows are in the file that was
  // opened, not in the file the user names, and the import says so.
  try {
    wdb.CheckAtItsName(true);
  } catch (const std::exception& e) {
    WeatherImportSummary f;
    f.refused = f.failed = true;
    f.message = db::FailureText("The file '" + path + "' could not be imported", e);
    return f;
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
    // Tabs and blanks around the name are no part of it (a sheet saved as text).
    const std::string name = line.substr(line.find(':') + 1);
    const std::size_t first = name.find_first_not_of(" \t");
    s.stationName = first == std::string::npos
                        ? std::string()
                        : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (s.stationName.empty()) s.stationName = "-";

    enum { None, Station, Daily } block = None;
    Mapping mapping;
    std::optional<RowUpserter> days;
    std::vector<std::string> stationFields{"Station_Name"};
    for (const auto& f : kStationFields) stationFields.emplace_back(f.field);
    RowUpserter stations(wdb, "Stations", {"StationID"}, stationFields);
    SkippedLines skipped(wdb, id);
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
          mapping = MapHeader(line, kStationFields);
        } else if (h.find("DATE") != std::string::npos) {
          block = Daily;
          mapping = MapHeader(line, kDailyFields);
          const auto& cols = mapping.names;
          const HeaderColumn* date = FindColumn(cols, {"DATE"});
          mapping.date = date ? *date : (cols.empty() ? HeaderColumn{"DATE", 1, 5} : cols[0]);
          std::vector<std::string> names;
          for (const auto& f : mapping.fields) names.emplace_back(f.first);
          days.emplace(wdb, "Weather", std::vector<std::string>{"StationID", "Year", "DOY"}, names);
        }
        continue;
      }
      if (kind != kLineData || block == None) continue;
      const std::string asRead = line;  // a skipped line is quoted as the file has it
      const int flags = block == Daily ? IgnoreValueFlags(line) : 0;
      Columns cols(line);
      std::vector<db::Value> values = NumbersAtColumns(cols, mapping);
      // Under a heading a tab parts, a line is read by its values, not at the
      // columns; when that fails although the columns held numbers, this says why.
      auto problemOf = [&] {
        return cols.Ok() ? std::string("its values, in order, do not fit the heading's names")
                         : cols.Problem();
      };
      if (block == Station) {
        if (!cols.Ok() || mapping.tabbed) {
          std::string problem = problemOf();
          auto again = StationLineRead(line, mapping, problem);
          if (!again) {
            Skip(s, asRead, problem);
            continue;
          }
          values = std::move(*again);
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
      std::optional<int> more = 0;  // flags blanked by a second reading
      std::string problem;
      if (!cols.Ok() || mapping.tabbed) {
        problem = problemOf();
        more = DailyLineRead(line, mapping, year, doy, values, problem);
      }
      if (!more) {
        Skip(s, asRead, problem);
        skipped.Skipped();
        continue;
      }
      skipped.Read(year, doy);
      s.flagsIgnored += flags + *more;
      bool added = days->Write({db::Value(id), db::Value(year), db::Value(doy)}, values);
      ++(added ? s.rowsAdded : s.rowsUpdated);
      show((added ? "Adding record for " : "Updating record for ") + Str(year) +
           " DOY = " + Str(doy) + " ...");
    }
    skipped.End();
    s.skipRecordLeftOut = skipped.Refused();
  };
  return ReadFile(wdb, wthPath, stationId, progress, "Opening weather file...", accepts,
                  kNotAWthFile, "days", {"Stations", "Storm_Intensity", "Weather"}, body);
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
        Skip(s, cols.Line(), cols.Problem());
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
                  "hours", {"HourlyRain"}, body);
}

namespace {

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The station id the names of the files give, when they all give the same
// one; empty otherwise.
std::string StationIdOfFileNames(const std::vector<std::string>& files) {
  std::string id;
  for (const std::string& f : files) {
    const std::string own = StationIdOfFileName(f);
    if (own.empty() || (!id.empty() && own != id)) return {};
    id = own;
  }
  return id;
}

// The station id typed by the user, offered the one `named`; empty when the
// user gave none.
std::string AskStationId(const std::string& named) {
  for (;;) {
    std::optional<std::string> typed =
        ui::InputBox("Please enter a 4 character ID for the weather station:", "Station ID", named);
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
  // The files' names give the station as the DSSAT files name it: offered,
  // for the user to take or change.
  std::string id = AskStationId(StationIdOfFileNames(files));
  if (id.empty()) return out;
  if (files.size() > 1 &&
      ui::MsgBox("NOTE:  Data from all selected files will be assigned weather station ID: '" + id +
                     "'.  Do you want to continue?",
                 ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes)
    return out;

  std::string report;
  bool anyProblem = false;
  try {
    db::Connection wdb(wdbPath);
    if (!wdb.QueryValue("SELECT 1 FROM [Stations] WHERE [StationID] = ?", {db::Value(id)})
             .IsNull() &&
        !ui::AskDelete("Data for the specified station ID already exists.  Current data will "
                       "be updated or replaced and new data added.  Do you want to continue?",
                       ui::Buttons::YesNo))
      return out;
    ui::BusyPointer busy;
    // Each weather file, then its hourly rain file where there is one.
    std::vector<std::pair<std::string, bool>> toImport;  // the file, and whether it is rain
    for (const auto& f : files) {
      toImport.emplace_back(f, false);
      if (std::string rai = CompanionRaiPath(f); !rai.empty()) toImport.emplace_back(rai, true);
    }
    std::string lines, notReached;
    bool failed = false;  // the weather file took nothing more
    for (const auto& [path, rain] : toImport) {
      if (failed) {
        notReached += (notReached.empty() ? "" : ", ") + FileNameOf(path);
        continue;
      }
      WeatherImportSummary s =
          rain ? ImportRai(wdb, path, id, progress) : ImportWth(wdb, path, id, progress);
      anyProblem = anyProblem || s.refused || s.linesSkipped > 0 || s.flagsIgnored > 0;
      failed = s.failed;
      std::string text = s.message;
      if (s.committed) text = text.substr(text.find("\n\n") + 2);  // without the first line
      lines += "\n" + FileNameOf(path) + ": " + text;
      out.push_back(std::move(s));
    }
    // A failure is told once: the files before it are as their lines say.
    report = std::string(failed ? "Import failed." : kFileImportCompleted) + "\n" + lines;
    if (!notReached.empty()) report += "\nNot imported: " + notReached + ".";
  } catch (const std::exception& e) {
    anyProblem = true;
    report = db::FailureText("The weather file '" + wdbPath + "' could not be opened", e);
  }
  if (progress) progress("");  // the window's own caption behind the message
  ui::MsgBox(report, ui::Buttons::OK, anyProblem ? ui::Icon::Exclamation : ui::Icon::Information);
  return out;
}

}  // namespace kelvo::wth
