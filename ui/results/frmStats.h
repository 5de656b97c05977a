// The statistics window frmStats ("Statistics"): summary statistics of the
// fields of a data set that another window hands over (a results window's
// grid columns, or the weather editor's daily weather), written to stats.txt
// in the program folder, shown, printed or saved as rich text. There is at
// most one; each hand-over replaces its field list.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/common/ChartWindows.h"
#include "ui/results/StatsLogic.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace kelvo::qt {
class RichTextBox;
}

namespace kelvo {

class frmStats : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Statistics";

  explicit frmStats(QWidget* parent = nullptr);

  // The open statistics window or a newly loaded one, in its normal state,
  // with its field list replaced by the source's fields (sorted, unticked).
  // The states of the statistics boxes stay as they were.
  static frmStats* Open(StatsSource source);
  static frmStats* Find();

  // Handlers.
  void cmdRun_Click();
  void RunOnDoubleClick();
  void cmdClear_Click();
  void PrintReport();
  void SaveReport();
  void CloseStatistics();

  // The boxes' states as the report uses them.
  stats::Boxes TickedStats() const;
  // The table the list came from ("Weather"; empty for a results grid).
  const std::string& lblTableName() const { return source_.tableName; }

  // Controls, named as the window's design names them.
  QPushButton *CmdClose, *cmdRun, *cmdClear, *cmdPrint, *cmdSave;
  QListWidget* ListFields;
  QCheckBox* ChkStats[6];
  qt::RichTextBox* RT1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetSource(StatsSource source);

  StatsSource source_;
};

}  // namespace kelvo
