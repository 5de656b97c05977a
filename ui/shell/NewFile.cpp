// New data files as copies of the templates.
#include "ui/shell/NewFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/ui/Ui.h"

namespace fs = std::filesystem;

namespace kelvo {

using datafiles::LowerAscii;

std::string ProgramTemplateOf(const std::string& ext) {
  return PathNoCase(ProgramFolder(), "template." + ext);
}

namespace {

void Message(const std::string& text, ui::Icon icon) { ui::MsgBox(text, ui::Buttons::OK, icon); }

}  // namespace

bool NewFileTargetAllowed(const std::string& name, const std::string& target) {
  if (name.find_first_of("/\\*?") != std::string::npos || Trim(name).empty()) {
    Message("The file name must not contain a path separator or a wildcard: " + name,
            ui::Icon::Exclamation);
    return false;
  }
  if (RefusedAsProgramFile(target)) return false;
  // A folder typed that is not there: no file can be made in it.
  const fs::path folder = fs::path(target).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::exists(folder, ec) && !ec) {
    Message("The file '" + target + "' cannot be created: its folder '" + folder.string() +
                "' does not exist.",
            ui::Icon::Exclamation);
    return false;
  }
  // Replacing a file that a window holds open would cut that window off its data.
  const DataFileKind kind = DataFileKindOf(target);
  const auto& hooks = DataFileHooks();
  if (kind != DataFileKind::Unknown && hooks.isShown && FileExists(target) &&
      hooks.isShown(kind, datafiles::CanonicalPath(target))) {
    Message("The file '" + target + "' is open.  Close its window before replacing it.",
            ui::Icon::Exclamation);
    return false;
  }
  return true;
}

namespace {

// The copies of the common steps; the caption is put back when they end.
bool CopyTemplateFiles(CallerWindow* progress, const std::string& templatePath,
                       const std::string& target) {
  CaptionKeeper caption(progress);
  if (!FileExists(templatePath)) {
    ui::SetBusyPointer(false);
    Message("Template file not found: '" + templatePath + "'.  Cannot create new file.",
            ui::Icon::Exclamation);
    return false;
  }
  std::string failure;  // the message of a refusal or a failure
  try {
    // Held first: a target the file layer refuses (in use, read-only, no
    // plain file) is refused before the user is asked to replace it.
    db::FileReplacement replacement(target);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) {
      ui::SetBusyPointer(false);
      if (!ConfirmReplacing(target)) return false;
      ui::SetBusyPointer(true);
      caption.Set("Deleting file " + target + "...");
    }
    caption.Set("Creating new file " + target + "...");
    replacement.CopyFrom(templatePath);
    replacement.Commit();
  } catch (const std::exception& e) {
    failure = db::FailureText("The file '" + target + "' could not be created", e);
  }
  if (!failure.empty()) {
    ui::SetBusyPointer(false);
    Message(failure, ui::Icon::Exclamation);
    return false;
  }

  if (LowerAscii(Right(templatePath, 4)) == ".xdb") MakeResultsFileBeside(caption, target);
  return true;
}

}  // namespace

void MakeResultsFileBeside(CaptionKeeper& caption, const std::string& xdb) {
  const std::string rdbTemplate = ProgramTemplateOf("Rdb");
  if (!FileExists(rdbTemplate)) {
    ui::SetBusyPointer(false);
    Message("Results template file not found: " + rdbTemplate, ui::Icon::Exclamation);
    return;
  }
  const std::string rdb = ResultsFileOf(xdb);
  std::error_code ec;
  if (fs::exists(rdb, ec)) return;
  caption.Set("Creating results file " + rdb + "...");
  const std::string failure = db::CopyFileReplacing(rdbTemplate, rdb);
  if (failure.empty()) return;
  ui::SetBusyPointer(false);
  Message(db::FailureText("The results file '" + rdb + "' could not be created",
                          std::runtime_error(failure)),
          ui::Icon::Exclamation);
}

bool CopyTemplateToNewFile(CallerWindow* progress, const std::string& templatePath,
                           const std::string& target) {
  ui::BusyPointer busy;
  if (!CopyTemplateFiles(progress, templatePath, target)) return false;
  ui::SetBusyPointer(false);
  Message("File '" + target + "' created.", ui::Icon::Information);
  return true;
}

}  // namespace kelvo
