// Reading DSSAT soil profile files: the sections of the file (header, site,
// surface and layer lines found by their "@" heading lines), their DSSAT
// columns, and the writing of each soil in its own transaction.
#include "import/sol/ImportSoil.h"

#include <algorithm>
#include <optional>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/TextFile.h"
#include "import/xfile/DssatColumns.h"
#include "import/xfile/ImportPicker.h"
#include "import/sol/SoilPTest.h"
#include "platform/db/Catalog.h"
#include "platform/db/FileKinds.h"
#include "platform/db/Recordset.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo::sol {

namespace {

using xfile::Columns;
using FieldValues = std::vector<std::pair<const char*, db::Value>>;

constexpr int kRest = 1000;  // "to the end of the line"

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
bool IsComment(const std::string& line) { return !line.empty() && line[0] == '!'; }
char FirstMark(const std::string& line) {
  auto at = line.find_first_not_of(' ');
  return at == std::string::npos ? '\0' : line[at];
}

// Tabs stand for blanks up to the next of the columns 9, 17, 25, ... (the
// stops of an editor), so a value typed after a tab keeps its column.
std::string ExpandTabs(const std::string& line) {
  if (line.find('\t') == std::string::npos) return line;
  std::string out;
  std::size_t column = 0;  // characters so far
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      do out += ' ';
      while (++column % 8 != 0);
      continue;
    }
    out += line[i];
    // Count characters, not the continuation bytes of UTF-8.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return out;
}

// One soil section as it stands in the file.
struct Section {
  std::string header, site, surface;
  std::vector<std::string> layers;
  bool complete = false;  // site, surface and layer heading were all found
  // Further tables of layer properties: the "@" heading and its lines.
  std::vector<std::pair<std::string, std::vector<std::string>>> moreTables;
};

// Reads the section whose header line is lines[i]; returns the index of the
// line after it (the next section's header, or past a blank line).
std::size_t ReadSection(const std::vector<std::string>& lines, std::size_t i, Section& s) {
  s.header = lines[i++];
  const std::size_t n = lines.size();
  // The heading lines and the two data lines before the layers, in order:
  // "@" site heading, site line, "@" surface heading, surface line, "@" layer heading.
  const bool wantHeading[] = {true, false, true, false, true};
  std::string* data[] = {nullptr, &s.site, nullptr, &s.surface, nullptr};
  for (int step = 0; step < 5; ++step) {
    while (i < n && (IsComment(lines[i]) || IsBlank(lines[i]))) ++i;
    if (i >= n || FirstMark(lines[i]) == '*') return i;               // cut short
    if ((FirstMark(lines[i]) == '@') != wantHeading[step]) return i;  // out of order
    if (data[step]) *data[step] = lines[i];
    ++i;
  }
  s.complete = true;
  // Layer lines up to a blank line, the next section or another "@" table.
  for (; i < n; ++i) {
    const std::string& line = lines[i];
    if (IsComment(line)) continue;
    if (IsBlank(line) || FirstMark(line) == '*') return i;
    if (FirstMark(line) == '@') break;
    s.layers.push_back(line);
  }
  // Further tables of layer properties ("@  SLB  SLPX ... CACO3 ..."), each
  // up to the next "@" heading, a blank line or the next section.
  while (i < n && FirstMark(lines[i]) == '@') {
    auto& table = s.moreTables.emplace_back(lines[i++], std::vector<std::string>{});
    for (; i < n && !IsBlank(lines[i]) && FirstMark(lines[i]) != '*' && FirstMark(lines[i]) != '@';
         ++i)
      if (!IsComment(lines[i])) table.second.push_back(lines[i]);
  }
  return i;
}

const char* const kLayerFields[] = {"Zlyr", "MH", "LL",    "DUL",  "SAT",  "SHF",
                                    "SWCN", "BD", "OC",    "Clay", "Silt", "Stones",
                                    "TotN", "pH", "pHKcl", "CEC"};

// Extractable P (the soil P test, mg/kg) of a layer while the soil is read;
// it becomes the layer's P pools (SoilTestToPPools) and is not stored itself.
constexpr const char* kSoilPTest = "SLPX";

