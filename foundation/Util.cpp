// Time-stamp ids, query and text helpers, the report editor and help topics.
#include "foundation/Util.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/TextFile.h"
#include "platform/ui/Ui.h"

extern char** environ;

namespace kelvo {

double TimestampIdOf(int year, int month, int day, int hour, int minute, int second) {
  return year * 1e10 + month * 1e8 + day * 1e6 + hour * 1e4 + minute * 100.0 + second;
}

bool NewTimestampId(double& id) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  if (!localtime_r(&now, &local)) return false;
  id = TimestampIdOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
  return true;
}

double NextTimestampId(double id) {
  const long long digits = static_cast<long long>(id);
  std::tm t{};
  t.tm_year = static_cast<int>(digits / 10000000000LL) - 1900;
  t.tm_mon = static_cast<int>(digits / 100000000LL % 100) - 1;
  t.tm_mday = static_cast<int>(digits / 1000000LL % 100);
  t.tm_hour = static_cast<int>(digits / 10000LL % 100);
  t.tm_min = static_cast<int>(digits / 100LL % 100);
  t.tm_sec = static_cast<int>(digits % 100) + 1;
  t.tm_isdst = -1;
  // timegm, not mktime: the digits name a wall-clock time, and a step across
  // a change of daylight saving time must still move one second on.
  const std::time_t next = timegm(&t);
  std::tm out{};
  if (next == static_cast<std::time_t>(-1) || !gmtime_r(&next, &out)) return id;
  return TimestampIdOf(out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min,
                       out.tm_sec);
}

std::string IdText(double id) {
  if (!std::isfinite(id)) return Trim(Str(id));
  // The shortest decimal that reads back as the id, in fixed notation; + 0.0
  // makes a negative zero 0.
  char buf[400];
  const auto end = std::to_chars(buf, buf + sizeof buf, id + 0.0, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

bool NewTimestampId(double& id, const IdInUse& inUse) {
  double candidate = 0;
  if (!NewTimestampId(candidate)) return false;
  for (int tries = 0; tries < 86400; ++tries) {
    if (!inUse || !inUse(candidate)) {
      id = candidate;
      return true;
    }
    candidate = NextTimestampId(candidate);
  }
  return false;
}

std::string TableFromSql(const std::string& sql) {
  std::size_t p = LowerAscii(sql).find("from");
  if (p == std::string::npos) return sql;
  std::string t = Trim(sql.substr(p + 4));
  std::size_t w = LowerAscii(t).find("where");
  if (w != std::string::npos) t = Trim(t.substr(0, w));
  std::size_t open = t.find('[');
  if (open != std::string::npos) {
    t = t.substr(open + 1);
    std::size_t close = t.find(']');
    if (close != std::string::npos) t = Trim(t.substr(0, close));
  }
  return t;
}

std::string GetParenText(const std::string& text) {
  if (text.size() <= 1) return "";
  std::string rest = text.substr(0, text.size() - 1);
  std::size_t open = rest.rfind('(');
  return open == std::string::npos ? "" : rest.substr(open + 1);
}

int GetWindowsVersion() { return 0; }

namespace {

// Starts the program with its arguments (searched on PATH when it names no
// folder); the process id, or 0 when it could not be started. With
// `mustSucceed`, a program that ends within a moment with a failure (a
// desktop opener that finds no desktop) counts as not started.
std::int32_t Start(const std::vector<std::string>& args, bool mustSucceed = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  if (mustSucceed) {
    for (int i = 0; i < 40; ++i) {  // up to two seconds
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? pid : 0;
      if (done < 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Collect the program's exit so that it leaves no zombie behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return pid;
}

// The program a name in notepad.ini stands for, looked for where it is
// started from: a name with a folder as it stands, a bare name in the
// folders of the search path (PATH, or the system's default when it is
// unset; an empty entry is the working folder), the first executable file
// there. "" when there is none.
std::string ProgramToStart(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return FileExists(name) ? name : "";
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/bin:/usr/bin";
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

DocumentViewerHandler& ViewerHandler() {
  static DocumentViewerHandler handler;
  return handler;
}

}  // namespace

void SetDocumentViewerHandler(DocumentViewerHandler handler) {
  ViewerHandler() = std::move(handler);
}

std::string NoEditorMessage(const std::string& path) {
  return "The report was written to '" + path +
         "', but no program could be started to show it.  Name your text editor in the file "
         "'" + JoinPath(ProgramFolder(), kEditorFileName) +
         "': its first line holds the editor's full path.";
}

void OpenInNotepad(const std::string& folder, const std::string& file, int,
                   std::int32_t& taskId) {
  taskId = 0;
  const std::string target = JoinPath(folder, file);
  auto started = [&](std::vector<std::string> editor, bool mustSucceed) {
    editor.push_back(target);
    taskId = Start(editor, mustSucceed);
    if (taskId != 0) ui::DoEvents();
    return taskId != 0;
  };
  const std::string ini = JoinPath(ProgramFolder(), kEditorFileName);
  if (FileExists(ini)) {
    std::string item;
    try {
      std::vector<std::string> items = ReadListItems(ini);
      if (!items.empty()) item = items[0];
    } catch (const std::runtime_error&) {
      // An unreadable notepad.ini names no editor: said below.
    }
    const std::string editor = ProgramToStart(item);
    if (!editor.empty() && started({editor}, false)) return;
    ui::MsgBox("Notepad specified in notepad.ini not found, you need to specify correct file location.");
  }
  if (started({"xdg-open"}, true)) return;
  if (ViewerHandler() && ViewerHandler()(target)) return;
  ui::MsgBox(NoEditorMessage(target), ui::Buttons::OK, ui::Icon::Exclamation);
}

namespace {
HelpTopicHandler& Handler() {
  static HelpTopicHandler handler;
  return handler;
}
}  // namespace

void SetHelpTopicHandler(HelpTopicHandler handler) { Handler() = std::move(handler); }

void ShowHelpTopic(const std::string& topic) {
  ui::BusyPointer busy;
  if (Handler()) Handler()(PathNoCase(ProgramFolder(), "KELVO.rtf"), topic);
}

}  // namespace kelvo
