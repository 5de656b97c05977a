// Kelvo's own windows hold the files they show: another program (Tabrix's
// conversion, in a process of its own) refuses to replace a file the
// experiment list, an experiment's editor and the measured-data window have
// open, leaves it as it was, and the windows go on writing it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/ConvertChild.h"
#include "ProgramFixture.h"

namespace kelvo::test {
namespace {

TEST_F(ProgramWindows, AnotherProgramNeverReplacesAFileTheWindowsHaveOpen) {
  auto* list = MaizeList();
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  ASSERT_NE(OpenExpEditor(xdb, 20010101000000, "Maize"), nullptr);
  Click(list->cmdMsdData);
  Flush();
  const std::string before = Bytes(xdb);
  std::string message;
  EXPECT_EQ(ConvertInChild(xdb, prog + "/Template.Xdb", message), 1);
  EXPECT_NE(message.find("'" + xdb + "' is in use by another program"), std::string::npos)
      << message;
  EXPECT_EQ(Bytes(xdb), before);
  db::Connection c(xdb);
  c.Execute("UPDATE [Experiments] SET [Title] = 'Maize 2' WHERE [ExpID] = 20010101000000");
}

}  // namespace
}  // namespace kelvo::test
