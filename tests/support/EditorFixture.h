// The fixture of the file editors' tests (soil, crop and weather): the
// program folder with the data dictionary, data files made from their
// templates, and the editor under test, closed at the end.
#pragma once

#include "support/ShellFixture.h"

#include <filesystem>
#include <string>

namespace kelvo::test {

template <class Editor>
class EditorTest : public ShellTest {
 protected:
  Editor* form = nullptr;  // the editor under test, once opened

  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb");
  }
  void TearDown() override {
    if (form) form->close();
    Flush();
    ShellTest::TearDown();
  }

  // A new data file in the test folder, copied from the template of its
  // extension ("soils.Sdb" from Template.Sdb); its path.
  std::string NewDataFile(const std::string& name) {
    const std::string path = dir / name;
    std::filesystem::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    return path;
  }
};

}  // namespace kelvo::test
