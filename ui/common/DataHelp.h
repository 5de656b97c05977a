// The data-help pane of the editor windows: the table and field the user works
// on, the table's fields from the data dictionary Kelvo.Ddb, the field's short
// name, units, comments and valid values. A field the dictionary lacks is
// added to it. Two labels drive the pane: SetTable and SetField set them and
// run their change handlers. The experiment editor's pane lists the fields
// when it is shown and lets its valid values be dragged onto a grid; the soil,
// crop and weather editors' panes use the Editor kind with their deviations.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>

#include <string>

#include "platform/qt/DataControl.h"

class QAbstractButton;

namespace kelvo {

class DataHelpPane : public QFrame {
  Q_OBJECT

 public:
  enum class Kind { Experiment, Editor };
  // The placeholder of a table without dictionary rows.
  static constexpr const char* kNoInformation = "No information found.";

  explicit DataHelpPane(Kind kind, QWidget* parent = nullptr);

  // Connects the pane to the dictionary file (no query yet).
  void Connect(const std::string& ddbPath);
  const std::string& DictionaryPath() const { return ddbPath_; }
  // The crop editor writes names without surrounding blanks.
  void SetTrimNames(bool on) { trimNames_ = on; }

  // The pane's controls, named as the windows name them.
  QLabel* Label2;
  QLabel* lblTable;
  QListWidget* ListField;
  QLabel* lblField;  // hidden
  QLabel* lblShort;
  QLabel* lblUnits;
  QListWidget* ListVal;
  QTextEdit* txtComments;
  qt::DataControl* DcDD;

  // The pane counts as shown unless it was hidden (also while its window is
  // not on screen).
  bool PaneShown() const { return !isHidden(); }

  // Set the labels and run their change handlers (callers compare first when
  // they only want to react to a change).
  void SetTable(const QString& table);
  void SetField(const QString& field);

  // Shows or hides the pane and sets the toggle's caption ("&Show data help"
  // / "&Hide data help"). Shown, it lists the current table's fields; the
  // editor kind also selects the field under the grid cursor again.
  void Toggle(QAbstractButton* toggle);

  // The handlers of the two labels and of a click in the field list.
  void lblTable_Change();
  void SelectHelpField();
  void ShowFieldHelp();

 private:
  bool AddDictionaryRow(const QString& table, const QString& field, const QString& shortName,
                        bool withUnits);
  // True when the dictionary has a row of the table and field (letter case
  // ignored), whatever the list shows.
  bool HasDictionaryRow(const QString& table, const QString& field);
  // Lists the fields of lblTable's table.
  void FillFieldList();
  bool Query(const std::string& sql, std::vector<db::Value> params);

  Kind kind_;
  std::string ddbPath_;
  bool trimNames_ = false;
  bool writeFailureShown_ = false;
  bool readFailureShown_ = false;
};

}  // namespace kelvo
