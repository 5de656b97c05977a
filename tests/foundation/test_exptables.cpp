// The one list of an experiment's tables against the experiment template:
// every table of the template that holds an ExpID column is in the list, with
// the kind its key gives, and reaches the copy and the upgrade; every table of
// the list is one of the template's.
#include "foundation/CopyExp.h"
#include "foundation/ExperimentTables.h"
#include "foundation/Upgrade.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace kelvo::test {
namespace {

const ExperimentTable* ListEntry(const std::string& name) {
  for (const ExperimentTable& t : kExperimentTableList)
    if (name == t.name) return &t;
  return nullptr;
}

template <typename Names>
bool Holds(const Names& names, const std::string& name) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const char* n) { return name == n; });
}

TEST(ExperimentTableList, HoldsEveryTableOfTheTemplateWithAnExpId) {
  db::Connection xdb(std::string(KELVO_SCHEMA_DIR) + "/Template.Xdb",
                     db::Connection::Mode::ReadOnly);
  std::vector<const char*> upgrade;
  for (const CarriedTable& t : UpgradeTables(DataFileKind::Experiment)) upgrade.push_back(t.name);

  std::set<std::string> withExpId;
  for (const db::TableInfo& table : db::ReadCatalog(xdb)) {
    if (table.ColumnIndex("ExpID") < 0) continue;
    SCOPED_TRACE(table.name);
    withExpId.insert(table.name);
    const ExperimentTable* entry = ListEntry(table.name);
    if (!entry) {
      ADD_FAILURE() << "the table holds ExpID but is missing from kExperimentTableList";
      continue;
    }
    // A component's rows (ExpID, RcID) go when the component is deleted.
    const bool componentRows =
        table.ColumnIndex("RcID") >= 0 && entry->kind != ExpTableKind::Rotation;
    EXPECT_EQ(entry->kind == ExpTableKind::Component, componentRows);
    EXPECT_TRUE(Holds(upgrade, table.name));
    EXPECT_EQ(Holds(ExperimentTables, table.name), entry->kind != ExpTableKind::Experiment);
  }
  for (const ExperimentTable& t : kExperimentTableList)
    EXPECT_EQ(withExpId.count(t.name), 1u) << t.name << " is no table of the template with ExpID";
  EXPECT_EQ(withExpId.size(), kExperimentTableList.size());
}

}  // namespace
}  // namespace kelvo::test