// The fields a further layer table can fill, by the names of its heading.
// Columns without a field here (organic P, the P sorption terms, calcium) are
// not read.
const std::pair<const char*, const char*> kMoreLayerFields[] = {
    {"SLPT", "TotP"},  {"CACO3", "CaCO"},  {"SLAL", "ExtAl"}, {"SLFE", "ExtFe"},
    {"SLMN", "ExtMn"}, {"SLBS", "TotBas"}, {"SLKE", "ExK"},   {"SLMG", "ExMg"},
    {"SLNA", "ExNa"},  {"SLSU", "ExTs"},   {"SLEC", "Slec"},  {"SLPX", kSoilPTest}};

std::optional<double> Given(const FieldValues& f, std::string_view field) {
  for (const auto& [name, value] : f)
    if (field == name && !value.IsNull()) {
      auto v = value.ToNumber();
      if (v && *v != -99) return v;
    }
  return std::nullopt;
}

// Replaces a layer's soil P test by its P pools (mg/kg); a layer without a
// test keeps its pools missing. Labile P follows the expert soil builder's
// conversion of the test usual for the layer's kind of soil: Olsen for a
// calcareous layer (calcium carbonate present, or a water pH of 7.5 or more
// when the carbonate is not given), Bray for any other (acid, weathered
// soils). The file's method code (SMPX) names a laboratory's procedure, not
// the extraction, so it cannot choose the test. The builder derives the active
// and slow inorganic pools from the P surplus of earlier seasons; a soil file
// has no such history, so they start at 0 as the builder's do without surplus.
void SoilTestToPPools(FieldValues& f) {
  std::optional<double> test = Given(f, kSoilPTest);
  std::erase_if(f, [](const auto& field) { return std::string_view(field.first) == kSoilPTest; });
  if (!test || *test < 0) return;
  std::optional<double> caco = Given(f, "CaCO"), pH = Given(f, "pH");
  bool calcareous = caco ? *caco > 0 : (pH && *pH >= 7.5);
  f.emplace_back("P_Labile",
                 db::Value(LabilePFromSoilTest(
                     calcareous ? SoilPTest::OlsenCalcareous : SoilPTest::BrayWeathered,
                     *test)));
  f.emplace_back("P_ActIno", db::Value(0.0));
  f.emplace_back("P_SloIno", db::Value(0.0));
}

FieldValues LayerValues(Columns& c) {
  FieldValues f;
  for (int k = 0; k < 16; ++k) {
    int col = 1 + 6 * k;
    f.emplace_back(kLayerFields[k], k == 1 ? c.Trimmed(col, 6) : c.Number(col, 6));
  }
  return f;
}

// The latitude and longitude of a site line: the numbers of columns 25-42.
// Files do not always keep them in their own columns ("30.92" may run into
// the longitude's), so they are told apart by the blank between. A line that
// gives one of them alone gives the latitude when the piece begins before
// column 34, where the longitude's columns begin, else the longitude; the
// other is missing (Null). When columns 25-42 hold more than two pieces (a
// country name too long for its columns runs into them: "Burkina Faso"),
// the latitude is read from columns 27-33 and the longitude from 34-42.
// Columns are counted in characters.
struct Coordinates {
  std::optional<std::string> lat, lon;  // the pieces as written; nullopt when absent
  std::string tooMany;  // the text of columns 25-42 when it holds more than two pieces
};

Coordinates CoordinatePieces(const Columns& site) {
  constexpr int kFirst = 25, kLongFrom = 34;
  const std::string area = site.Piece(kFirst, 18);
  struct Token {
    std::string text;
    int column;  // first column of the piece
  };
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < area.size();) {
    auto first = area.find_first_not_of(' ', at);
    if (first == std::string::npos) break;
    auto last = area.find(' ', first);
    tokens.push_back({area.substr(first, last == std::string::npos ? std::string::npos : last - first),
                      kFirst + static_cast<int>(Len(std::string_view(area).substr(0, first)))});
    at = last == std::string::npos ? area.size() : last;
  }
  Coordinates c;
  if (tokens.size() > 2) {
    c.tooMany = Trim(area);
    auto column = [&](int from, int n) -> std::optional<std::string> {
      std::string piece = Trim(site.Piece(from, n));
      if (piece.empty()) return std::nullopt;
      return piece;
    };
    c.lat = column(27, 7);
    c.lon = column(34, 9);
  } else if (tokens.size() == 2) {
    c.lat = tokens[0].text;
    c.lon = tokens[1].text;
  } else if (tokens.size() == 1) {
    (tokens[0].column < kLongFrom ? c.lat : c.lon) = tokens[0].text;
  }
  return c;
}

