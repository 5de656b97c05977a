// The data control: connection, record source, recordset and its events.
#include "platform/qt/DataControl.h"

#include <QMetaMethod>

#include <stdexcept>

namespace kelvo::qt {

namespace {
const bool* g_suppress = nullptr;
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
      conn_ = std::make_unique<db::Connection>(connectionString_);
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
