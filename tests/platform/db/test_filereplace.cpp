// Replacing database files beside a killed writer's journal, copying a
// database that has one, refusing a replacement of a file in use, and the
// writer claim that keeps a second writer off a file.
#include "platform/db/FileReplace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "KilledWriter.h"
#include "foundation/TempDir.h"
#include "platform/db/Connection.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A database with one table of `rows` rows of text.
void MakeDb(const std::string& path, const std::string& table, int rows) {
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [" + table + "] (dbnum INTEGER PRIMARY KEY, t TEXT)");
  Transaction tx(c);
  for (int i = 0; i < rows; ++i)
    c.Execute("INSERT INTO [" + table + "] (t) VALUES (?)", {Value("row " + std::to_string(i))});
  tx.Commit();
}

long long Count(const std::string& path, const std::string& table) {
  Connection c(path, Connection::Mode::ReadOnly);
  return c.QueryValue("SELECT count(*) FROM [" + table + "]").AsInteger();
}

class FileReplace : public ::testing::Test {
 protected:
  TempDir dir;
  std::string target = dir / "Old.Rdb";
  std::string templ = dir / "Template.Rdb";
  void SetUp() override {
    MakeDb(target, "Results", 300);
    MakeDb(templ, "Other", 3);
  }
};

TEST_F(FileReplace, NewFileOverAKilledWritersFileDoesNotTakeItsJournal) {
  // A plain copy and rename, as the replacements did, gets the journal
  // played into the new file.
  const std::string plain = dir / "Plain.Rdb";
  MakeDb(plain, "Results", 300);
  ASSERT_TRUE(test::KillWriterMidTransaction(plain));
  fs::copy_file(templ, plain + ".tmp");
  fs::rename(plain + ".tmp", plain);
  EXPECT_NE(test::IntegrityCheck(plain), "ok");

  ASSERT_TRUE(test::KillWriterMidTransaction(target));
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  EXPECT_FALSE(fs::exists(target + "-journal"));
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  EXPECT_FALSE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_EQ(test::IntegrityCheck(target), "ok");
  EXPECT_EQ(Bytes(target), Bytes(templ));
  EXPECT_EQ(Count(target, "Other"), 3);
}

TEST_F(FileReplace, JournalsLeftBesideAMissingFileOrANonDatabaseAreNotTaken) {
  struct Case {
    const char* name;
    bool targetIsText;  // the target is a text file, else absent
  };
  for (const Case c : {Case{"Gone.Rdb", false}, Case{"Text.Rdb", true}}) {
    const std::string path = dir / c.name;
    MakeDb(path, "Results", 300);
    ASSERT_TRUE(test::KillWriterMidTransaction(path));
    fs::remove(path);
    if (c.targetIsText) std::ofstream(path) << "not a database";
    EXPECT_EQ(CopyFileReplacing(templ, path), "") << c.name;
    EXPECT_FALSE(fs::exists(path + "-journal")) << c.name;
    EXPECT_EQ(test::IntegrityCheck(path), "ok") << c.name;
    EXPECT_EQ(Bytes(path), Bytes(templ)) << c.name;
  }
}

TEST_F(FileReplace, CopyOfAFileWithAHotJournalIsTheFileBeforeTheKilledTransaction) {
  const std::string before = Bytes(target);
  ASSERT_TRUE(test::KillWriterMidTransaction(target));
  ASSERT_NE(Bytes(target), before);
  const std::string copy = dir / "Copy.Rdb";
  EXPECT_EQ(CopyFileReplacing(target, copy), "");
  // The source was rolled back first, so both are the file as it was.
  EXPECT_FALSE(fs::exists(target + "-journal"));
  EXPECT_EQ(test::IntegrityCheck(copy), "ok");
  EXPECT_EQ(Count(copy, "Results"), 300);
  EXPECT_EQ(Bytes(copy), before);
  EXPECT_EQ(Bytes(target), before);
  // What is not a database is copied as it stands.
  std::ofstream(dir / "notes.txt") << "some text";
  EXPECT_EQ(CopyFileReplacing(dir / "notes.txt", dir / "notes2.txt"), "");
  EXPECT_EQ(Bytes(dir / "notes2.txt"), "some text");
}

TEST_F(FileReplace, FileInUseOrMissingSourceLeavesTheTargetAsItWas) {
  const std::string before = Bytes(target);
  {
    Connection writer(target);
    Transaction tx(writer);
    writer.Execute("INSERT INTO [Results] (t) VALUES ('open')");
    const std::string failure = CopyFileReplacing(templ, target);
    EXPECT_NE(failure.find("in use"), std::string::npos) << failure;
  }
  EXPECT_EQ(Bytes(target), before);
  EXPECT_NE(CopyFileReplacing(dir / "none.Rdb", target), "");
  EXPECT_EQ(Bytes(target), before);
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  // A work file dropped before its commit is removed.
  {
    FileReplacement r(target);
    r.CopyFrom(templ);
    EXPECT_TRUE(fs::exists(r.WorkPath()));
  }
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  EXPECT_EQ(Bytes(target), before);
}

TEST_F(FileReplace, WriterClaimRefusesASecondClaimAndAReplacementInThisProcessAndAnother) {
  std::string why;
  auto first = WriterClaim::TryClaim(target, why);
  ASSERT_NE(first, nullptr) << why;
  EXPECT_TRUE(WriterClaim::IsClaimed(target));
  EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
  EXPECT_NE(why.find("a run is writing"), std::string::npos) << why;
  EXPECT_NE(CopyFileReplacing(templ, target).find("a run is writing"), std::string::npos);
  first.reset();
  EXPECT_FALSE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_FALSE(WriterClaim::IsClaimed(target));

  // Another process holds the claim until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string w;
    auto claim = WriterClaim::TryClaim(target, w);
    const char c = claim ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
  EXPECT_NE(CopyFileReplacing(templ, target), "");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The killed holder's lock file stays, its lock does not.
  EXPECT_TRUE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_NE(WriterClaim::TryClaim(target, why), nullptr) << why;
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace kelvo::db