// The site line's fields. SSite is always written; the others only when the
// line reaches them (a line longer than 14, 31, 39 or 43 characters), so a
// short site line leaves the soil's country, latitude, longitude and
// taxonomy as they were. A field the line reaches but leaves blank is
// stored as missing, and so is a latitude or longitude that is not a number:
// the soil is imported and the warnings name what was stored as missing, and
// say when the coordinates were read from their own columns because columns
// 25-42 hold more than two pieces.
FieldValues SiteValues(Columns& site, std::vector<std::string>& unread) {
  const std::size_t length = Len(site.Line());
  FieldValues f = {{"SSite", site.Trimmed(1, 13)}};
  if (length > 14) f.emplace_back("SCount", site.Trimmed(14, 11));
  const Coordinates c = CoordinatePieces(site);
  const bool latRead = length > 31, lonRead = length > 39;
  if (!c.tooMany.empty() && (latRead || lonRead)) {
    unread.push_back("columns 25-42 of the site line ('" + c.tooMany +
                     "') hold more than a latitude and a longitude, so " +
                     (latRead && lonRead ? "the latitude was read from columns 27-33 and the "
                                           "longitude from columns 34-42"
                      : latRead          ? "the latitude was read from columns 27-33"
                                         : "the longitude was read from columns 34-42"));
  }
  auto number = [&](const char* name, const std::optional<std::string>& piece) -> db::Value {
    if (!piece) return {};
    auto v = db::ParseNumber(*piece);
    if (v) return db::Value(*v);
    unread.push_back(std::string("the ") + name + " '" + *piece +
                     "' of the site line is not a number and was stored as missing");
    return {};
  };
  if (latRead) f.emplace_back("SLat", number("latitude", c.lat));
  if (lonRead) f.emplace_back("SLong", number("longitude", c.lon));
  if (length > 43) f.emplace_back("Tacon", site.Trimmed(43, kRest));
  return f;
}

// The profile depth in columns c to c+n-1 of the header line: the number, or
// the text when it is not one (left to the field to refuse), Null when blank.
db::Value DepthValue(const Columns& h, int c, int n) {
  Columns piece(h.Line());
  db::Value v = piece.Number(c, n);
  return piece.Ok() ? v : db::Value(Trim(piece.Piece(c, n)));
}

// The header line's fields. The profile depth is the number that follows the
// texture: DSSAT files put it in columns 32-36 but often let it run to column
// 37 (" 120" in 34-37), so it is read as the whole number that begins in
// columns 31-37, and the description as the text after it, wherever that
// begins ("   0 VERY FINE" ends its depth in column 35 and puts the "V" in
// column 37, where column 38 would cut it off). A field is
// written only when the line reaches it (a line longer than 14, 26, 34 or 38
// characters), so a short header leaves the soil's other fields as they were.
// A depth that is not a number ("N/A", "210cm") goes to the field as its
// text, which the field refuses: the soil is imported with a warning and its
// depth left as it was, as any value a header field cannot take.
// Columns and lengths are counted in characters, so an accented letter in the
// source or texture moves nothing after it.
FieldValues HeaderValues(Columns& h) {
  const std::size_t length = Len(h.Line());
  FieldValues f;
  if (length > 14) f.emplace_back("SlSour", h.Trimmed(13, 12));
  if (length > 26) f.emplace_back("SlTx", h.Trimmed(26, 5));
  int descFrom = 38;
  if (length > 34) {
    constexpr int kFrom = 31;
    const std::string tail = Mid(h.Line(), kFrom);
    // Only blanks stand before the first other character, so its byte offset
    // in the tail is its offset in characters too.
    const std::size_t first = tail.find_first_not_of(' ');
    if (first != std::string::npos && first <= 6 &&
        std::string_view("0123456789+-.").find(tail[first]) != std::string_view::npos) {
      std::size_t end = tail.find(' ', first);
      if (end == std::string::npos) end = tail.size();
      const int from = kFrom + static_cast<int>(first);
      const int width = static_cast<int>(Len(std::string_view(tail).substr(first, end - first)));
      f.emplace_back("SlDp", DepthValue(h, from, width));
      descFrom = from + width + 1;  // the blank after the depth, trimmed off
    } else {
      f.emplace_back("SlDp", DepthValue(h, 32, 5));
    }
  }
  if (length > 38) f.emplace_back("SlDesc", h.Trimmed(descFrom, kRest));
  return f;
}

