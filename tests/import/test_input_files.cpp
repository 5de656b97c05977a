// Files no importer may read whole: an endless device, a pipe nobody writes,
// a folder, a file past the size limit. Each importer refuses them at once
// with a message naming the file, and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/TempDir.h"
#include "foundation/TextFile.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"

namespace fs = std::filesystem;

namespace kelvo {
namespace {

struct Refusal {
  bool refused;
  std::string message;
};

struct Importer {
  const char* name;
  const char* templ;  // database the importer writes
  const char* ext;    // extension of its input files
  const char* table;  // a table it fills
  std::function<Refusal(db::Connection&, const std::string&)> import;
};

template <typename Summary>
Refusal Of(const Summary& s) {
  return {s.refused, s.message};
}

TEST(ImportInputs, EndlessPipedFolderAndOversizedInputsAreRefusedByName) {
  const Importer importers[] = {
      {"experiment", "Template.Xdb", ".MZX", "Experiments",
       [](db::Connection& c, const std::string& p) { return Of(xfile::ImportXFile(c, p)); }},
      {"soil", "Template.Sdb", ".SOL", "Soil_Base",
       [](db::Connection& c, const std::string& p) { return Of(sol::ImportSol(c, p)); }},
      {"weather", "Template.Wdb", ".WTH", "Weather",
       [](db::Connection& c, const std::string& p) { return Of(wth::ImportWth(c, p, "UFGA")); }},
      {"hourly rain", "Template.Wdb", ".RAI", "HourlyRain",
       [](db::Connection& c, const std::string& p) { return Of(wth::ImportRai(c, p, "UFGA")); }},
  };
  TempDir dir;
  for (const Importer& im : importers) {
    SCOPED_TRACE(im.name);
    const std::string target = dir / (std::string("Target") + im.ext + ".db");
    fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / im.templ, target);
    db::Connection conn(target);
    const std::string zero = dir / (std::string("zero") + im.ext);
    const std::string pipe = dir / (std::string("pipe") + im.ext);
    const std::string folder = dir / (std::string("folder") + im.ext);
    const std::string large = dir / (std::string("large") + im.ext);
    fs::create_symlink("/dev/zero", zero);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder);
    {
      std::ofstream(large) << "*EXP.DETAILS: UFGA8201MZ\n";
    }
    fs::resize_file(large, kMaxTextFileBytes + 1);
    const std::pair<std::string, const char*> cases[] = {
        {zero, "is not a regular file"},
        {pipe, "is not a regular file"},
        {folder, "is not a regular file"},
        {large, "is larger than 64 MB"},
    };
    for (const auto& [path, why] : cases) {
      const Refusal r = im.import(conn, path);
      EXPECT_TRUE(r.refused) << path;
      // The file named, then why (as "it" when the message named it first).
      const std::size_t named = r.message.find("'" + path + "'");
      EXPECT_NE(named, std::string::npos) << r.message;
      EXPECT_NE(r.message.find(why, named), std::string::npos) << r.message;
      EXPECT_EQ(conn.QueryValue(std::string("SELECT COUNT(*) FROM [") + im.table + "]").AsInteger(),
                0);
    }
  }
}

}  // namespace
}  // namespace kelvo
