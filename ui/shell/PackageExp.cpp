// Packaging of experiments: work files from the templates, the copies of each
// listed experiment and of the records it uses, and the renames that put the
// finished set in place.
#include "ui/shell/PackageExp.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "foundation/CopyExp.h"
#include "foundation/DataFilesInt.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Recordset.h"
#include "ui/shell/NewFile.h"

namespace kelvo {

namespace {


const char* const kExt[5] = {".Xdb", ".Rdb", ".Sdb", ".Cdb", ".Wdb"};

// A failed step: the packaging stops with this reason.
struct PackageFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The work files of the package: one replacement per target, whose work
// file is removed unless committed.
class WorkFiles {
 public:
  // Starts the work file of a target as a copy of source. A failure is told
  // of the target, the file the user named; never of its work file.
  const std::string& Start(const std::string& target, const std::string& source) {
    try {
      auto replacement = std::make_unique<db::FileReplacement>(target);
      replacement->CopyFrom(source);
      files_.push_back(std::move(replacement));
    } catch (const db::ReplaceError& e) {
      throw PackageFailure(
          db::FailureText("The package file '" + target + "' could not be made", e));
    }
    return files_.back()->WorkPath();
  }
  const std::string* WorkOf(const std::string& target) const {
    for (const auto& file : files_)
      if (file->Target() == target) return &file->WorkPath();
    return nullptr;
  }
  // The target whose work file the path is; nullptr for any other path.
  const std::string* TargetOf(const std::string& path) const {
    for (const auto& file : files_)
      if (file->WorkPath() == path) return &file->Target();
    return nullptr;
  }
  // The text with each work file's path, wherever it stands, put back to
  // the path of its target.
  std::string OfTargets(std::string text) const {
    for (const auto& file : files_) {
      const std::string& path = file->WorkPath();
      for (std::size_t at = text.find(path); at != std::string::npos;
           at = text.find(path, at + file->Target().size()))
        text.replace(at, path.size(), file->Target());
    }
    return text;
  }
  // Puts every work file in place of its target, all or nothing: when one
  // cannot be replaced, those already replaced are put back.
  std::vector<std::string> Commit() {
    std::vector<db::FileReplacement*> set;
    for (const auto& file : files_) set.push_back(file.get());
    try {
      db::FileReplacement::CommitAll(set);
    } catch (const db::ReplaceError& e) {
      throw PackageFailure(e.what());
    }
    std::vector<std::string> done;
    for (const auto& file : files_) done.push_back(file->Target());
    files_.clear();
    return done;
  }

