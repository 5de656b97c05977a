// Fuzz target: the DSSAT time-series (measured data) import, into an
// experiment database with three experiments its treatments can match
// (rolled back after each input).
#include "fuzz/FuzzSupport.h"
#include "import/tfile/ImportTFile.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<db::Connection> xdb = [] {
    std::unique_ptr<db::Connection> conn = fuzz::MemoryCopyOf("Template.Xdb");
    conn->Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (1, 'FUZZ0101MZ - 1'), "
                  "(2, 'FUZZ0101MZ A TRIAL - 2'), (3, 'FUZZ0101MZ - 3')");
    return conn;
  }();
  // The file's name gives the experiment code the treatments are matched by:
  // the input goes into a folder of this process under that name.
  static const std::string path = [] {
    const std::string folder = fuzz::InputPath(".d");
    std::filesystem::create_directories(folder);
    return folder + "/FUZZ0101.MZT";
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  db::Transaction outer(*xdb);
  tfile::ImportTFile(*xdb, path);
  outer.Rollback();
  return 0;
}