FieldValues BaseValues(Columns& h, Columns& site, Columns& surface,
                       std::vector<std::string>& unread) {
  FieldValues f = HeaderValues(h);
  FieldValues s = SiteValues(site, unread);
  FieldValues rest = {
          {"SCom", surface.Trimmed(1, 6)},  {"SAlb", surface.Number(7, 6)},
          {"U", surface.Number(13, 6)},     {"SWCON", surface.Number(19, 6)},
          {"CN2", surface.Number(25, 6)},   {"Slnf", surface.Number(31, 6)},
          {"Slpf", surface.Number(37, 6)},  {"Smhb", surface.Trimmed(44, 5)},
          {"Smpx", surface.Trimmed(50, 5)}, {"Smke", surface.Trimmed(56, 5)},
          {"PondMax", db::Value(0.0)}};
  f.insert(f.end(), s.begin(), s.end());
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

// After a failure `e` of the soil file `sdb` that is its leaving its name,
// notes where the file the soils went to stands now.
void NoteWhereIfLeft(const db::Connection& sdb, const std::exception& e, SoilImportSummary& s) {
  const auto* error = dynamic_cast<const db::Error*>(&e);
  if (!error || !error->LeftItsName()) return;
  s.leftItsName = true;
  s.writtenFileNowAt = sdb.FileNowAt();
}

class SoilWriter {
 public:
  SoilWriter(db::Connection& sdb, SoilImportSummary& s) : sdb_(sdb), s_(s) {}

  void Write(const Section& sec) {
    // The id is trimmed, where the raw columns would keep a short id's
    // trailing blanks: experiments name their soil without them (the
    // experiment import trims its soil id, the editor keeps no trailing
    // blanks), so a soil stored with them would be found by no finder and
    // no run.
    const std::string id = Trim(Mid(sec.header, 2, 10));
    try {
      // A file without the soil tables can take no soil: the import stops
      // at its first, as at a full disk, never with one refusal per soil.
      if (const std::string lacks = MissingTable(); !lacks.empty()) {
        s_.failed = true;
        s_.failedSoil = id.empty() ? Trim(sec.header) : id;
        s_.message = "The import into '" + sdb_.path() + "' failed at soil '" + s_.failedSoil +
                     "': " + db::NotAKelvoFileText("the file", "soil", "'" + lacks + "'") + ".";
        return;
      }
      WriteSoil(sec, id);
    } catch (const std::exception& e) {
      // A failure of the soil file itself (a full disk, a file that is no
      // longer at its name), or memory that could not be had, takes nothing
      // more: the import stops with this one failure, so the soils written
      // are the first ones of the soil file, in order, and none is written
      // after a failure wherever it still fits.
      if (db::EndsTheWrites(e)) {
        s_.failed = true;
        NoteWhereIfLeft(sdb_, e, s_);
        s_.failedSoil = id;
        s_.message = db::FailureText(
            "The import into '" + sdb_.path() + "' failed at soil '" + id + "'", e);
        return;
      }
      ++s_.soilsSkipped;
      s_.warnings.push_back(db::FailureText("Soil '" + id + "' was not imported", e));
    }
  }

 private:
  // Reads the soil's values and writes them in one transaction; a soil
  // whose section cannot be read is counted and told as skipped. Throws
  // when a write fails.
  void WriteSoil(const Section& sec, const std::string& id) {
    auto skipSoil = [&](const std::string& why) {
      ++s_.soilsSkipped;
      s_.warnings.push_back("Soil '" + (id.empty() ? Trim(sec.header) : id) +
                            "' was not imported: " + why + ".");
    };
    if (id.empty()) return skipSoil("the soil id in columns 2-11 is blank");
    if (!sec.complete) return skipSoil("its section is cut short or out of order");
    Columns h(sec.header), site(sec.site), surface(sec.surface);
    std::vector<std::string> unread;  // coordinates stored as missing
    FieldValues base = BaseValues(h, site, surface, unread);
    for (const Columns* c : {&h, &site, &surface})
      if (!c->Ok()) return skipSoil(c->Problem());

    std::vector<FieldValues> layers;
    for (const auto& line : sec.layers) {
      Columns c(line);
      FieldValues f = LayerValues(c);
      if (!c.Ok()) {
        SkipLine(id, line, c.Problem());
        continue;
      }
      // A layer with no thickness (bottom at 0 cm or above, often a surface
      // description) cannot be simulated: the run refuses a profile whose
      // bottoms do not rise from the surface, so the line is left out.
      const db::Value& bottom = f.front().second;
      if (!bottom.IsNull() && bottom.ToNumber() && *bottom.ToNumber() <= 0) {
        SkipLine(id, line, "its bottom depth " + bottom.ToText() + " is not below the surface");
        continue;
      }
      layers.push_back(std::move(f));
    }
    for (const auto& [heading, lines] : sec.moreTables) AddMoreValues(id, heading, lines, layers);
    for (auto& f : layers) SoilTestToPPools(f);
    db::Transaction tx(sdb_);
    db::Recordset rs(sdb_, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ? ORDER BY [dbnum]",
                     {db::Value(id)});
    bool existed = !rs.Eof();
    if (!existed) {
      rs.AddNew();
      rs.SetValue("SoilID", db::Value(id));
    }
    for (const auto& [field, value] : base) Set(rs, id, field, value);
    rs.Update();
    sdb_.Execute("DELETE FROM [Soil_Layers] WHERE [SoilID] = ?", {db::Value(id)});
    db::Recordset lay(sdb_, "SELECT * FROM [Soil_Layers] WHERE 0");
    for (const auto& f : layers) {
      lay.AddNew();
      lay.SetValue("SoilID", db::Value(id));
      for (const auto& [field, value] : f) Set(lay, id, field, value);
      lay.Update();
    }
    // A soil that would land in a file no longer at its name is not
    // committed.
    sdb_.CheckAtItsName(false);
    tx.Commit();
    if (existed) s_.replacedIds.push_back(id);
    for (const auto& why : unread) s_.warnings.push_back("Soil '" + id + "': " + why + ".");
    ++s_.soilsImported;
    s_.layers += static_cast<int>(layers.size());
  }

  // The first soil table the file lacks, looked for once; "" when it holds
  // both.
  const std::string& MissingTable() {
    if (!missing_) {
      missing_.emplace();
      for (const char* table : {"Soil_Base", "Soil_Layers"})
        if (!db::FindTable(sdb_, table)) {
          *missing_ = table;
          break;
        }
    }
    return *missing_;
  }

  void SkipLine(const std::string& id, const std::string& line, const std::string& why) {
    ++s_.linesSkipped;
    s_.warnings.push_back("Soil '" + id + "': layer line '" + Left(Trim(line), 40) +
                          "' skipped: " + why + ".");
  }

  // Adds the values of a further layer table to the layers read before, each
  // line to the layer with its bottom depth (SLB). A table without SLB or
  // without a known column is passed over.
  void AddMoreValues(const std::string& id, const std::string& heading,
                     const std::vector<std::string>& lines, std::vector<FieldValues>& layers) {
    const auto cols = xfile::HeaderColumns(heading);
    const xfile::HeaderColumn* depth = xfile::FindColumn(cols, {"SLB"});
    std::vector<std::pair<const char*, xfile::HeaderColumn>> wanted;
    for (const auto& [name, field] : kMoreLayerFields)
      if (const xfile::HeaderColumn* c = xfile::FindColumn(cols, {name}))
        wanted.emplace_back(field, *c);
    if (!depth || wanted.empty()) return;
    for (const auto& line : lines) {
      Columns c(line);
      db::Value bottom = c.Number(depth->start, depth->width);
      FieldValues values;
      for (const auto& [field, col] : wanted)
        values.emplace_back(field, c.Number(col.start, col.width));
      if (!c.Ok()) {
        SkipLine(id, line, c.Problem());
        continue;
      }
      // The surface line (bottom 0) of a table belongs to no layer, as in the first table.
      if (!bottom.IsNull() && bottom.AsReal() <= 0) continue;
      auto layer = std::find_if(layers.begin(), layers.end(), [&](const FieldValues& f) {
        const db::Value& z = f.front().second;
        return !z.IsNull() && !bottom.IsNull() && z.AsReal() == bottom.AsReal();
      });
      if (layer == layers.end()) {
        SkipLine(id, line, "no layer has the bottom depth " + bottom.ToText());
        continue;
      }
      for (auto& v : values) layer->push_back(std::move(v));
    }
  }

  // Sets a field; a value the field refuses is left out with a warning.
  void Set(db::Recordset& rs, const std::string& id, const char* field, const db::Value& v) {
    try {
      rs.SetValue(field, v);
    } catch (const db::Error& e) {
      const std::string why = e.cause() != db::Cause::Other ? db::CauseText(e, false)
                              : e.field().empty()             ? e.message()
                                                              : e.reason();
      s_.warnings.push_back("Soil '" + id + "': " + field + " '" + v.ToText() +
                            "' was not stored (" + why + ").");
    }
  }

  db::Connection& sdb_;
  SoilImportSummary& s_;
  std::optional<std::string> missing_;
};

// What the import wrote and what it left out, and its first warnings.
std::string Tally(const SoilImportSummary& s) {
  std::string m = std::to_string(s.soilsImported) + (s.soilsImported == 1 ? " soil" : " soils") +
                  " with " + std::to_string(s.layers) + " layers imported" +
                  (s.failed ? " before the failure" : "");
  // Soils written to a file that has since left its name are where it went.
  if (s.failed && s.leftItsName && s.soilsImported > 0)
    m += s.writtenFileNowAt
             ? ", into the file that was opened, which is now at '" + *s.writtenFileNowAt + "'"
             : ", into the file that was opened, which is no longer at that name";
  m += ".";
  if (s.failed && !s.failedSoil.empty())
    m += "\nSoil '" + s.failedSoil + "'" +
         (s.soilsNotReached == 0 ? std::string(" was")
                                 : " and the " + std::to_string(s.soilsNotReached) +
                                       (s.soilsNotReached == 1 ? " soil" : " soils") +
                                       " after it were") +
         " not imported.";
  if (!s.replacedIds.empty()) {
    m += "\nSoils replaced:";
    for (const auto& id : s.replacedIds) m += " " + id;
  }
  if (s.soilsSkipped > 0) m += "\n" + std::to_string(s.soilsSkipped) + " soils were not imported.";
  if (s.linesSkipped > 0)
    m += "\n" + std::to_string(s.linesSkipped) + " malformed layer lines were skipped.";
  const std::size_t shown = std::min<std::size_t>(s.warnings.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) m += "\n" + s.warnings[i];
  return m;
}

std::string CompletedMessage(const SoilImportSummary& s) {
  return "File import completed.\n\n" + Tally(s);
}

}  // namespace

