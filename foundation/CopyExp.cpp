// Copying one experiment with its dependent rows within or between
// experiment files, in one transaction at the destination.
#include "foundation/CopyExp.h"

#include "foundation/DataFilesInt.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileCopy.h"
#include "platform/db/FileReplace.h"
#include "platform/ui/Ui.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvo {

namespace {

// The experiment to copy is no longer in its file (deleted since it was
// listed).
class ExperimentGone : public std::runtime_error {
 public:
  ExperimentGone(double id, const std::string& file)
      : std::runtime_error("Experiment " + db::FormatNumber(id) + " was not found in '" + file +
                           "'.") {}
};

// The title of a copy within one file: "Copy of " and the title, cut to the
// size of the Title column (in characters).
std::string CopyTitle(db::Connection& dst, const std::string& title) {
  std::string copy = "Copy of " + title;
  db::TableInfo info = db::DescribeTable(dst, "Experiments");
  const db::ColumnInfo* col = info.Column("Title");
  if (col && col->type.size > 0 && Len(copy) > static_cast<std::size_t>(col->type.size))
    copy = Left(copy, static_cast<std::size_t>(col->type.size));
  return copy;
}

// Folder of a file; "." for a bare name.
std::string FolderOfFile(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// What a copy of an experiment of sourceFile names for the soil or weather
// file `stored` in a file of another folder: a name without a folder (a
// package names its own files so) is found in the source's folder, so the
// copy names it with that folder and still runs on the file the source runs
// on; anything else (a path with a folder, an empty name) stays as it is.
std::optional<std::string> NamedFileInAnotherFolder(const std::string& stored,
                                                    const std::string& sourceFile) {
  const std::string named = Trim(stored);
  const std::string path = NamedFilePath(named, sourceFile);
  if (path == named) return std::nullopt;
  return std::filesystem::absolute(path).lexically_normal().string();
}

// A copy into a file of another folder names the experiment's soil and
// weather files that it names without a folder by their path.
void KeepNamedFiles(db::Connection& src, double oldId, const std::string& destinationFile,
                    datafiles::RowCopyOptions& head) {
  if (datafiles::SameFile(FolderOfFile(src.path()), FolderOfFile(destinationFile))) return;
  const db::TableInfo experiments = db::DescribeTable(src, "Experiments");
  for (const char* field : {"soilfp", "weatherfp"}) {
    if (!experiments.Column(field)) continue;
    const db::Value v = src.QueryValue(
        "SELECT " + db::QuoteName(field) + " FROM [Experiments] WHERE [ExpID] = ?",
        {db::Value(oldId)});
    if (v.IsNull()) continue;
    if (auto path = NamedFileInAnotherFolder(v.ToText(), src.path()))
      head.set.emplace_back(field, db::Value(*path));
  }
}

// True when the file starts as an SQLite database does.
bool IsDatabaseFile(const std::string& path) {
  static const char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  return db::ReadFileStart(path, sizeof kHeader) == std::string(kHeader, sizeof kHeader);
}

// A copy of the experiment file source into another folder (the work file
// of its replacement) names the soil and weather files that its experiments
// name without a folder by their path beside the source.
void NameFilesInAnotherFolder(const std::string& work, const std::string& source) {
  db::Connection copy(work);
  const auto table = db::FindTable(copy, "Experiments");
  if (!table) return;
  const db::TableInfo experiments = db::DescribeTable(copy, *table);
  db::Transaction tx(copy);
  for (const char* field : {"soilfp", "weatherfp"}) {
    if (!experiments.Column(field)) continue;
    const std::string column = db::QuoteName(field);
    std::vector<std::string> stored;
    for (db::Recordset rs(copy, "SELECT DISTINCT " + column + " FROM " + db::QuoteName(*table) +
                                    " WHERE " + column + " IS NOT NULL");
         !rs.Eof(); rs.MoveNext())
      stored.push_back(rs.GetValue(0).ToText());
    for (const std::string& value : stored)
      if (auto path = NamedFileInAnotherFolder(value, source))
        copy.Execute("UPDATE " + db::QuoteName(*table) + " SET " + column + " = ? WHERE " +
                         column + " = ?",
                     {db::Value(*path), db::Value(value)});
  }
  tx.Commit();
}

void WriteCopy(CaptionKeeper& caption, db::Connection& src, db::Connection& dst, double oldId,
               double newId, const std::string& destinationFile, bool sameFile) {
  db::Value title = src.QueryValue("SELECT [Title] FROM [Experiments] WHERE [ExpID] = ?",
                                   {db::Value(oldId)});
  db::Value present = src.QueryValue("SELECT COUNT(*) FROM [Experiments] WHERE [ExpID] = ?",
                                     {db::Value(oldId)});
  if (present.ToNumber().value_or(0) == 0) throw ExperimentGone(oldId, src.path());
  std::string sourceTitle = title.IsNull() ? "" : title.ToText();
  caption.Set("Copying experiment '" + sourceTitle + "' to " + destinationFile);

  db::Transaction tx(dst);
  datafiles::RowCopyOptions head;
  head.skipNulls = true;
  // Into another file the title goes unchanged (a Null title stays Null).
  head.set = {{"ExpID", db::Value(newId)},
              {"Title", sameFile ? db::Value(CopyTitle(dst, sourceTitle)) : title}};
  if (!sameFile) KeepNamedFiles(src, oldId, destinationFile, head);
  datafiles::CopyRows(src, dst, "Experiments", "[ExpID] = ?", {db::Value(oldId)}, "", head);

  datafiles::RowCopyOptions rows;
  rows.set = {{"ExpID", db::Value(newId)}};
  for (const char* table : ExperimentTables) {
    caption.Set(std::string("Copying table '") + table + "'...");
    datafiles::CopyRows(src, dst, table, "[ExpID] = ?", {db::Value(oldId)}, "", rows);
  }
  tx.Commit();
}

// Experiment oldId of the source into the destination as newId, in one
// transaction; throws on a failure, nothing written. The window's caption
// shows the progress and is put back.
void CopyExperimentRows(CallerWindow* window, double oldId, double newId,
                        const std::string& sourceFile, const std::string& destinationFile,
                        bool sameFile) {
  CaptionKeeper caption(window);
  db::Connection dst(destinationFile);
  std::optional<db::Connection> other;
  if (!sameFile) other.emplace(sourceFile, db::Connection::Mode::ReadOnly);
  db::Connection& src = sameFile ? dst : *other;
  WriteCopy(caption, src, dst, oldId, newId, destinationFile, sameFile);
}

}  // namespace

bool ExperimentIdInUse(const std::string& xdbFile, double id) {
  try {
    db::Connection xdb(xdbFile, db::Connection::Mode::ReadOnly);
    return !xdb.QueryValue("SELECT 1 FROM [Experiments] WHERE [ExpID] = ?1 UNION ALL"
                           " SELECT 1 FROM [Rotation_Components] WHERE [RcID] = ?1 LIMIT 1",
                           {db::Value(id)})
                .IsNull();
  } catch (const std::exception&) {
    return false;
  }
}

void CopyExperiment(CallerWindow* window, double oldId, const std::string& sourceFile,
                    const std::string& destinationFile, double& newId, bool newIdFlag, bool& ok,
                    const std::string& title) {
  ok = false;
  bool sameFile = datafiles::SameFile(sourceFile, destinationFile);
  double id = oldId;
  const IdInUse inUse = [&](double v) { return ExperimentIdInUse(destinationFile, v); };
  if (newIdFlag && !NewTimestampId(id, inUse)) {
    ui::SetBusyPointer(false);
    ui::MsgBox("Error getting id value!", ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  newId = id;

  // The experiment by its title, where the caller knows it: an experiment
  // no longer in its file has no title to read there.
  const std::string named = title.empty() ? "The experiment" : "The experiment '" + title + "'";
  std::string failure;
  try {
    CopyExperimentRows(window, oldId, id, sourceFile, destinationFile, sameFile);
    ok = true;
  } catch (const ExperimentGone&) {
    failure = named + " could not be copied: it is no longer in '" + sourceFile + "'.";
  } catch (const std::exception& e) {
    failure = db::FailureText(named + " could not be copied to '" + destinationFile + "'", e);
  }
  if (!ok) {
    ui::SetBusyPointer(false);
    ui::MsgBox(failure + "  Nothing was copied.", ui::Buttons::OK, ui::Icon::Exclamation);
  }
}

void CopyExperimentKeepingId(CallerWindow* window, double id, const std::string& sourceFile,
                             const std::string& destinationFile) {
  CopyExperimentRows(window, id, id, sourceFile, destinationFile,
                     datafiles::SameFile(sourceFile, destinationFile));
}

std::string SaveExperimentFileAs(const std::string& source, const std::string& target,
                                 const std::function<bool()>& mayReplace, bool& declined) {
  declined = false;
  try {
    db::FileReplacement replacement(target);
    if (mayReplace && !mayReplace()) {
      declined = true;
      return "";
    }
    replacement.CopyFrom(source);
    if (!datafiles::SameFile(FolderOfFile(source), FolderOfFile(target)) &&
        IsDatabaseFile(replacement.WorkPath())) {
      try {
        NameFilesInAnotherFolder(replacement.WorkPath(), source);
      } catch (const db::Error& e) {
        // The work file is the source's bytes: what is wrong with it is
        // wrong with the source, which the user knows by its name.
        throw e.OfFile(source);
      }
    }
    replacement.Commit();
  } catch (const std::exception& e) {
    return db::FailureText("The file '" + target + "' could not be written", e);
  }
  return "";
}

}  // namespace kelvo
