// The data control: connection, record source, recordset and its events.
#include "platform/qt/DataControl.h"

#include <QMetaMethod>

#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "platform/files/FileIdentity.h"

namespace kelvo::qt {

namespace {
const bool* g_suppress = nullptr;

struct FileIdOrder {
  bool operator()(const files::FileId& a, const files::FileId& b) const {
    return std::tie(a.dev, a.ino) < std::tie(b.dev, b.ino);
  }
};

// The connection the data controls hold on a file, by the file itself (its
// device and inode), so that two names of one file (a "./" in the path, a
// linked folder) give one connection; an entry lives as long as a control
// holds its connection.
std::map<files::FileId, std::weak_ptr<db::Connection>, FileIdOrder>& SharedConnections() {
  static std::map<files::FileId, std::weak_ptr<db::Connection>, FileIdOrder> open;
  return open;
}

// The connection of the program's data controls to the file the text names,
// opened when none holds one. One that reads a file no longer at its name is
// left to the controls that have it (their window lets go of it and says so):
// a new one opens the file now at the name, which is another file.
std::shared_ptr<db::Connection> SharedConnection(const std::string& connectionText) {
  auto& open = SharedConnections();
  // Entries of files no control holds any more go first.
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  const std::string path = db::DataSourceOf(connectionText);
  if (const std::optional<files::FileId> id = files::IdOf(path))
    if (auto it = open.find(*id); it != open.end())
      if (std::shared_ptr<db::Connection> held = it->second.lock(); !held->LeftItsName())
        return held;
  auto made = std::make_shared<db::Connection>(connectionText);
  // Keyed by the file at the name once it is open: a file put there before
  // the open is the file the connection holds; one put there after leaves
  // the connection lost at once, and a lost connection is not handed out.
  if (const std::optional<files::FileId> id = files::IdOf(path)) open[*id] = made;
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
