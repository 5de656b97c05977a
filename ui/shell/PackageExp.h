// Packaging of experiments into a new set of files that share one base name:
// base.Xdb and base.Rdb, base.Sdb, base.Cdb and base.Wdb, each started from
// its template and filled with the listed experiments, their results, soils,
// crops and stations. The set is built in work files beside the targets and
// renamed over them only when every copy has succeeded, so a failure leaves
// the folder as it was. No toolkit; the packaging window calls it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"

namespace kelvo {

// One experiment of the package list.
struct PackageEntry {
  std::string title;    // title shown in the list
  std::string idText;   // ExpID as text
  std::string xdbFile;  // experiment file it comes from
};

// The kinds of file, by the index of their check box.
enum PackageKind { PackXdb = 0, PackRdb = 1, PackSdb = 2, PackCdb = 3, PackWdb = 4 };

struct PackageRequest {
  std::vector<PackageEntry> entries;
  std::array<bool, 5> kinds{true, false, true, true, true};  // ticked kinds
  std::string folder;  // destination folder
  std::string base;    // base name of the files
};

// What a packaging did.
struct PackageResult {
  bool ok = false;                       // the files were written
  std::vector<std::string> files;        // the files made or filled, in order
  std::vector<std::string> notPackaged;  // what was left out, one line each
  std::string message;                   // the final message
};

// The target path of an extension: folder and base name joined, plus ext.
std::string PackageTarget(const PackageRequest& request, const std::string& ext);

// The targets the ticked kinds write, in writing order (".Xdb", ".Rdb" with
// the experiment kind or the results kind, ".Sdb", ".Cdb", ".Wdb").
std::vector<std::string> PackageTargets(const PackageRequest& request);

// Checks made before anything is written: a base name that is not a plain
// file name (a path separator, "..", a wildcard), a target that is shown in
// an open window, a target that is the experiment or results file of a
// listed experiment, and a target that reaches one of the program's own
// files (OwnFileAt: the template it starts from, the crop library, Temp.Xdb,
// ...; a link says where it leads).
// Returns the message, "" when the package may be made. (A target that is
// the soil, crop or weather file a copy reads from is refused once the
// finders have named that file, before any target changes.)
std::string PackageRefusal(const PackageRequest& request);

// Makes the package (after PackageRefusal passed): the work files from the
// templates, then for each entry in order (onEntry(i) first) its experiment
// (same id), results, soil, crops and station with the weather days of its
// simulation period; soils, crops and stations shared by several entries end
// up once. A soil, crop or station found in no file is left out with the
// finder's message, listed in notPackaged, and the packaging goes on. A
// packaged experiment whose soil or station the package holds names the
// package's file for it (soilfp, weatherfp) by its name alone, found in the
// experiment file's folder, so its run reads that file wherever the package's
// folder is copied or moved. A
// failed copy, or a soil, crop or weather file found for an entry that is
// itself a target, stops it: the work files are removed and no target changes.
PackageResult PackageExperiments(CallerWindow* window, const PackageRequest& request,
                                 const std::function<void(std::size_t)>& onEntry = {});

// Messages of the packaging.
inline constexpr const char* kPackageDone = "Experiment package successfully created.";
inline constexpr const char* kPackageError =
    "There was an error during the packaging process, can not continue.";

}  // namespace kelvo
