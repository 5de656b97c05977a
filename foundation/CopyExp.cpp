// Copying one experiment with its dependent rows within or between
// experiment files, in one transaction at the destination.
#include "foundation/CopyExp.h"

#include "foundation/DataFilesInt.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/ui/Ui.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelvo {

namespace {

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

// A soil or weather file the experiment names without a folder (a package
// names its own files so) is found in the experiment file's folder. A copy
// into a file of another folder names it with its folder, so the copy still
// runs on the file the source runs on.
void KeepNamedFiles(db::Connection& src, double oldId, const std::string& destinationFile,
                    datafiles::RowCopyOptions& head) {
  namespace fs = std::filesystem;
  auto folderOf = [](const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
  };
  if (datafiles::SameFile(folderOf(src.path()), folderOf(destinationFile))) return;
  const db::TableInfo experiments = db::DescribeTable(src, "Experiments");
  for (const char* field : {"soilfp", "weatherfp"}) {
    if (!experiments.Column(field)) continue;
    const db::Value v = src.QueryValue(
        "SELECT " + db::QuoteName(field) + " FROM [Experiments] WHERE [ExpID] = ?",
        {db::Value(oldId)});
    if (v.IsNull()) continue;
    const std::string named = Trim(v.ToText());
    const std::string path = NamedFilePath(named, src.path());
    if (path != named)
      head.set.emplace_back(field, db::Value(fs::absolute(path).lexically_normal().string()));
  }
}

void WriteCopy(CaptionKeeper& caption, db::Connection& src, db::Connection& dst, double oldId,
               double newId, const std::string& destinationFile, bool sameFile) {
  db::Value title = src.QueryValue("SELECT [Title] FROM [Experiments] WHERE [ExpID] = ?",
                                   {db::Value(oldId)});
  db::Value present = src.QueryValue("SELECT COUNT(*) FROM [Experiments] WHERE [ExpID] = ?",
                                     {db::Value(oldId)});
  if (present.ToNumber().value_or(0) == 0)
    throw std::runtime_error("Experiment " + db::FormatNumber(oldId) + " was not found in '" + src.path() +
                             "'.");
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
                    const std::string& destinationFile, double& newId, bool newIdFlag, bool& ok) {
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

  std::string failure;
  {
    CaptionKeeper caption(window);
    try {
      db::Connection dst(destinationFile);
      std::optional<db::Connection> other;
      if (!sameFile) other.emplace(sourceFile, db::Connection::Mode::ReadOnly);
      db::Connection& src = sameFile ? dst : *other;
      WriteCopy(caption, src, dst, oldId, id, destinationFile, sameFile);
      ok = true;
    } catch (const std::exception& e) {
      failure = datafiles::ReasonOf(e);
    }
  }
  if (!ok) {
    ui::SetBusyPointer(false);
    ui::MsgBox("The experiment could not be copied to '" + destinationFile + "': " + failure +
                   "  Nothing was copied.",
               ui::Buttons::OK, ui::Icon::Exclamation);
  }
}

}  // namespace kelvo
