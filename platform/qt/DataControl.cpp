// The data control: connection, record source, recordset and its events.
#include "platform/qt/DataControl.h"

#include <QMetaMethod>

#include <map>
#include <stdexcept>

namespace kelvo::qt {

namespace {
const bool* g_suppress = nullptr;

// The connection the data controls hold on a file, by the file's name as
// the connection text gives it; an entry lives as long as a control holds
// its connection.
std::map<std::string, std::weak_ptr<db::Connection>>& SharedConnections() {
  static std::map<std::string, std::weak_ptr<db::Connection>> open;
  return open;
}

// The connection of the program's data controls to the file the text names,
// opened when none holds one. One that reads a file no longer at its name is
// left to the controls that have it (their window lets go of it and says so):
// a new one opens the file now at the name.
std::shared_ptr<db::Connection> SharedConnection(const std::string& connectionText) {
  auto& open = SharedConnections();
  // Entries of files no control holds any more go first.
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  const std::string path = db::DataSourceOf(connectionText);
  if (auto it = open.find(path); it != open.end())
    if (std::shared_ptr<db::Connection> held = it->second.lock(); !held->LeftItsName())
      return held;
  auto made = std::make_shared<db::Connection>(connectionText);
  open[path] = made;
  return made;
}
}  // namespace

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl() = default;

void DataControl::SetSuppressFlag(const bool* flag) { g_suppress = flag; }

bool DataControl::EventsSuppressed() { return g_suppress && *g_suppress; }

void DataControl::SetConnectionString(const std::string& text) { connectionString_ = text; }

void DataControl::SetRecordSource(const std::string& source, std::vector<db::Value> params) {
  recordSource_ = source;
  params_ = std::move(params);
}

void DataControl::Refresh() {
  recordset_.reset();
  try {
    if (!conn_ || openedWith_ != connectionString_) {
      conn_.reset();
      conn_ = SharedConnection(connectionString_);
      openedWith_ = connectionString_;
    }
    recordset_ = std::make_unique<db::Recordset>(*conn_, recordSource_, params_);
  } catch (...) {
    emit RowsReset();  // bound grids show no rows
    throw;
  }
  emit RowsReset();
  AfterMove();
}

bool DataControl::FileLeftItsName() const { return conn_ && conn_->LeftItsName(); }

bool DataControl::TellFileLost() {
  if (!isSignalConnected(QMetaMethod::fromSignal(&DataControl::FileLost))) return false;
  emit FileLost();
  return true;
}

void DataControl::Close() {
  recordset_.reset();
  conn_.reset();
  openedWith_.clear();
  // No current row: bound grids and captions empty, nothing to move to.
  emit RowsReset();
  emit PositionChanged(db::adPosUnknown);
}

db::Recordset& DataControl::Recordset() {
  if (!recordset_) throw std::logic_error("The data control has not been refreshed");
  return *recordset_;
}

void DataControl::MoveBy(void (db::Recordset::*move)()) {
  (Recordset().*move)();
  AfterMove();
}

void DataControl::MoveFirst() { MoveBy(&db::Recordset::MoveFirst); }
void DataControl::MoveLast() { MoveBy(&db::Recordset::MoveLast); }
void DataControl::MoveNext() { MoveBy(&db::Recordset::MoveNext); }
void DataControl::MovePrevious() { MoveBy(&db::Recordset::MovePrevious); }

void DataControl::MoveTo(long position) {
  Recordset().SetAbsolutePosition(position);
  AfterMove();
}

void DataControl::NotifyRowsChanged() {
  emit RowsReset();
  AfterMove();
}

void DataControl::NotifyMoved() { AfterMove(); }

void DataControl::AfterMove() {
  emit PositionChanged(HasRecordset() ? recordset_->AbsolutePosition() : db::adPosUnknown);
  if (!EventsSuppressed()) emit MoveComplete();
}

}  // namespace kelvo::qt