SoilImportSummary ImportSol(db::Connection& sdb, const std::string& solPath,
                            const ProgressCallback& progress) {
  SoilImportSummary s;
  auto refuse = [] {
    SoilImportSummary r;
    r.refused = true;
    r.message = kNotASolFile;
    return r;
  };
  std::string lower = solPath;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (lower.find(".sol") == std::string::npos) return refuse();
  std::vector<std::string> lines;
  try {
    if (progress) progress("Opening file...");
    lines = ReadTextLines(solPath);
  } catch (const std::exception& e) {
    s.refused = true;
    // Memory that could not be had takes no later file either.
    s.failed = db::EndsTheWrites(e);
    // The reader's own words name the file already ("'x.sol' is not a regular
    // file and is not read."): the message names it once.
    const std::string why = e.what();
    s.message = why.find("'" + solPath + "'") != std::string::npos
                    ? why
                    : db::FailureText("The file '" + solPath + "' could not be read", e);
    return s;
  }
  for (auto& line : lines) {
    line.erase(std::remove_if(line.begin(), line.end(),
                              [](char ch) { return ch == '\x1a' || ch == '\r'; }),
               line.end());
    line = ExpandTabs(line);
  }
  std::size_t i = 0;
  while (i < lines.size() && (IsBlank(lines[i]) || IsComment(lines[i]))) ++i;
  if (i >= lines.size() || UpperCase(lines[i]).find("*SOILS") == std::string::npos) return refuse();

  SoilWriter writer(sdb, s);
  for (++i; i < lines.size();) {
    if (lines[i].empty() || lines[i][0] != '*') {
      ++i;
      continue;
    }
    Section sec;
    i = ReadSection(lines, i, sec);
    if (s.failed) {
      // Counted, not written: the file takes nothing more.
      ++s.soilsNotReached;
      continue;
    }
    if (progress) progress("Processing soil id: " + Trim(Mid(sec.header, 2, 10)) + "...");
    writer.Write(sec);
  }
  // Its name taken after the last soil was committed: the soils are in the
  // file that was opened, not in the file the user names, and the import
  // says so.
  if (!s.failed && s.soilsImported > 0) {
    try {
      sdb.CheckAtItsName(true);
    } catch (const std::exception& e) {
      s.failed = true;
      NoteWhereIfLeft(sdb, e, s);
      s.message = db::FailureText("The import into '" + sdb.path() + "' failed", e);
    }
  }
  s.message = s.failed ? s.message + "\n\n" + Tally(s) : CompletedMessage(s);
  return s;
}