 private:
  std::vector<std::unique_ptr<db::FileReplacement>> files_;
};

// A failure in the database layer's words, with a failure of a work file
// told of the package file it was to become: the file of a database error,
// and a work file that the text of any other failure names (the row copies
// name the file they could not write in their text).
std::string PackageFailureText(std::string_view what, const std::exception& e,
                               const WorkFiles& work) {
  const auto* error = dynamic_cast<const db::Error*>(&e);
  if (!error) return db::FailureText(what, std::runtime_error(work.OfTargets(e.what())));
  const std::string* target = work.TargetOf(error->file());
  if (!target) return db::FailureText(what, e);
  return db::FailureText(what, error->OfFile(*target));
}

bool HasBadNameChars(const std::string& base) {
  return base.find_first_of("/\\*?") != std::string::npos || base == "." || base == ".." ||
         base.find("..") != std::string::npos;
}

// Starts the work files of the ticked kinds, in the order of the targets.
void StartWorkFiles(WorkFiles& work, const PackageRequest& request, CaptionKeeper& caption) {
  for (const std::string& target : PackageTargets(request)) {
    std::string source = ProgramTemplateOf(target.substr(target.size() - 3));
    // Results without the experiment kind go into the results file that stands there.
    if (target.ends_with(".Rdb") && !request.kinds[PackXdb] && FileExists(target)) source = target;
    if (!FileExists(source)) throw PackageFailure("Template file not found: '" + source + "'.");
    caption.Set("Copying '" + source + "' to '" + target + "'...");
    work.Start(target, source);
    caption.Set("");
  }
}

// A target that is the file a copy reads from would be replaced by the
// package and lose every row the package does not take along: refused.
void RefuseSourceAsTarget(const std::string& source, const std::string& target,
                          const std::string& what) {
  if (datafiles::SameFile(source, target))
    throw PackageFailure("The file '" + target + "' is the file the package reads " + what +
                         " from and cannot be replaced by it.  Choose another base name or "
                         "folder.");
}

// The packaged experiment names the package's own soil and weather files
// (the fields "Set..." fills), so that its run reads the records the package
// holds, not the files they were copied from, nor another file the search
// would meet first. A kind not packaged keeps the name the source gave it.
// The name has no folder: it is looked up in the experiment file's own
// folder, so a copy of the package's folder, wherever it is put, runs on its
// own files and never on the original's. Written into the package's work
// file only; the source experiment is never touched.
void NamePackagedFiles(const PackageRequest& request, const std::string& workXdb, double id,
                       bool soil, bool weather) {
  if (!soil && !weather) return;
  db::Connection xdb(workXdb);
  const db::TableInfo experiments = db::DescribeTable(xdb, "Experiments");
  auto name = [&](const char* field, const char* ext) {
    if (!experiments.Column(field)) return;  // a template without the field
    xdb.Execute("UPDATE [Experiments] SET " + db::QuoteName(field) + " = ? WHERE [ExpID] = ?",
                {db::Value(Trim(request.base) + ext), db::Value(id)});
  };
  db::Transaction transaction(xdb);
  if (soil) name("soilfp", ".Sdb");
  if (weather) name("weatherfp", ".Wdb");
  transaction.Commit();
}

// Copies one entry into the work files; the omissions go to notPackaged.
void PackageEntryInto(CallerWindow* window, const PackageRequest& request, const WorkFiles& work,
                      const PackageEntry& entry, std::vector<std::string>& notPackaged) {
  const std::optional<double> id = db::ParseNumber(entry.idText);
  if (!id) throw PackageFailure("The experiment id '" + entry.idText + "' is not a number.");
  auto workOf = [&](const char* ext) { return *work.WorkOf(PackageTarget(request, ext)); };
  // One copy into the work file of a kind; a failure stops the package,
  // told of the package file of that kind.
  auto copy = [&](const std::string& what, const char* ext, const std::function<void()>& body) {
    try {
      body();
    } catch (const std::exception& e) {
      throw PackageFailure(PackageFailureText(
          what + " could not be copied into '" + PackageTarget(request, ext) + "'", e, work));
    }
  };

  db::Connection src(entry.xdbFile, db::Connection::Mode::ReadOnly);
  db::Recordset experiment(src, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {*id});
  if (experiment.Eof()) {
    notPackaged.push_back("Experiment '" + entry.title + "': not found in '" + entry.xdbFile + "'.");
    return;
  }
  CaptionKeeper caption(window);
  bool soilPackaged = false, weatherPackaged = false;
  if (request.kinds[PackXdb]) {
    caption.Set("Copying experiment '" + entry.title + "' to '" + PackageTarget(request, ".Xdb") +
                "'...");
    copy("The experiment '" + entry.title + "'", ".Xdb",
         [&] { CopyExperimentKeepingId(window, *id, entry.xdbFile, workOf(".Xdb")); });
  }
  if (request.kinds[PackRdb]) {
    caption.Set("Copying results '" + entry.title + "' to '" + PackageTarget(request, ".Rdb") +
                "'...");
    const std::string rdb = ResultsFileOf(entry.xdbFile);
    if (!FileExists(rdb))
      notPackaged.push_back("Results of '" + entry.title + "': no results file '" + rdb + "'.");
    else
      copy("The results of '" + entry.title + "'", ".Rdb",
           [&] { CopyResults(window, *id, rdb, workOf(".Rdb")); });
  }
  if (request.kinds[PackSdb]) {
    const std::string soilId = Trim(experiment.GetValue("SoilID").ToText());
    if (!soilId.empty()) {
      std::string path;
      bool found = false;
      // The file the run reads: the one the experiment names first.
      FindSoilFile(soilId, path, found, entry.xdbFile, NamedFileOf(experiment, "soilfp"));
      if (!found) {
        notPackaged.push_back("Soil '" + soilId + "' of '" + entry.title + "': not found.");
      } else {
        RefuseSourceAsTarget(path, PackageTarget(request, ".Sdb"), "soil '" + soilId + "'");
        caption.Set("Copying soil data to '" + PackageTarget(request, ".Sdb") + "'...");
        copy("Soil '" + soilId + "'", ".Sdb",
             [&] { CopySoil(window, soilId, path, workOf(".Sdb")); });
        soilPackaged = true;
      }
    }
  }
  if (request.kinds[PackCdb]) {
    db::Recordset plantings(src, "SELECT * FROM [Mgt_Planting] WHERE [ExpID] = ?", {*id});
    if (!plantings.Eof()) {
      std::string path;
      bool found = false;
      FindCropFile(plantings, path, found, entry.xdbFile);
      if (!found) {
        notPackaged.push_back("Crops of '" + entry.title + "': not found.");
      } else {
        plantings.MoveFirst();
        RefuseSourceAsTarget(path, PackageTarget(request, ".Cdb"),
                             "the crops of '" + entry.title + "'");
        caption.Set("Copying crop data to '" + PackageTarget(request, ".Cdb") + "'...");
        copy("The crops of '" + entry.title + "'", ".Cdb",
             [&] { CopyCrop(window, plantings, path, workOf(".Cdb")); });
      }
    }
  }
  if (request.kinds[PackWdb]) {
    experiment.MoveFirst();
    if (!experiment.GetValue("StationID").IsNull()) {
      const std::string stationId = experiment.GetValue("StationID").ToText();
      std::string path;
      bool found = false;
      FindWeatherFile(stationId, path, found, false, entry.xdbFile,
                      NamedFileOf(experiment, "weatherfp"));
      if (!found) {
        notPackaged.push_back("Weather station '" + Trim(stationId) + "' of '" + entry.title +
                              "': not found.");
      } else {
        RefuseSourceAsTarget(path, PackageTarget(request, ".Wdb"),
                             "weather station '" + Trim(stationId) + "'");
        caption.Set("Copying weather data to '" + PackageTarget(request, ".Wdb") + "'...");
        copy("Weather station '" + Trim(stationId) + "'", ".Wdb",
             [&] { CopyWeather(window, experiment, path, workOf(".Wdb"), true); });
        weatherPackaged = true;
      }
    }
  }
  if (request.kinds[PackXdb])
    NamePackagedFiles(request, workOf(".Xdb"), *id, soilPackaged, weatherPackaged);
}

}  // namespace

std::string PackageTarget(const PackageRequest& request, const std::string& ext) {
  return JoinPath(Trim(request.folder), Trim(request.base) + ext);
}

std::vector<std::string> PackageTargets(const PackageRequest& request) {
  std::vector<std::string> targets;
  for (int kind : {PackXdb, PackRdb, PackSdb, PackCdb, PackWdb}) {
    const bool made = kind == PackRdb ? request.kinds[PackXdb] || request.kinds[PackRdb]
                                      : request.kinds[kind];
    if (made) targets.push_back(PackageTarget(request, kExt[kind]));
  }
  return targets;
}

std::string PackageRefusal(const PackageRequest& request) {
  if (HasBadNameChars(Trim(request.base)))
    return "The base name '" + request.base +
           "' must be a plain file name, without folders, '..' or wildcards.";
  const DataFileWindowHooks& hooks = DataFileHooks();
  for (const std::string& target : PackageTargets(request)) {
    for (const PackageEntry& entry : request.entries)
      if (datafiles::SameFile(target, entry.xdbFile) ||
          datafiles::SameFile(target, ResultsFileOf(entry.xdbFile)))
        return "The file '" + target + "' holds experiments of the package (" + entry.title +
               ") and cannot be replaced by it.  Choose another base name or folder.";
    // The program's own files, whatever name reaches them.
    if (const OwnFile own = OwnFileAt(target)) {
      if (own.isTemplate && !own.throughLink)
        return "The file '" + target + "' is the template the package starts from and cannot "
               "be replaced by it.  Choose another base name or folder.";
      return OwnFileWords(target, own) +
             " and cannot be replaced by the package.  Choose another base name or folder.";
    }
    const DataFileKind kind = DataFileKindOf(target);
    if (hooks.isShown && hooks.isShown(kind, datafiles::CanonicalPath(target)))
      return "The file '" + target +
             "' is open in a window.  Close it, or choose another base name or folder.";
  }
  return "";
}

PackageResult PackageExperiments(CallerWindow* window, const PackageRequest& request,
                                 const std::function<void(std::size_t)>& onEntry) {
  PackageResult result;
  // Until they are committed, the work files are removed when this ends.
  WorkFiles work;
  try {
    {
      CaptionKeeper caption(window);
      StartWorkFiles(work, request, caption);
    }
    for (std::size_t i = 0; i < request.entries.size(); ++i) {
      if (onEntry) onEntry(i);
      PackageEntryInto(window, request, work, request.entries[i], result.notPackaged);
    }
    result.files = work.Commit();
    result.ok = true;
  } catch (const std::exception& e) {
    result.message = std::string(kPackageError) + "\n" + PackageFailureText("", e, work) +
                     "\nNo file of the package was written.";
    return result;
  }
  if (result.notPackaged.empty()) {
    result.message = kPackageDone;
  } else {
    result.message = "The experiment package was created, but these were not packaged:";
    for (const std::string& line : result.notPackaged) result.message += "\n" + line;
  }
  return result;
}

}  // namespace kelvo
