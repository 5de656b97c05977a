// The data control: a connection text and a record source (a table name or a
// query with parameters) that Refresh turns into a recordset, with a current
// row and change events. Windows bind their data grids to one and move it in
// code; the move event stays silent while the program-wide flag that
// suppresses data events is set. The data controls of the program on one
// file, by whatever name (the file is known by its device and inode), share
// one connection to it, so that the files a program holds
// open do not grow with its windows (an experiment editor has seventeen
// controls on its file; a run of several experiments opens an editor for
// each): the file is closed when the last control lets go of it.
#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::qt {

class DataControl : public QObject {
  Q_OBJECT

 public:
  explicit DataControl(QObject* parent = nullptr);
  ~DataControl() override;

  // The flag that silences MoveComplete while it is true (the program's
  // SuppressDataEvents); the program sets it once. Without one, never silent.
  static void SetSuppressFlag(const bool* flag);
  static bool EventsSuppressed();

  // "Provider=...;Data Source=<path>" or a plain path. A change takes effect
  // at the next Refresh.
  void SetConnectionString(const std::string& text);
  const std::string& ConnectionString() const { return connectionString_; }

  // A table name or a query text with "?" parameters given in params.
  void SetRecordSource(const std::string& source, std::vector<db::Value> params = {});
  const std::string& RecordSource() const { return recordSource_; }

  // Opens the connection (again when its text changed) and reads the record
  // source into a new recordset standing on its first row; bound grids reload
  // and MoveComplete follows. The connection is the one the program's other
  // controls hold on the file, unless the file has left its name since they
  // opened it: a new one is opened then. Throws db::Error when the file or
  // the query fails; the previous recordset is then closed.
  void Refresh();

  bool HasRecordset() const { return recordset_ && recordset_->IsOpen(); }

  // True when the file the control has open is no longer the file at its
  // name (db::Connection::LeftItsName): its rows are of a file the user's
  // name no longer leads to.
  bool FileLeftItsName() const;
  // Tells what watches the control's file (a window's watch over the file it
  // shows) that a write found the file no longer at its name: FileLost is
  // sent. False, and nothing sent, when nothing watches it: the caller then
  // tells the user itself.
  bool TellFileLost();
  // Lets go of the file: no recordset and no connection, so bound grids
  // show no rows (RowsReset and PositionChanged follow, MoveComplete does
  // not: there is no row); the next Refresh opens the file at the name.
  void Close();
  // The recordset of the last Refresh; throws std::logic_error before one.
  db::Recordset& Recordset();

  // Moves the current row and reports the move. Moving off a changed row
  // writes it (db::Error when it is refused). MoveTo counts from 1.
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void MoveTo(long position);

  // For code that changed the recordset directly: RowsChanged after adding,
  // deleting or writing rows (bound grids reload), Moved after moving it.
  void NotifyRowsChanged();
  void NotifyMoved();

 signals:
  // The current row changed; not sent while data events are suppressed.
  void MoveComplete();
  // For bound grids, always sent: the rows were read again or changed...
  void RowsReset();
  // ...or the current row moved (the position, or a negative adPos code).
  void PositionChanged(long position);
  // A write found the file no longer at its name (TellFileLost).
  void FileLost();

 private:
  void MoveBy(void (db::Recordset::*move)());
  void AfterMove();

  std::string connectionString_;
  std::string openedWith_;  // connection text of conn_
  std::string recordSource_;
  std::vector<db::Value> params_;
  std::shared_ptr<db::Connection> conn_;  // shared with the file's other controls
  std::unique_ptr<db::Recordset> recordset_;
};

}  // namespace kelvo::qt
