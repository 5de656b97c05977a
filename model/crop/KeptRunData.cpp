// The connections and weather rows one run keeps for the next.
#include "model/crop/KeptRunData.h"

#include "foundation/DataFiles.h"
#include "foundation/RunLog.h"
#include "platform/db/Failure.h"
#include "platform/db/FileCopy.h"
#include "platform/files/FileIdentity.h"

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

namespace kelvo::crop {

namespace {

// The file a path names now and the change it was last given: its identity
// (device and inode), size and modification time; nothing when it is
// missing. A kept connection is used again only on the same file, unchanged
// since the run that kept it (a file written over in place by another
// program must not meet its old pages in the connection's cache).
struct FileAndChange {
  files::FileId file;
  off_t size = 0;
  long long modified = 0;  // [ns since the epoch]
  bool operator==(const FileAndChange&) const = default;
};

std::optional<FileAndChange> FileAndChangeAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileAndChange{files::IdOfStat(st), st.st_size,
                       st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

struct KeptConnection {
  std::string path;            // file it was opened on
  db::Connection::Mode mode;   // and how
  FileAndChange file;          // the file it has open, as it stood then
  db::Connection connection;
};

struct KeptWeather {
  std::string key;  // WeatherKey of the rows; empty when none are kept
  db::Recordset weather, hourly;
};

struct KeptLimits {
  std::string key;  // FileState of the dictionary they were read from; empty when none are kept
  RunLimits limits;
};

struct Kept {
  std::vector<KeptConnection> connections;
  KeptWeather weather;
  KeptLimits limits;
};

Kept& LastRun() {
  // Never destroyed: the recordsets' row buffers go back to a pool that the
  // program's exit may have taken down first.
  static Kept* kept = new Kept;
  return *kept;
}

// A database file as it stands: the path, device, inode, size, modification
// time and SQLite's change counter (which every commit to the file
// advances). Empty when the file cannot be examined.
std::string FileState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // Read as the database layer reads a file the run may hold open.
  const std::string head = db::ReadFileStart(path, 28);
  if (head.size() < 28) return {};
  const auto byte = [&](std::size_t at) { return static_cast<unsigned long>(
                                              static_cast<unsigned char>(head[at])); };
  const unsigned long counter = (byte(24) << 24) | (byte(25) << 16) | (byte(26) << 8) | byte(27);
  return path + '\n' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
         std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
         std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(counter);
}

// What identifies the weather rows of a run: the weather file as it stands,
// the station and the period. Empty when the file cannot be examined.
std::string WeatherKey(const RunContext& r) {
  const std::string file = FileState(r.WdbFile);
  if (file.empty()) return {};
  return file + '\n' + r.StationCode + ':' + std::to_string(r.SYear) + ':' +
         std::to_string(r.SDOY) + ':' + std::to_string(r.EndYear) + ':' +
         (r.Station.HourlyRainFlag ? "H" : "D");
}

}  // namespace

db::Connection TakeConnection(const std::string& connectionText, db::Connection::Mode mode) {
  std::vector<KeptConnection>& kept = LastRun().connections;
  const std::string path = db::DataSourceOf(connectionText);
  const std::optional<FileAndChange> now = FileAndChangeAt(path);
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->path != path || it->mode != mode) continue;
    if (now && *now == it->file) {
      db::Connection c = std::move(it->connection);
      kept.erase(it);
      try {
        c.Remark();
        return c;
      } catch (const db::Error&) {
        break;  // being replaced: opened afresh, which waits for it or says so
      }
    }
    kept.erase(it);  // another file stands there now
    break;
  }
  return OpenDataConnection(connectionText, mode);
}

void KeepConnections(RunContext& r) {
  std::vector<KeptConnection>& kept = LastRun().connections;
  kept.clear();
  const std::pair<std::optional<db::Connection>*, db::Connection::Mode> runs[] = {
      {&r.XdbConn, db::Connection::Mode::ReadWrite}, {&r.SdbConn, db::Connection::Mode::ReadOnly},
      {&r.WdbConn, db::Connection::Mode::ReadOnly},  {&r.CdbConn, db::Connection::Mode::ReadOnly},
      {&r.GdbConn, db::Connection::Mode::ReadOnly},  {&r.RdbConn, db::Connection::Mode::ReadWrite}};
  for (const auto& [conn, mode] : runs) {
    if (!*conn) continue;
    const std::optional<FileAndChange> id = FileAndChangeAt((*conn)->path());
    if (id && !(*conn)->InTransaction()) {
      // Kept unused, the connection leaves the file free for others to
      // replace; it is used again only on the same, unchanged file.
      (*conn)->Unmark();
      kept.push_back({(*conn)->path(), mode, *id, std::move(**conn)});
    }
    conn->reset();
  }
}

bool TakeKeptWeather(RunContext& r) {
  KeptWeather& kept = LastRun().weather;
  r.WeatherKey = WeatherKey(r);
  if (r.WeatherKey.empty() || kept.key != r.WeatherKey) return false;
  r.WeatherRs = std::move(kept.weather);
  r.HourlyRs = std::move(kept.hourly);
  kept.key.clear();
  r.WeatherRs.MoveFirst();
  if (r.HourlyRs.IsOpen()) r.HourlyRs.MoveFirst();
  return true;
}

void KeepWeather(RunContext& r) {
  KeptWeather& kept = LastRun().weather;
  kept.key.clear();
  kept.weather.Close();
  kept.hourly.Close();
  if (r.WeatherKey.empty() || !r.WeatherRs.IsOpen() || (r.WeatherRs.Bof() && r.WeatherRs.Eof()))
    return;
  kept.weather = std::move(r.WeatherRs);
  kept.hourly = std::move(r.HourlyRs);
  kept.key = r.WeatherKey;
}

namespace {

// The run's limits from the dictionary at path; nothing, with a warning,
// when it cannot be read.
std::optional<RunLimits> ReadRunLimits(const std::string& path) {
  try {
    db::Connection ddb(path, db::Connection::Mode::ReadOnly);
    DictionaryLimits dictionary(ddb);
    return RunLimits{ReadWeatherLimits(dictionary), data::AmountMaximums::Read(dictionary)};
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The data dictionary '" + path +
                                           "' could not be read; the daily weather values and "
                                           "the management amounts were not checked against "
                                           "its limits",
                                       e));
    return std::nullopt;
  }
}

}  // namespace

RunLimits TakeRunLimits() {
  KeptLimits& kept = LastRun().limits;
  const std::string path = DictionaryOfRun();
  // Examined before it is read: a dictionary changed meanwhile is read
  // again by the next run.
  const std::string key = FileState(path);
  if (!key.empty() && kept.key == key) return kept.limits;
  kept.key.clear();
  const std::optional<RunLimits> read = ReadRunLimits(path);
  if (!read) return {};
  kept = {key, *read};
  return *read;
}

bool RunConnectionsKept() { return !LastRun().connections.empty(); }

void ReleaseKeptRunData() {
  Kept& kept = LastRun();
  kept.connections.clear();
  // Closed recordsets still hold their connection: they are replaced.
  kept.weather = KeptWeather{};
}

}  // namespace kelvo::crop
