// A program folder with fresh copies of the generated templates in a
// temporary folder, a scripted user interface, and small helpers to make data
// files and fill them with rows.
#pragma once

#include "support/TempDir.h"

#include "foundation/DataFiles.h"
#include "foundation/Paths.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvo::test {

// A caller window that records its captions.
struct RecordingWindow : CallerWindow {
  std::string caption = "Window";
  std::vector<std::string> captions;
  int shown = 0;
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override {
    caption = c;
    captions.push_back(c);
  }
  void Show() override { ++shown; }
};

class DataFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string prog = dir / "program";
  ui::ScriptedUi ui;

  void SetUp() override {
    std::filesystem::create_directories(prog);
    for (const char* name :
         {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb", "Template.Wdb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    oldProgram_ = ProgramFolder();
    SetProgramFolder(prog);
    DataFileHooks() = {};
    MainFileList().Path = dir.path.string();
    MainFileList().Pattern = "*.*";
  }
  void TearDown() override {
    SetProgramFolder(oldProgram_);
    DataFileHooks() = {};
  }

  // A new data file of the kind of the extension, copied from its template.
  std::string NewFile(const std::string& name) {
    std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string ext = name.substr(name.size() - 4);
    std::filesystem::copy_file(prog + "/Template" + ext, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
  }

  static void Exec(const std::string& path, const std::string& sql,
                   const std::vector<db::Value>& params = {}) {
    db::Connection conn(path);
    conn.Execute(sql, params);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }

 private:
  std::string oldProgram_;
};

}  // namespace kelvo::test