SoilImportSummary Import_Sol(const std::string& fromFile, const std::string& toFile,
                             const ProgressCallback& progress) {
  SoilImportSummary s;
  s.refused = true;
  if (ui::MsgBox(
          "File '" + fromFile + "' will be imported to '" + toFile + "'.  Do you want to continue?",
          ui::Buttons::YesNoCancel, ui::Icon::Question) != ui::Answer::Yes)
    return s;
  {
    ui::BusyPointer busy;
    SuppressDataEvents = true;
    try {
      db::Connection sdb(toFile);
      s = ImportSol(sdb, fromFile, progress);
    } catch (const std::exception& e) {
      s = SoilImportSummary{};
      s.refused = true;
      // A soil file no longer there is said so, as the window says it.
      s.message = FileExists(toFile)
                      ? db::FailureText("The soil file '" + toFile + "' could not be opened", e)
                      : "Soil file not found: " + toFile;
    }
    SuppressDataEvents = false;
  }
  bool problem = s.refused || s.failed || s.soilsSkipped > 0 || s.linesSkipped > 0;
  if (progress) progress("");  // the window's own caption behind the message
  ui::MsgBox(s.message, ui::Buttons::OK, problem ? ui::Icon::Exclamation : ui::Icon::Information);
  return s;
}

SoilImportSummary ChooseSolFile(const std::string& toFile, std::string& lastImpSoilDir,
                                std::string& lastImpSoilDrv, const ProgressCallback& progress) {
  ui::FileDialogOptions options;
  options.fileName = "*.Sol";
  options.filter = "DSSAT soil files (*.Sol)|*.Sol|All files (*.*)|*.*";
  options.title = "Select soil file to import...";
  std::optional<std::string> chosen =
      xfile::ChooseImportFile(options, lastImpSoilDir, lastImpSoilDrv);
  if (!chosen) {
    SoilImportSummary none;
    none.refused = true;
    return none;
  }
  return Import_Sol(*chosen, toFile, progress);
}

}  // namespace kelvo::sol
