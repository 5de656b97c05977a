// Version check against the templates and the upgrade through a work file.
#include "foundation/Upgrade.h"

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/ExperimentTables.h"
#include "foundation/Paths.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileKinds.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Statement.h"
#include "platform/ui/Ui.h"

#include <cstddef>
#include <string_view>

namespace kelvo {

using datafiles::LowerAscii;

namespace {

void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }

// Versions compare as stored: numbers by value, texts character by character.
// Returns <0, 0, >0.
int CompareVersions(const db::Value& a, const db::Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    double x = a.ToNumber().value_or(0), y = b.ToNumber().value_or(0);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string s = a.ToText(), t = b.ToText();
  return s < t ? -1 : (s > t ? 1 : 0);
}

// Reads the version of a file; a file that cannot be read or lacks its
// version table gives the message (before + path + after, and the cause) and false;
// one that another program holds is said to be in use.
bool ReadVersion(const std::string& path, const char* before, const char* after,
                 std::optional<db::Value>& version) {
  try {
    db::Connection conn = OpenDataConnection(path, db::Connection::Mode::ReadOnly);
    version = FileVersion(conn);
    return true;
  } catch (const db::Error& e) {
    Warn(e.InUse() ? db::FileInUseByAnotherProgram(path)
                   : db::FailureText(before + path + after, e));
    return false;
  } catch (const std::exception& e) {
    Warn(db::FailureText(before + path + after, e));
    return false;
  }
}

// Why a file is not a data file of the kind its name gives (a weather file
// renamed .Xdb): the missing table and the kind whose tables it holds;
// empty when it is one, or cannot be read (the version check says so).
std::string KindMismatch(const std::string& path, DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  if (!row) return "";
  try {
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    const std::string missing = MissingMainTable(conn, kind);
    if (missing.empty()) return "";
    auto holds = [&conn](const char* table) { return db::FindTable(conn, table).has_value(); };
    return db::NotAKelvoFileText("File '" + path + "'", row->noun, "'" + missing + "'") +
           db::OtherKindsHeldText(*row, holds) + ".  The file cannot be used as one.";
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

std::string TemplateFileOf(const std::string& path) {
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  return PathNoCase(ProgramFolder(), "Template" + ext);
}

// An experiment file's first table is its main table.
static_assert(std::string_view(kExperimentTableList.front().name) ==
              db::kKelvoFileKinds[static_cast<std::size_t>(DataFileKind::Experiment) - 1]
                  .mainTable);

std::vector<CarriedTable> UpgradeTables(DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  if (!row) return {};
  // The main table of the kind first.
  const CarriedTable main{row->mainTable, false};
  switch (kind) {
    case DataFileKind::Experiment: {
      std::vector<CarriedTable> tables;
      for (const ExperimentTable& table : kExperimentTableList)
        tables.push_back({table.name, false});
      return tables;
    }
    case DataFileKind::Crop:
      return {main,
              {"Complex_Cultivar", false},
              {"Complex_Species_Base", false},
              {"Complex_Species_Phases", false},
              {"Complex_Species_TempFactors", false}};
    case DataFileKind::Soil: return {main, {"Soil_Layers", false}};
    case DataFileKind::Weather:
      return {main,
              {"Storm_Intensity", false},
              {"Weather", false},
              {"HourlyRain", true},
              {"Skipped_Lines", true}};
    case DataFileKind::Results:
      return {main, {"Results_Seasonal", false}, {"Results_Layer", true}};
    default: return {};
  }
}

std::string MissingMainTable(db::Connection& conn, DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  if (!row || db::FindTable(conn, row->mainTable)) return "";
  return row->mainTable;
}

std::string MissingCarriedTable(db::Connection& conn, DataFileKind kind) {
  for (const CarriedTable& table : UpgradeTables(kind))
    if (!table.optional && !db::FindTable(conn, table.name)) return table.name;
  return "";
}

std::optional<db::Value> FileVersion(db::Connection& conn) {
  if (!db::FindTable(conn, "Version_Control"))
    // Every data file of this program has the table: a database without it
    // is someone else's.
    throw db::Error("no such table: Version_Control", conn.path(), "Version_Control",
                    db::Cause::NotADatabase);
  db::Value v = conn.QueryValue(
      "SELECT [Version] FROM [Version_Control] ORDER BY [ReleaseDate] DESC, [dbnum] LIMIT 1");
  if (v.IsNull()) return std::nullopt;
  return v;
}

void CheckFileVersion(CallerWindow* window, const std::string& path, bool& ok) {
  ok = false;
  std::string templatePath = TemplateFileOf(path);
  if (DataFileKindOfExtension(path) == DataFileKind::Unknown || !FileExists(templatePath)) {
    Warn("Unrecognized file type in check file version routine or template file not found for: " +
         path + "'.");
    return;
  }

  std::optional<db::Value> vt, vf;
  if (!ReadVersion(templatePath, "The template '", "' cannot be read", vt) ||
      !ReadVersion(path, "File '", "' cannot be read", vf))
    return;
  if (!vt || !vf) {
    Warn("The release version of file '" + (vt ? path : templatePath) +
         "' is missing from its Version_Control table.  The file cannot be checked.");
    return;
  }

  const std::string mismatch = KindMismatch(path, DataFileKindOfExtension(path));
  if (!mismatch.empty()) {
    Warn(mismatch);
    return;
  }

  int order = CompareVersions(*vt, *vf);
  if (order == 0) {
    ok = true;
    return;
  }
  if (order > 0) {
    ui::Answer answer = ui::MsgBox(
        "File '" + path + "' is an older version than the current KELVO release version.\r\n\r\n"
        "Select 'OK' to to update the file to the current version.",
        ui::Buttons::OKCancel, ui::Icon::Information);
    if (answer == ui::Answer::OK) UpgradeDataFile(window, path, templatePath);
    return;
  }
  ui::MsgBox("Note:  The selected file '" + path +
                 "' is a more current release version than the current installed version of "
                 "KELVO.  You should update KELVO to the most recent version.",
             ui::Buttons::OK, ui::Icon::Information);
  ok = true;
}

namespace {

// Copies the carried tables of the old file into the work file in one
// transaction, dbnum kept.
void FillWorkFile(CaptionKeeper& caption, DataFileKind kind, const std::string& path,
                  const std::string& work) {
  db::Connection src(path, db::Connection::Mode::ReadOnly);
  db::Connection dst(work);
  db::Transaction tx(dst);
  datafiles::RowCopyOptions options;
  options.keepDbnum = true;
  for (const CarriedTable& table : UpgradeTables(kind)) {
    if (table.optional && !db::FindTable(src, table.name)) continue;
    caption.Set(std::string("Updating table '") + table.name + "'...");
    datafiles::CopyRows(src, dst, table.name, "", {}, "", options);
  }
  tx.Commit();
}

// Why the file's carried tables cannot be carried into the template's
// structure: the fields they hold that the template's tables lack, whose
// values would have nowhere to go; "" when there are none. A table missing
// from either file is left to the copy, which names it.
std::string FieldsTheTemplateLacks(DataFileKind kind, const std::string& path,
                                   const std::string& templatePath) {
  db::Connection file(path, db::Connection::Mode::ReadOnly);
  db::Connection current(templatePath, db::Connection::Mode::ReadOnly);
  std::vector<std::string> lacking;
  for (const CarriedTable& table : UpgradeTables(kind)) {
    const std::optional<std::string> own = db::FindTable(file, table.name);
    const std::optional<std::string> theirs = db::FindTable(current, table.name);
    if (!own || !theirs) continue;
    const db::TableInfo target = db::DescribeTable(current, *theirs);
    for (const db::ColumnInfo& column : db::DescribeTable(file, *own).columns)
      if (target.ColumnIndex(column.name) < 0)
        lacking.push_back("'" + column.name + "' of its table '" + *own + "'");
  }
  if (lacking.empty()) return "";
  std::string fields;
  for (std::size_t i = 0; i < lacking.size(); ++i)
    fields += (i == 0 ? "" : i + 1 == lacking.size() ? " and " : ", ") + lacking[i];
  return std::string(lacking.size() == 1 ? "the field " : "the fields ") + fields +
         (lacking.size() == 1 ? " is" : " are") +
         " not in the current structure, so the update cannot carry the file's values.  "
         "Tabrix, the database conversion utility, can convert the file to the current "
         "structure.";
}

}  // namespace

bool UpgradeDataFile(CallerWindow* window, const std::string& path,
                     const std::string& templatePath) {
  ui::BusyPointer busy;
  const std::string failed = "Update failed for file '" + path + "'";
  std::string failure;  // the message, naming the file once
  {
    CaptionKeeper caption(window);
    if (window) window->Show();
    ui::DoEvents();
    try {
      const DataFileKind kind = DataFileKindOfExtension(path);
      failure = FieldsTheTemplateLacks(kind, path, templatePath);
      if (!failure.empty()) failure = failed + ": " + failure;
      if (failure.empty()) {
        // The rebuilt file takes the user's file's place (and permissions)
        // only once it is whole; a failure removes it.
        db::FileReplacement replacement(path);
        caption.Set("Creating temporary file '" + replacement.WorkPath() + "'...");
        replacement.CopyFrom(templatePath);
        FillWorkFile(caption, kind, path, replacement.WorkPath());
        caption.Set("Copying temporary file...");
        replacement.Commit();
      }
    } catch (const db::Error& e) {
      // Told without its file: the failure may lie in the work file.
      failure = failed + ": " + db::UserMessage(e);
    } catch (const std::exception& e) {
      failure = db::FailureText(failed, e);
    }
  }
  ui::SetBusyPointer(false);
  if (!failure.empty()) {
    Warn(failure + "  The file was not changed.");
    return false;
  }
  ui::MsgBox("Update completed for file '" + path + "'.", ui::Buttons::OK, ui::Icon::Information);
  return true;
}

}  // namespace kelvo
