// The editing pattern of the editor grids (see GridPattern.h).
#include "ui/common/GridPattern.h"

#include <QAbstractButton>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/DataHelp.h"

namespace kelvo {

namespace {

// Accepts drags from the help pane's valid-values list and writes them on drop.
// The pane is a widget of the window beside the grid: it is looked at through
// a guarded pointer, as are the pane, frame and buttons the grid's handlers
// below keep, since the grid may outlive them as its window closes.
class HelpDropFilter : public QObject {
 public:
  HelpDropFilter(qt::DataGrid* grid, DataHelpPane* pane) : QObject(grid), grid_(grid), pane_(pane) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Qt derives the drag-enter and drag-move events from QDropEvent, so one cast serves both.
      auto* e = static_cast<QDropEvent*>(event);
      if (e->source() && e->source()->objectName() == "ListVal") e->acceptProposedAction();
      // The event is consumed even when its source is refused, so the grid's own drag handling
      // never sees it.
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      DropHelpValue(grid_, pane_, e->source() ? e->source()->objectName() : QString());
      // The drop is consumed and accepted whether or not DropHelpValue wrote anything.
      e->acceptProposedAction();
      return true;
    }
    return false;
  }

 private:
  qt::DataGrid* grid_;  // owns the filter
  QPointer<DataHelpPane> pane_;
};

// Commits on Enter (the key goes on unchanged).
class EnterCommitFilter : public QObject {
 public:
  explicit EnterCommitFilter(qt::DataGrid* grid) : QObject(grid), grid_(grid) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) grid_->Commit();
    }
    return false;
  }

 private:
  qt::DataGrid* grid_;
};

// CopyCurrentRecord takes an EditorGrid besides the recordset. This one does nothing when asked to
// allow adding and updating, so copying leaves the real grid's settings alone.
class GridRowCopier : public EditorGrid {
 public:
  void AllowAddAndUpdate() override {}
};

}  // namespace

void HighlightGridFrame(QGroupBox* frame, bool on) {
  if (!frame) return;
  // Only the caption stands out: the grid and buttons inside keep the font
  // they have now instead of inheriting the frame's.
  for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->testAttribute(Qt::WA_SetFont)) {
      QFont own = child->font();
      own.setBold(own.bold());  // marks the weight as the child's own
      child->setFont(own);
    }
  // The frame's font changes only after the children have fonts of their own, because Qt hands a
  // parent's font down to children without one. On later calls those children carry WA_SetFont and
  // are skipped.
  QFont font = frame->font();
  font.setBold(on);
  frame->setFont(font);
}

void SetHelp(qt::DataGrid* grid, DataHelpPane* pane) {
  if (!grid || !pane) return;
  // The column is -1 when the grid has no current cell.
  const int col = grid->currentIndex().column();
  // A hidden column (the row number) is no field the user works on.
  if (col <= -1 || grid->isColumnHidden(col)) return;
  if (grid->Tag() != pane->lblTable->text()) pane->SetTable(grid->Tag());
  const QString caption =
      grid->model() ? grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString()
                    : QString();
  if (caption != pane->lblField->text()) pane->SetField(caption);
}

std::string HelpItemValue(const std::string& item) {
  // Only the first " = ", blanks included, separates: "12 = a = b" gives "12", while "a=b" has no
  // separator and is returned whole.
  const auto at = item.find(" = ");
  return Trim(at == std::string::npos ? item : item.substr(0, at));
}

