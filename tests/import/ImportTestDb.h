// The fixture of the import tests: a fresh copy of a pristine template
// database in a temporary folder, input files written beside it, and row counts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"
#include "platform/db/Connection.h"

class ImportTestDb : public ::testing::Test {
 protected:
  // The template (e.g. "Template.Xdb") is copied to "Target" with its extension.
  explicit ImportTestDb(std::string templateName) : templateName_(std::move(templateName)) {}

  void SetUp() override {
    std::filesystem::path source = std::filesystem::path(KELVO_SCHEMA_BUILD_DIR) / templateName_;
    dbPath = dir / ("Target" + source.extension().string());
    std::filesystem::copy_file(source, dbPath);
    db.emplace(dbPath);
  }

  // Writes a file of the given bytes into the test's folder; returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  long Count(const std::string& table, const std::string& where = "",
             std::vector<kelvo::db::Value> params = {}) {
    return static_cast<long>(db->QueryValue("SELECT COUNT(*) FROM [" + table + "]" +
                                                (where.empty() ? "" : " WHERE " + where),
                                            std::move(params))
                                 .AsInteger());
  }

  TempDir dir;
  std::string dbPath;
  std::optional<kelvo::db::Connection> db;

 private:
  std::string templateName_;
};
