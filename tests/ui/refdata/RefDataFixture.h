// The fixture of the reference-data window tests: a program folder with the
// generated databases, the scripted user interface, the main window with the
// windows installed, experiment files made from the template, and typing
// into a data grid the way a user does.
#pragma once

#include "support/GridDriver.h"
#include "support/Files.h"
#include "support/ShellFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/qt/DataGrid.h"
#include "ui/shell/frmListExp.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {

class RefDataTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    Main();
    // Focus moves (which write some grids) need the window to be active.
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
    InstallReferenceEditors();
  }
  void TearDown() override {
    main.reset();
    ExpListHooks() = {};
    Flush();
    ShellTest::TearDown();
  }

  // A new experiment file (and its results file) from the templates.
  std::string NewXdb(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string path = dir / name;
    fs::copy_file(prog + "/Template.Xdb", path);
    fs::copy_file(prog + "/Template.Rdb", path.substr(0, path.size() - 4) + ".Rdb");
    return path;
  }
  static void Exec(const std::string& path, const std::string& sql,
                   const std::vector<db::Value>& params = {}) {
    db::Connection conn(path);
    conn.Execute(sql, params);
  }
  static db::Value Query(const std::string& path, const std::string& sql,
                         const std::vector<db::Value>& params = {}) {
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    return conn.QueryValue(sql, params);
  }

  // The texts of the messages shown since the last call, which forgets them.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts = MessageTexts();
    ui.messages.clear();
    return texts;
  }

  static QString Cell(qt::DataGrid* grid, int row, const QString& column) {
    return grid->model()->data(grid->model()->index(row, Column(grid, column))).toString();
  }
};

}  // namespace kelvo::test
