// Fuzz target: the DSSAT soil file import, into an empty soil database
// (rolled back after each input).
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "import/sol/ImportSoil.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::ScriptedUi headless;  // a message box is recorded, never shown
  headless.messages.clear();
  static std::unique_ptr<db::Connection> sdb = fuzz::MemoryCopyOf("Template.Sdb");
  const std::string& path = fuzz::WriteInput(data, size, ".SOL");
  db::Transaction outer(*sdb);
  sol::ImportSol(*sdb, path);
  outer.Rollback();
  return 0;
}
