// Key columns of the editor grids (see KeyColumn.h).
#include "ui/common/KeyColumn.h"

#include <QMetaProperty>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

namespace kelvo {

namespace {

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
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString text = editor->property(property).toString();
    if (text == model->data(index, Qt::EditRole).toString()) return;
    long long dbnum = 0;
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "dbnum")
        dbnum = model->data(model->index(index.row(), c), Qt::EditRole).toLongLong();
    // After the editor has closed: the handler may ask and reload the grid.
    QPointer<qt::DataGrid> grid = grid_;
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
  grid->setItemDelegate(new KeyColumnDelegate(grid, field, std::move(change)));
}

}  // namespace kelvo
