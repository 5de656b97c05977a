// New data files from the program folder's templates: the checks on the
// chosen name and the copy of the template (and, for an experiment file, of
// the results template beside it). Shared by File > New and the open-file
// window's New button; no toolkit.
#pragma once

#include <string>

#include "foundation/DataFiles.h"

namespace kelvo {

// The program folder's template with the extension ("xdb", "Rdb", ...),
// found without regard to letter case.
std::string ProgramTemplateOf(const std::string& ext);

// Checks a new file's name and target before a template is copied: a name
// with a path separator or a wildcard, one of the program's own files
// (RefusedAsProgramFile), and a file that is open in a window are refused
// with their message. True when the target may be created.
bool NewFileTargetAllowed(const std::string& name, const std::string& target);

// Copies the template to the target (a byte copy). The target is replaced
// only once the copy is complete; a target that stands there is first held
// (what the file layer refuses is said then) and the user asked whether to
// replace it (ConfirmReplacing). For an experiment file the results
// template is copied beside it unless a results file of that name exists.
// The progress window's caption shows each step and is put back at the end.
// Messages: "Template file not found: '...'.  Cannot create new file.",
// "Results template file not found: ...", and "File '...' created.". True
// when the target was created.
bool CopyTemplateToNewFile(CallerWindow* progress, const std::string& templatePath,
                           const std::string& target);

// Makes the results file of an experiment file (ResultsFileOf) from the
// program's results template, unless a file of that name stands there
// already (it is left untouched). The caption shows "Creating results file
// ...". Messages: "Results template file not found: ..." and, when the copy
// fails, "The results file '...' could not be created: " and why; the
// experiment file stays either way.
void MakeResultsFileBeside(CaptionKeeper& caption, const std::string& xdb);

}  // namespace kelvo
