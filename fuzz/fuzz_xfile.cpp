// Fuzz target: the DSSAT experiment and sequence file import, into an empty
// experiment database (rolled back after each input).
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "import/xfile/ImportXFile.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::ScriptedUi headless;  // a message box is recorded, never shown
  headless.messages.clear();
  static std::unique_ptr<db::Connection> xdb = fuzz::MemoryCopyOf("Template.Xdb");
  const std::string& path = fuzz::WriteInput(data, size, ".MZX");
  db::Transaction outer(*xdb);
  double next = 20000101000000;
  xfile::ImportOptions options;
  options.newId = [&next](double& id) {
    id = ++next;
    return true;
  };
  xfile::ImportXFile(*xdb, path, options);
  outer.Rollback();
  return 0;
}
