// Key columns of the editor grids (see KeyColumn.h).
#include "ui/common/KeyColumn.h"

#include <QMetaProperty>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo {

namespace {

// Catches an edit of the key column before it reaches the model: setModelData hands the typed text
// and the row's dbnum to `change` and writes nothing itself, so the cell goes on showing the
// stored key. Edits of other columns take the normal delegate path.
class KeyColumnDelegate : public QStyledItemDelegate {
 public:
  KeyColumnDelegate(qt::DataGrid* grid, QString field,
                    std::function<void(long long, const std::string&)> change)
      : QStyledItemDelegate(grid), grid_(grid), field_(std::move(field)), change_(std::move(change)) {}

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    const QString name = model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    if (name.compare(field_, Qt::CaseInsensitive) != 0) {
      QStyledItemDelegate::setModelData(editor, model, index);
      return;
    }
    // The editor's user property is the one Qt's own delegates read, so this works for whatever
    // editor widget the cell has.
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString text = editor->property(property).toString();
    // An editor closed without a change must not start a rename.
    if (text == model->data(index, Qt::EditRole).toString()) return;
    long long dbnum = 0;
    // The column name must match exactly here, unlike `field_`. Without such a column dbnum stays
    // 0, which RenameKey ignores.
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "dbnum")
        dbnum = model->data(model->index(index.row(), c), Qt::EditRole).toLongLong();
    // After the editor has closed: the handler may ask and reload the grid.
    QPointer<qt::DataGrid> grid = grid_;
    // Copied so that the delayed call does not depend on this delegate still existing. With
    // `grid_` as the timer's context, the call is dropped if the grid is destroyed first.
    auto change = change_;
    QTimer::singleShot(0, grid_, [grid, dbnum, text, change] {
      if (grid) change(dbnum, text.toStdString());
    });
  }

 private:
  qt::DataGrid* grid_;
  QString field_;
  std::function<void(long long, const std::string&)> change_;
};

}  // namespace

void GuardKeyColumn(qt::DataGrid* grid, const QString& field,
                    std::function<void(long long dbnum, const std::string& text)> change) {
  // The view does not own its delegate; the grid passed as parent deletes it.
  grid->setItemDelegate(new KeyColumnDelegate(grid, field, std::move(change)));
}

namespace {

void Refuse(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information); }

void Failed(const std::string& text, const std::exception& e) {
  // The cause in plain words and the file once, never the statement.
  ui::MsgBox(db::FailureText(text + "\n", e), ui::Buttons::OK, ui::Icon::Exclamation);
}

// Reads the list again and makes the row with that row number current.
void Reselect(qt::DataControl* list, long long dbnum) {
  list->Refresh();
  db::Recordset& rs = list->Recordset();
  const int field = rs.FindField("dbnum");
  // Rows count from 0 here but from 1 in MoveTo, so a match at r = 0 moves to 1. With no dbnum
  // column (field < 0) or no match, the list stays where Refresh left it.
  for (long r = 0; r < rs.RecordCount() && field >= 0; ++r)
    if (rs.ValueAt(r, field).AsInteger() == dbnum) {
      list->MoveTo(r + 1);
      return;
    }
}

}  // namespace

void RenameKey(qt::DataControl* list, long long dbnum, const std::string& text,
               const KeyRename& key) {
  const std::string id = Trim(text);
  if (dbnum <= 0 || !list->HasRecordset()) return;
  // The noun must not be empty, or substr(1) throws. "soil" gives "Soil" for the start of a
  // sentence.
  const std::string Noun = UpperCase(key.noun.substr(0, 1)) + key.noun.substr(1);
  if (id.empty()) return Refuse("A " + key.noun + " ID must be given.");
  // Measured after trimming; with maxChars 10, ten characters pass and eleven are refused.
  if (Len(id) > key.maxChars)
    return Refuse(Noun + " ID must be " + std::to_string(key.maxChars) + " characters or less.");
  try {
    if (key.taken(id, dbnum))
      return Refuse("The specified " + key.noun +
                    " ID already exists, please specify a unique ID value.");
  } catch (const std::exception& e) {
    return Failed(key.readFailed, e);
  }
  // Comes after every refusal, so a refused key leaves the pending edits uncommitted.
  key.commit();
  try {
    key.write(id, dbnum);
  } catch (const std::exception& e) {
    return Failed("The " + key.noun + " id could not be changed; nothing was written.", e);
  }
  // Caught apart from the write: the rename already stands here, so a failure concerns only the
  // list.
  try {
    Reselect(list, dbnum);
  } catch (const std::exception& e) {
    Failed("The " + key.noun + " list could not be read again.", e);
  }
}

}  // namespace kelvo
