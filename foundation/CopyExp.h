// Copies of experiments and of the records they use between files: an
// experiment with its rows in its dependent tables, appended to the same
// or another experiment file; and, for packaging, an experiment's results, a
// soil, the crops of its plantings and a station with its weather days, each
// replacing what the destination holds under the same keys. Every copy runs
// in one transaction at the destination: it is written whole or not at all.
#pragma once

#include "foundation/DataFiles.h"
#include "foundation/ExperimentTables.h"
#include "platform/db/Recordset.h"

#include <functional>
#include <string>

namespace kelvo {

// The tables that hold an experiment's rows besides Experiments, in the order
// they are copied: the rotation components first, then the others in list
// order.
constexpr bool IsCopiedRotation(ExpTableKind kind) { return kind == ExpTableKind::Rotation; }
constexpr bool IsCopiedAfterRotation(ExpTableKind kind) {
  return kind != ExpTableKind::Experiment && kind != ExpTableKind::Rotation;
}
inline constexpr auto ExperimentTables =
    ExperimentTablesIn<IsCopiedRotation, IsCopiedAfterRotation>();

// True when id is an ExpID of Experiments or an RcID of Rotation_Components
// in the experiment file: the ids a new experiment or component must not
// take. A file that cannot be read uses none (the write that follows says
// why it fails).
bool ExperimentIdInUse(const std::string& xdbFile, double id);

// Copies experiment oldId of the source file into the destination file (which
// may be the source): its Experiments row (Null columns keep the
// destination's defaults; within one file the title becomes "Copy of " and
// the title, cut to the column's size) and its rows of ExperimentTables,
// with ExpID := newId and every other column but dbnum unchanged. With the
// new-id flag newId is a fresh time-stamp id that the destination does not
// use, else oldId. ok true only after the whole copy is committed; on any
// failure nothing is written and a message says why, naming the experiment
// by `title` where the caller gives it (one no longer in the source file:
// "The experiment 'Maize' could not be copied: it is no longer in '...'.").
// The window's caption shows the progress and is put back.
void CopyExperiment(CallerWindow* window, double oldId, const std::string& sourceFile,
                    const std::string& destinationFile, double& newId, bool newIdFlag, bool& ok,
                    const std::string& title = {});

// The packaging's copy of an experiment: experiment `id` of the source file
// into the destination under the same id, as CopyExperiment copies it.
// Throws on a failure, nothing written, for the caller to word (no message).
void CopyExperimentKeepingId(CallerWindow* window, double id, const std::string& sourceFile,
                             const std::string& destinationFile);

// File > Save As of an experiment file: the target becomes a copy of the
// source, written whole or not at all. In a copy into another folder, the
// soil and weather files its experiments name without a folder (found beside
// the experiment file, as a package names its own) are named by their path
// beside the source, so that the copy runs on the files the source runs on,
// as a copied experiment does. "" when saved, else the message that says
// the target could not be written and why, naming each file once (a
// damaged source by its own name); the target is then unchanged.
// `mayReplace`, when given, is asked once the target is held (so every
// refusal of the target comes before it) and before anything is written:
// false leaves the target as it is and returns "" with `declined` set.
std::string SaveExperimentFileAs(const std::string& source, const std::string& target,
                                 const std::function<bool()>& mayReplace, bool& declined);

// The packaging copies. Each does nothing when source and destination are
// one file. Each deletes the destination's rows of the copied keys, then
// copies the source's rows with every column but dbnum, in one transaction;
// a failure throws, the destination unchanged, for the caller to word (the
// packaging names the file the user knows, not its work file).

// Results and Results_Seasonal rows of the experiment.
void CopyResults(CallerWindow* window, double expId, const std::string& sourceFile,
                 const std::string& destinationFile);
// Soil_Base and Soil_Layers rows of the soil.
void CopySoil(CallerWindow* window, const std::string& soilId, const std::string& sourceFile,
              const std::string& destinationFile);
// For each planting row from the current one to the end (left at its end):
// CropMod "S": Simple_Crop of the species; "C": the cultivar's
// Complex_Cultivar row and the species' base, phase and temperature-factor
// rows. Other rows are skipped.
void CopyCrop(CallerWindow* window, db::Recordset& plantings, const std::string& sourceFile,
              const std::string& destinationFile);
// The station's Stations and Storm_Intensity rows and, with the days flag,
// its Weather days of the simulation period of the experiment row (SYear,
// SDOY, NYrs); a missing period gives a message and copies no days.
void CopyWeather(CallerWindow* window, db::Recordset& experiment, const std::string& sourceFile,
                 const std::string& destinationFile, bool days);

}  // namespace kelvo