bool DropHelpValue(qt::DataGrid* grid, DataHelpPane* pane, const QString& sourceName) {
  if (!grid || !pane || sourceName != "ListVal") return false;
  // The pane may still show the table of another grid, whose values and fields do not belong to
  // this one.
  if (grid->Tag() != pane->lblTable->text()) return false;
  qt::DataControl* control = grid->Control();
  if (!control || !control->HasRecordset()) return false;
  db::Recordset& rs = control->Recordset();
  if (rs.AbsolutePosition() <= 0) return false;
  QListWidgetItem* valueItem = pane->ListVal->currentItem();
  QListWidgetItem* fieldItem = pane->ListField->currentItem();
  if (!valueItem || !fieldItem) return false;
  const std::string value = HelpItemValue(valueItem->text().toStdString());
  const std::string field = fieldItem->text().toStdString();
  // The field comes from the pane's list, not from the grid's columns, so it is looked up before
  // the write and a missing one gets a message of its own.
  if (rs.FindField(field) < 0) {
    ui::MsgBox("The field '" + field + "' is not a column of table '" +
                   grid->Tag().toStdString() + "'.",
               ui::Buttons::OK, ui::Icon::Exclamation);
    return false;
  }
  try {
    rs.SetValue(field, db::Value(value));
  } catch (const std::exception& e) {
    // The failed write may have left an edit open on the row; it is dropped only if there is one,
    // and the grid is then told to show the row as it stands.
    if (rs.GetEditMode() != db::EditMode::None) rs.CancelUpdate();
    ui::MsgBox(db::FailureText(
                   "The value '" + value + "' cannot be written into field '" + field + "'", e),
               ui::Buttons::OK, ui::Icon::Exclamation);
    control->NotifyRowsChanged();
    return false;
  }
  // The result is that of the write-back, and the grid is refreshed in either case.
  const bool ok = grid->Commit();
  control->NotifyRowsChanged();
  return ok;
}

bool CopyGridRecord(qt::DataGrid* grid, const std::string& field, const db::Value& value) {
  qt::DataControl* control = grid ? grid->Control() : nullptr;
  if (!control || !control->HasRecordset()) {
    ui::MsgBox(NothingToCopyMessage(nullptr));
    return false;
  }
  db::Recordset& rs = control->Recordset();
  // Success is read from the row count: 5 rows before and 6 after mean that a copy was added.
  // Without a new row the current row is not moved here.
  const long before = rs.RecordCount();
  GridRowCopier copier;
  if (field.empty())
    CopyCurrentRecord(rs, copier, static_cast<std::int32_t>(rs.AbsolutePosition()));
  else
    CopyCurrentRecord(rs, copier, static_cast<std::int32_t>(rs.AbsolutePosition()), field, value);
  const bool added = rs.RecordCount() > before;
  // The copy is appended, so the last row is the new one.
  if (added) rs.MoveLast();
  control->NotifyRowsChanged();
  control->NotifyMoved();
  return added;
}

bool DeleteGridRecord(qt::DataGrid* grid) {
  qt::DataControl* control = grid ? grid->Control() : nullptr;
  if (!control || !control->HasRecordset()) return false;
  db::Recordset& rs = control->Recordset();
  // The position is taken before the delete, since it decides which row becomes current
  // afterwards.
  const long position = rs.AbsolutePosition();
  if (position < 1) return false;
  try {
    rs.Delete();
    const long count = rs.RecordCount();
    // The row that followed moves up into the freed position: deleting row 2 of 5 leaves 4 rows
    // and stays at 2, while deleting row 5 gives min(5, 4) = 4. An emptied table gets no position.
    if (count > 0) rs.SetAbsolutePosition(std::min(position, count));
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The record could not be deleted", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    control->NotifyRowsChanged();
    return false;
  }
  control->NotifyRowsChanged();
  control->NotifyMoved();
  return true;
}

