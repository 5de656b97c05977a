// Fuzz target: the hourly rain file import, into an empty weather database
// (rolled back after each input).
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "import/wth/ImportWeather.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::ScriptedUi headless;  // a message box is recorded, never shown
  headless.messages.clear();
  static std::unique_ptr<db::Connection> wdb = fuzz::MemoryCopyOf("Template.Wdb");
  const std::string& path = fuzz::WriteInput(data, size, ".RAI");
  db::Transaction outer(*wdb);
  wth::ImportRai(*wdb, path, "FUZZ");
  outer.Rollback();
  return 0;
}
