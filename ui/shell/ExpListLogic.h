// The work behind the experiment list window that needs no window: the id
// text of an experiment, reading the list of a file, and deleting experiments
// with every row that belongs to them. The window calls these and shows the
// messages.
#pragma once

#include "foundation/ExperimentTables.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvo {

// The tables of an experiment file that hold an experiment's rows, in the
// order a delete empties them (all keyed by ExpID): the experiment's own
// tables first, then its management tables, each in list order. The results
// file beside the experiment file is not among them: its rows stay.
constexpr bool IsDeletedBeforeManagement(ExpTableKind kind) { return !IsManagementTable(kind); }
inline constexpr auto ExperimentDeleteTables =
    ExperimentTablesIn<IsDeletedBeforeManagement, IsManagementTable>();

// One row of the list: the Experiments row's title and id.
struct ExperimentListRow {
  std::string title;   // "" for a Null title
  bool titleNull = false;
  double id = 0;       // ExpID; 0 for a Null id
  std::string idText;  // IdText(id); "" for a Null id
};

// The Experiments rows of the file in stored order. Throws db::Error when the
// file or its Experiments table cannot be read.
std::vector<ExperimentListRow> ReadExperimentList(const std::string& xdbPath);

// Deletes the experiments with the ids from every table of
// ExperimentDeleteTables, all in one transaction: either every row of every
// experiment is gone, or (on any failure) nothing is deleted and the
// message is returned ("The experiments could not be deleted from '...': "
// and why). Returns "" after success. progress, when given, is called with
// the index of each experiment before its rows are deleted.
std::string DeleteExperiments(const std::string& xdbPath, const std::vector<double>& ids,
                              const std::function<void(std::size_t)>& progress = {});

}  // namespace kelvo