// Call this once for each grid, since a second call would connect every handler again. The
// handlers keep copies of the options they need, because o is only a reference and they run long
// after this call returns. The grid is their context object, so they end with it.
void AttachGridPattern(qt::DataGrid* grid, DataHelpPane* pane, const GridPatternOptions& o) {
  using Commit = GridPatternOptions::Commit;
  grid->SetEnterActsAsTab(o.enterToTab);
  grid->SetAllowDelete(true);
  if (o.commit == Commit::AfterEdit || o.commit == Commit::AfterEditAndOnEnter)
    QObject::connect(grid, &qt::DataGrid::AfterColEdit, grid, [grid](int) { grid->Commit(); });
  if (o.commit == Commit::OnLeave || o.commit == Commit::OnEnterAndLeave)
    QObject::connect(grid, &qt::DataGrid::LostFocus, grid, [grid] { grid->Commit(); });
  if (o.commit == Commit::OnEnter || o.commit == Commit::OnEnterAndLeave ||
      o.commit == Commit::AfterEditAndOnEnter) {
    // This filter sits on the grid itself and hears Enter when no cell editor has the focus; the
    // delegate's signal below covers Enter within an editor.
    grid->installEventFilter(new EnterCommitFilter(grid));
    // Enter inside a cell's editor ends the edit (the delegate's Submit hint)
    // and reaches the grid no further: it writes the row back too.
    QObject::connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, grid,
                     [grid](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                       // Other ends of an edit, such as Escape or Tab, carry another hint and do
                       // not write back here. The delegate is the one the grid has at this call,
                       // so a special delegate must be set before.
                       if (hint == QAbstractItemDelegate::SubmitModelCache) grid->Commit();
                     });
  }
  // The grid reads its answer through the pointer, so a "No" sets cancel to true. With the option
  // off, rows are deleted without a question.
  if (o.confirmDelete)
    QObject::connect(grid, &qt::DataGrid::BeforeDelete, grid,
                     [](bool* cancel) { *cancel = !ui::AskDelete("Delete the current record?"); });
  const QPointer<DataHelpPane> help = pane;
  if (pane && o.helpOnRowColChange) {
    const bool waitSuppressed = o.helpOnlyWhenNotSuppressed;
    QObject::connect(grid, &qt::DataGrid::RowColChange, grid, [grid, help, waitSuppressed] {
      // The option is fixed when the grid is attached, but SuppressDataEvents is read at each
      // move, so help stops and resumes as that global changes.
      if (waitSuppressed && SuppressDataEvents) return;
      SetHelp(grid, help);
    });
  }
  if (pane && o.helpOnHeadClick)
    QObject::connect(grid, &qt::DataGrid::HeadClick, grid, [grid, help](int) { SetHelp(grid, help); });
  const QPointer<QGroupBox> frame = o.frame;
  if (o.frame || o.deleteButton || o.copyButton) {
    const QPointer<QAbstractButton> del = o.deleteButton, copy = o.copyButton;
    const bool copyOff = o.disableCopyOnFocus;
    QObject::connect(grid, &qt::DataGrid::GotFocus, grid, [grid, frame, del, copy, copyOff] {
      // The frame is emphasised before the rows are looked at, so an empty grid shows its focus
      // too; only the buttons wait for a row.
      HighlightGridFrame(frame, true);
      qt::DataControl* control = grid->Control();
      if (!control || !control->HasRecordset() || control->Recordset().RecordCount() == 0) return;
      if (del) del->setEnabled(true);
      // With disableCopyOnFocus the copy button is actively switched off on focus, not merely left
      // as it was.
      if (copy) copy->setEnabled(!copyOff);
    });
  }
  // Without unhighlightOnLeave the caption stays bold after the focus has gone, until other code
  // calls HighlightGridFrame with false.
  if (o.frame && o.unhighlightOnLeave)
    QObject::connect(grid, &qt::DataGrid::LostFocus, grid,
                     [frame] { HighlightGridFrame(frame, false); });
  if (pane && o.acceptHelpDrops) {
    grid->setAcceptDrops(true);
    grid->viewport()->setAcceptDrops(true);
    // Qt delivers drags over a scrolling view to its viewport, so this filter goes there and not
    // on the grid as the Enter filter does.
    grid->viewport()->installEventFilter(new HelpDropFilter(grid, pane));
  }
}

}  // namespace kelvo
