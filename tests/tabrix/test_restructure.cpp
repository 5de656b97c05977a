// The conversion of an old-layout file to a template's structure: what is
// added, asked and kept, the rows and values carried, the progress, and the
// failures that must leave the user's file as it was.
#include "tabrix/Restructure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/DbFailures.h"
#include "support/FullDisk.h"
#include "support/NameRacer.h"
#include "support/TabrixFixture.h"
#include "support/TempDir.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Recordset.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using tabrix::Callbacks;
using tabrix::ConversionError;
using tabrix::ConversionOptions;
using tabrix::RestructureFile;
using tabrix::Step;

struct Files {
  TempDir dir;
  std::string old = dir / "Old.Xdb";
  std::string tmpl = dir / "Template.Xdb";
  Files(const std::string& oldSql = kOldSql, const std::string& tmplSql = kTemplateSql) {
    MakeDb(old, oldSql);
    MakeDb(tmpl, tmplSql);
  }
  ConversionOptions Options() const { return ConversionOptions{old, tmpl, ""}; }
};

// Converts the old file, keeping every column the template lacks.
void ConvertKeepingEveryColumn(const Files& f) {
  Callbacks keep;
  keep.deleteField = [](const std::string&, const std::string&) { return false; };
  RestructureFile(f.Options(), keep);
}

std::vector<std::string> Columns(const std::string& path, const std::string& table) {
  db::Connection conn(path, db::Connection::Mode::ReadOnly);
  std::vector<std::string> names;
  for (const db::ColumnInfo& c : db::DescribeTable(conn, table).columns) names.push_back(c.name);
  return names;
}

TEST(Restructure, AddsWhatTheOldFileLacksAndKeepsEveryRowAndValue) {
  Files f;
  std::vector<std::string> asked;
  Callbacks cb;
  cb.deleteTable = [&](const std::string& t) { asked.push_back("table " + t); return false; };
  cb.deleteField = [&](const std::string& t, const std::string& c) {
    asked.push_back("field " + t + "." + c);
    return false;
  };
  const tabrix::ConversionSummary s = RestructureFile(f.Options(), cb);
  EXPECT_EQ(asked, (std::vector<std::string>{"field Sites.Owner", "table Old_Notes"}));
  EXPECT_EQ(s.tablesCreated, 1);  // Version_Control
  EXPECT_EQ(s.columnsAdded, 2);   // Elev, Notes
  EXPECT_EQ(s.rowsCopied, 4);

  EXPECT_EQ(Columns(f.old, "Sites"),
            (std::vector<std::string>{"dbnum", "SiteID", "Lat", "Elev", "Notes", "Owner"}));
  db::Connection conn(f.old, db::Connection::Mode::ReadOnly);
  // The template's declared types and index: SiteID is VARCHAR(10) and unique.
  const db::TableInfo sites = db::DescribeTable(conn, "Sites");
  EXPECT_EQ(sites.Column("SiteID")->declaredType, "VARCHAR(10)");
  int unique = 0;
  for (const db::IndexInfo& index : sites.indexes) unique += index.unique && !index.primaryKey;
  EXPECT_EQ(unique, 1);
  EXPECT_EQ(conn.QueryValue("SELECT group_concat([dbnum] || ':' || [SiteID] || ':' || [Lat] || ':' "
                            "|| ifnull([Owner],'-') || ':' || ifnull([Elev],'-'), ' ') FROM "
                            "(SELECT * FROM [Sites] ORDER BY [dbnum])")
                .ToText(),
            "3:UFGA:29.63:Gainesville:- 7:KSAS:39.2:-:- 8:O'Hare:-1.5:x:-");
  EXPECT_EQ(conn.QueryValue("SELECT [Text] FROM [Old_Notes]").ToText(), "kept?");
  // A table new to the file comes with its structure, not the template's rows.
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Version_Control]").AsInteger(), 0);
  // New rows continue the numbering.
  db::Connection writer(f.old);
  writer.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('NEW')");
  EXPECT_EQ(writer.LastInsertId(), 9);
  EXPECT_EQ(conn.QueryValue("PRAGMA integrity_check").ToText(), "ok");
  EXPECT_FALSE(fs::exists(tabrix::WorkPathOf(f.old)));
}

TEST(Restructure, DeletesOnlyWhatTheUserAgreedTo) {
  Files f;
  Callbacks cb;
  cb.deleteTable = [](const std::string&) { return true; };
  cb.deleteField = [](const std::string&, const std::string&) { return true; };
  const tabrix::ConversionSummary s = RestructureFile(f.Options(), cb);
  EXPECT_EQ(s.tablesDeleted, 1);
  EXPECT_EQ(s.columnsDeleted, 1);
  EXPECT_EQ(Columns(f.old, "Sites"),
            (std::vector<std::string>{"dbnum", "SiteID", "Lat", "Elev", "Notes"}));
  db::Connection conn(f.old, db::Connection::Mode::ReadOnly);
  EXPECT_FALSE(db::FindTable(conn, "Old_Notes"));
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites]").AsInteger(), 3);
}

TEST(Restructure, NamesDifferingOnlyInCaseAreTheSameAndNeverOfferedForDeletion) {
  // The old file spells the table and a column in other letter case and has
  // no dbnum: its rows are numbered in their stored order.
  Files f("CREATE TABLE [SITES] ([siteid] VARCHAR(10), [LAT] DOUBLE);"
          "INSERT INTO [SITES] VALUES ('B', 2), ('A', 1);");
  int questions = 0;
  Callbacks cb;
  cb.deleteTable = [&](const std::string&) { return ++questions, true; };
  cb.deleteField = [&](const std::string&, const std::string&) { return ++questions, true; };
  RestructureFile(f.Options(), cb);
  EXPECT_EQ(questions, 0);
  db::Connection conn(f.old, db::Connection::Mode::ReadOnly);
  EXPECT_EQ(conn.QueryValue("SELECT group_concat([dbnum] || [SiteID] || [Lat], ' ') FROM "
                            "(SELECT * FROM [Sites] ORDER BY [dbnum])")
                .ToText(),
            "1B2.0 2A1.0");
  EXPECT_TRUE(db::DescribeTable(conn, "Sites").Column("dbnum")->autoIncrement);
}

TEST(Restructure, ProgressRunsFromOneToTenThenWithTheRowsCopiedAndEndsAtAHundred) {
  const struct { int tables; int step; } steps[] = {{34, 1}, {17, 2}, {2, 21}, {85, 0}, {100, 0}};
  for (const auto& c : steps) EXPECT_EQ(tabrix::ProgressStep(c.tables), c.step) << c.tables;
  EXPECT_THROW(tabrix::ProgressStep(0), ConversionError);

  Files f;
  std::vector<float> bar;
  Callbacks cb;
  cb.progress = [&](float v) { bar.push_back(v); };
  RestructureFile(f.Options(), cb);
  // Two template tables: step 21, so the copy ends at 10 + 4 x 21 = 94.
  EXPECT_EQ(bar, (std::vector<float>{1, 10, 94, 100}));

  // A large file: the bar moves with the rows copied, never back.
  Files big;
  {
    db::Connection conn(big.old);
    db::Transaction tx(conn);
    for (int i = 0; i < 20000; ++i)
      conn.Execute("INSERT INTO [Sites] ([SiteID],[Lat]) VALUES (?, ?)",
                   {"R" + std::to_string(i), i * 0.001});
    tx.Commit();
  }
  bar.clear();
  RestructureFile(big.Options(), cb);
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_GE(std::count_if(bar.begin(), bar.end(), [](float v) { return v > 10 && v < 94; }), 50);
  EXPECT_EQ(bar.back(), 100);
}

// Every failure leaves the user's file byte for byte as it was and no work
// file behind, and says why with an error number.
TEST(Restructure, FailuresLeaveTheOldFileAsItWas) {
  Files f;
  const std::string before = Bytes(f.old);
  fs::create_directories(f.dir / "folder.Xdb");
  ASSERT_EQ(::mkfifo((f.dir / "pipe.Xdb").c_str(), 0644), 0);
  std::ofstream(f.dir / "text.Xdb") << "not a database";
  MakeDb(f.dir / "Empty.Xdb", "");
  MakeDb(f.dir / "Narrow.Xdb",
         "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
         " [SiteID] VARCHAR(3) NOT NULL, [Lat] SMALLINT);");
  const struct {
    const char* name;
    std::string old, tmpl;
    int number;
    const char* says;
  } cases[] = {
      {"no file chosen", "", f.tmpl, tabrix::kErrFileNotFound, "File not found"},
      {"missing file", f.dir / "None.Xdb", f.tmpl, tabrix::kErrFileNotFound, "None.Xdb"},
      {"a folder", f.dir / "folder.Xdb", f.tmpl, tabrix::kErrFileAccess,
       "folder.Xdb' is a folder, not a file"},
      {"a pipe", f.dir / "pipe.Xdb", f.tmpl, tabrix::kErrFileAccess,
       "pipe.Xdb' is a pipe (FIFO), not a file"},
      {"a device", "/dev/zero", f.tmpl, tabrix::kErrFileAccess, "'/dev/zero' is a device"},
      {"a pipe as template", f.old, f.dir / "pipe.Xdb", tabrix::kErrFileAccess, "is a pipe"},
      {"not a database", f.dir / "text.Xdb", f.tmpl, tabrix::kErrFileAccess, "text.Xdb"},
      {"template not a database", f.old, f.dir / "text.Xdb", tabrix::kErrFileAccess, "text.Xdb"},
      {"the template itself", f.old, f.old, tabrix::kErrBadInput, "template itself"},
      {"template without tables", f.old, f.dir / "Empty.Xdb", tabrix::kErrBadInput, "no tables"},
      {"values the template refuses", f.old, f.dir / "Narrow.Xdb", tabrix::kErrRowRefused,
       "table 'Sites', row 3: field 'SiteID', value 'UFGA'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      RestructureFile(ConversionOptions{c.old, c.tmpl, ""}, Callbacks{});
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(Bytes(f.old), before);
    EXPECT_FALSE(fs::exists(tabrix::WorkPathOf(f.old)));
  }
}

TEST(Restructure, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
  for (Step failing : {Step::Check, Step::Backup, Step::Plan, Step::Create, Step::CopyRows,
                       Step::Verify, Step::Replace}) {
    SCOPED_TRACE(static_cast<int>(failing));
    Files f;
    const std::string before = Bytes(f.old);
    ConversionOptions options = f.Options();
    options.backupPath = f.dir / "Copy.Xdb";
    Callbacks cb;
    cb.onStep = [failing](Step s) {
      if (s == failing) throw std::runtime_error("disk full");
    };
    try {
      RestructureFile(options, cb);
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos);
    }
    EXPECT_EQ(Bytes(f.old), before);
    EXPECT_FALSE(fs::exists(tabrix::WorkPathOf(f.old)));
    // The copy, once made, holds the unconverted file.
    if (fs::exists(options.backupPath)) {
      EXPECT_EQ(Bytes(options.backupPath), before);
    }
  }
}

// The new file is made under a work name the user never gave: a full disk
// while it is written is told of the user's file.
TEST(Restructure, AFullDiskIsToldOfTheUsersFileNotOfTheWorkFile) {
  Files f;
  const std::string before = Bytes(f.old);
  const std::string work = tabrix::WorkPathOf(f.old);
  try {
    FailingFiles full(DbFailure::Full, {work});
    RestructureFile(f.Options(), Callbacks{});
    ADD_FAILURE() << "converted";
  } catch (const ConversionError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("'" + f.old + "' cannot be written: the disk is full"), std::string::npos)
        << text;
    EXPECT_EQ(text.find(".new~"), std::string::npos) << text;
  }
  EXPECT_EQ(Bytes(f.old), before);
  EXPECT_FALSE(fs::exists(work));
}

// The converted file and the copy are made new beside the user's file: a link
// put at a work file's name by somebody else (once the conversion removed
// what stood there, or in place of the work file before the engine writes
// it) is never written through, nor put in place of the user's file. The
// conversion stops naming the work file, or the converted file it is the
// work file of; the user's file, the file the link leads to and the link
// stay as they were.
TEST(Restructure, AWorkFileIsNeverWrittenThroughALink) {
  const struct {
    const char* name;
    bool copy;      // the copy's work file, else the converted file's
    bool atCreate;  // in place of the work file before the engine writes it
    const char* says;
  } cases[] = {
      {"the converted file's, before it is made", false, false, "is a symbolic link"},
      {"the copy's, before it is made", true, false, "is a symbolic link"},
      {"the converted file's, before the engine writes it", false, true, "cannot be written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files f;
    const std::string thesis = f.dir / "Thesis.Xdb";  // a database the engine would write
    MakeDb(thesis, "CREATE TABLE [Chapters] ([Title] TEXT); INSERT INTO [Chapters] VALUES ('one');");
    const std::string before = Bytes(f.old), thesisBefore = Bytes(thesis);
    ConversionOptions options = f.Options();
    if (c.copy) options.backupPath = f.dir / "Copy.Xdb";
    const std::string work = c.copy ? db::ReplacementWorkPathOf(options.backupPath)
                                    : tabrix::WorkPathOf(f.old);
    const auto plant = [&](const std::string& at) {
      if (at == work) fs::create_symlink(thesis, at);
    };
    if (!c.atCreate) db::SetWorkFileHook(plant);
    Callbacks cb;
    cb.onStep = [&](Step s) {
      if (!c.atCreate || s != Step::Create) return;
      fs::remove(work);
      plant(work);
    };
    try {
      RestructureFile(options, cb);
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find(c.atCreate ? "'" + f.old + "'" : "'" + work + "'"), std::string::npos)
          << text;
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    db::SetWorkFileHook({});
    EXPECT_TRUE(Bytes(f.old) == before) << "the user's file changed";
    EXPECT_TRUE(Bytes(thesis) == thesisBefore) << "the file the link leads to changed";
    EXPECT_TRUE(fs::is_symlink(work));
    EXPECT_FALSE(fs::exists(options.backupPath));
  }
}

TEST(Restructure, TheCopyHoldsTheUnconvertedFileAndNeverReplacesAFileInUse) {
  Files f;
  const std::string before = Bytes(f.old);
  ConversionOptions options = f.Options();
  options.backupPath = f.dir / "Copy.Xdb";
  RestructureFile(options, Callbacks{});
  EXPECT_EQ(Bytes(options.backupPath), before);
  EXPECT_NE(Bytes(f.old), before);

  for (const std::string& target : {f.tmpl, f.old}) {
    const std::string tmplBytes = Bytes(f.tmpl), oldBytes = Bytes(f.old);
    options.backupPath = target;
    EXPECT_THROW(RestructureFile(options, Callbacks{}), ConversionError);
    EXPECT_EQ(Bytes(f.tmpl), tmplBytes);
    EXPECT_EQ(Bytes(f.old), oldBytes);
  }
}

// A disk that fills as the copy is written: the message names the copy once
// and says why; the user's file is not converted and no copy is left.
TEST(Restructure, ACopyThatFillsTheDiskIsNamedOnce) {
  Files f;
  const std::string before = Bytes(f.old);
  ConversionOptions options = f.Options();
  options.backupPath = f.dir / "Backup.Xdb";
  try {
    const DiskFullAfter full(1024);
    RestructureFile(options, Callbacks{});
    ADD_FAILURE() << "converted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "The copy '" + options.backupPath +
                                         "' cannot be written: the file has reached its size "
                                         "limit.");
  }
  EXPECT_EQ(Bytes(f.old), before);
  EXPECT_FALSE(fs::exists(options.backupPath));
  EXPECT_FALSE(fs::exists(db::ReplacementWorkPathOf(options.backupPath)));
}

// A conversion refused because another one is replacing the same file leaves
// that one's new file alone: the other conversion still puts it in place.
TEST(Restructure, AConversionRefusedForAFileBeingReplacedLeavesTheOtherReplacementWhole) {
  Files f;
  const std::string tmplBytes = Bytes(f.tmpl);
  db::FileReplacement other(f.old);
  other.CopyFrom(f.tmpl);
  try {
    RestructureFile(f.Options(), Callbacks{});
    ADD_FAILURE() << "a file being replaced was converted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.number(), tabrix::kErrFileInUse);
  }
  ASSERT_TRUE(fs::exists(other.WorkPath()));
  other.Commit();
  EXPECT_EQ(Bytes(f.old), tmplBytes);
}

// A template beside a folder anybody may write ("shared"), holding the
// user's file Old.Xdb, and a folder only the user may enter ("private"),
// holding the user's private file Mine.Xdb with the site PRIVATE.
struct SharedAndPrivate {
  TempDir dir;
  std::string shared, priv, tmpl, old, mine;
  SharedAndPrivate() {
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "private");
    shared = fs::canonical(dir / "shared").string();
    priv = fs::canonical(dir / "private").string();
    EXPECT_EQ(::chmod(shared.c_str(), 0777), 0);
    EXPECT_EQ(::chmod(priv.c_str(), 0700), 0);
    tmpl = dir / "Template.Xdb";
    old = shared + "/Old.Xdb";
    mine = priv + "/Mine.Xdb";
    MakeDb(tmpl, kTemplateSql);
    MakeDb(old, kOldSql);
    MakeDb(mine, std::string(kOldSql) + "INSERT INTO [Sites] ([SiteID]) VALUES ('PRIVATE');");
  }
  // No plain file anywhere in the shared folder holds the private site.
  void ExpectNoPrivateCopyShared() const {
    for (const auto& entry : fs::recursive_directory_iterator(shared)) {
      if (entry.is_regular_file() && !entry.is_symlink()) {
        EXPECT_EQ(Bytes(entry.path()).find("PRIVATE"), std::string::npos) << entry.path();
      }
    }
  }
};

// A conversion reads and replaces only the file it checked. A link to the
// user's private file put at the name just as the engine opens it, and
// another user's link at a folder of the path in a shared folder, stop it
// with a message in the program's words that names the name; the private
// file keeps every byte, and no copy of it is left in the shared folder.
// The case of another user's link, which needs root to give a link away, is
// a test of its own.
void ExpectConversionsOfOnlyTheFileChecked(bool ofAnotherUser) {
  const SharedAndPrivate files;
  const std::string &shared = files.shared, &priv = files.priv, &tmpl = files.tmpl,
                    &old = files.old, &mine = files.mine;
  const std::string before = Bytes(mine);
  const struct {
    const char* what;
    std::string path, says;
    std::function<void()> make, undo;
    bool needsRoot;
  } cases[] = {
      {"a link to the private file put at the name as the engine opens it", old,
       "'" + old + "' cannot be opened as a database: the file is no longer the file that was "
                   "checked: something else was put at its name",
       [&] {
         db::SetEngineOpenHook([&, swapped = false](const std::string& opened) mutable {
           if (opened != old || swapped) return;
           swapped = true;
           fs::rename(old, old + ".mine");
           fs::create_symlink(mine, old);
         });
       },
       [&] {
         db::SetEngineOpenHook({});
         fs::remove(old);
         fs::rename(old + ".mine", old);
       },
       false},
      {"another user's link at a folder of the path", shared + "/proj/Mine.Xdb",
       "'" + shared + "/proj/Mine.Xdb' cannot be replaced: it is reached through the folder '" +
           shared + "/proj', a symbolic link of another user (nobody) that leads to '" + priv +
           "', so the link is not followed and was left alone.",
       [&] {
         fs::create_directory_symlink(priv, shared + "/proj");
         ASSERT_EQ(::lchown((shared + "/proj").c_str(), 65534, 65534), 0);
       },
       [&] { fs::remove(shared + "/proj"); }, true},
  };
  for (const auto& c : cases) {
    if (c.needsRoot != ofAnotherUser) continue;
    SCOPED_TRACE(c.what);
    c.make();
    try {
      RestructureFile({c.path, tmpl, ""}, Callbacks{});
      ADD_FAILURE() << "converted";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    c.undo();
    EXPECT_TRUE(Bytes(mine) == before) << "the private file changed";
    files.ExpectNoPrivateCopyShared();
  }
}

TEST(Restructure, AConversionReadsAndReplacesOnlyTheFileItChecked) {
  ExpectConversionsOfOnlyTheFileChecked(false);
}

TEST(Restructure, AConversionFollowsNoLinkOfAnotherUserAtAFolderOfThePath) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ExpectConversionsOfOnlyTheFileChecked(true);
}

// Another user races conversions for the name in a shared folder anybody
// may write: over and over it swaps the user's file with its own link to
// the user's private file, while the user converts the file 30 times. Each
// conversion converts the user's file or is refused in the program's words;
// the private file keeps every byte, and no copy of it is ever left in the
// shared folder.
TEST(Restructure, ARacerSwappingTheNameNeverLeadsAConversionElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "racing as another user needs root";
  const SharedAndPrivate files;
  const std::string &tmpl = files.tmpl, &old = files.old, &mine = files.mine,
                    link = files.shared + "/.racer";
  fs::create_symlink(mine, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const std::string before = Bytes(mine);
  int converted = 0, refused = 0;
  {
    NameRacer racer(old, link);
    ASSERT_TRUE(racer.Ready());
    for (int i = 0; i < 30; ++i) {
      try {
        RestructureFile({old, tmpl, ""}, Callbacks{});
        ++converted;
      } catch (const ConversionError& e) {
        ++refused;
        const std::string text = e.what();
        EXPECT_TRUE(text.find("of another user (nobody)") != std::string::npos ||
                    text.find("something else was put at its name") != std::string::npos)
            << text;
      }
    }
  }
  RecordProperty("converted", converted);
  RecordProperty("refused", refused);
  EXPECT_TRUE(Bytes(mine) == before) << "the private file changed";
  files.ExpectNoPrivateCopyShared();
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// A column the user keeps keeps its whole declaration (collation, default,
// required) and its index; a value a Single field can hold is copied as it
// was stored, not rounded to 32 bits.
TEST(Restructure, AKeptColumnKeepsItsDeclarationAndIndexAndValuesAreCopiedAsStored) {
  Files f(
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL, [Lat] REAL,"
      " [Owner] VARCHAR(30) COLLATE NOCASE NOT NULL DEFAULT 'none', [Tag] VARCHAR(5));"
      "CREATE INDEX [Sites_Owner] ON [Sites] ([Owner]);"
      "INSERT INTO [Sites] ([SiteID],[Lat],[Owner]) VALUES ('UFGA', 33.262, 'Abc'),"
      " ('KSAS', 0.1, 'Other');",
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL, [Lat] REAL, [Elev] SMALLINT);");
  ConvertKeepingEveryColumn(f);

  db::Connection conn(f.old);
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites] WHERE [Owner] = 'abc'").AsInteger(), 1);
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [sqlite_schema] WHERE [type] = 'index' AND"
                            " [name] = 'Sites_Owner'")
                .AsInteger(),
            1);
  conn.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('NEW')");
  EXPECT_EQ(conn.QueryValue("SELECT [Owner] FROM [Sites] WHERE [SiteID] = 'NEW'").ToText(), "none");
  EXPECT_THROW(conn.Execute("INSERT INTO [Sites] ([SiteID],[Owner]) VALUES ('X', NULL)"),
               db::Error);
  EXPECT_EQ(conn.QueryValue("SELECT [Lat] FROM [Sites] WHERE [SiteID] = 'UFGA'").AsReal(), 33.262);
  EXPECT_EQ(conn.QueryValue("SELECT [Lat] FROM [Sites] WHERE [SiteID] = 'KSAS'").AsReal(), 0.1);
}

// A kept column keeps its indexes whatever their names hold (a blank, a
// quote, a bracket), each made from its own statement.
TEST(Restructure, AKeptColumnKeepsEveryIndexWhateverItsName) {
  Files f(
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL, [Owner] VARCHAR(30), [Tag] VARCHAR(5));"
      "CREATE INDEX [Sites Owner] ON [Sites] ([Owner]);"
      "CREATE UNIQUE INDEX \"Owner \"\"and\"\" tag\" ON [Sites] ([Owner], [Tag]);"
      "CREATE INDEX [Tag(1)] ON [Sites] ([Tag]);"
      "INSERT INTO [Sites] ([SiteID],[Owner],[Tag]) VALUES ('UFGA', 'Abc', 'a');",
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL);");
  ConvertKeepingEveryColumn(f);

  db::Connection conn(f.old);
  std::vector<std::string> indexes;
  db::Recordset rs(conn, "SELECT [name] FROM [sqlite_schema] WHERE [type] = 'index' ORDER BY [name]");
  for (; !rs.Eof(); rs.MoveNext()) indexes.push_back(rs.GetValue(0).ToText());
  EXPECT_EQ(indexes, (std::vector<std::string>{"Owner \"and\" tag", "Sites Owner", "Tag(1)"}));
  EXPECT_THROW(conn.Execute("INSERT INTO [Sites] ([SiteID],[Owner],[Tag]) VALUES ('X', 'Abc', 'a')"),
               db::Error);
}

// A kept column's collation is the one its declaration gives, never words
// inside its default text or a check: an unknown name there does not stop
// the conversion, and "RTRIM" there does not make the column ignore
// trailing blanks.
TEST(Restructure, AKeptColumnsCollationIsNeverReadFromItsDefaultText) {
  Files f(
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL,"
      " [A] VARCHAR(20) DEFAULT 'COLLATE xyz', [B] VARCHAR(20) DEFAULT 'see COLLATE RTRIM',"
      " [C] VARCHAR(20) COLLATE NOCASE DEFAULT 'COLLATE RTRIM',"
      " [D] VARCHAR(20) CHECK ([D] COLLATE RTRIM <> 'z'));"
      "INSERT INTO [Sites] ([SiteID],[A],[B],[C],[D]) VALUES ('S1', 'Ab', 'x ', 'Ab', 'y ');",
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL);");
  ConvertKeepingEveryColumn(f);

  db::Connection conn(f.old);
  const struct {
    const char* column;
    const char* probe;
    long long matches;  // rows equal to the probe under the column's collation
  } cases[] = {{"A", "ab", 0}, {"B", "x", 0}, {"C", "ab", 1}, {"D", "y", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites] WHERE [" + std::string(c.column) +
                                  "] = ?",
                              {db::Value(c.probe)})
                  .AsInteger(),
              c.matches);
  }
  conn.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('NEW')");
  EXPECT_EQ(conn.QueryValue("SELECT [A] FROM [Sites] WHERE [SiteID] = 'NEW'").ToText(),
            "COLLATE xyz");
}

// Kept columns whose type and default are 100,000 characters long: the
// conversion ends, and each keeps what its rule accepts (a type that is a
// name, a quoted text) and drops what it refuses (a size that is no whole
// number, a blob), as it does for short texts.
TEST(Restructure, KeptColumnsWithAHundredThousandCharacterTypeAndDefault) {
  // A name of letters that SQLite and the layer read as a text type.
  const std::string type = "TEXT" + std::string(99996, 'T'), text(100000, 'd'),
                    hex(100000, 'A');
  Files f(
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL,"
      " [Kept] " + type + " DEFAULT '" + text + "',"
      " [Plain] " + type + "(1.5) DEFAULT X'" + hex + "');"
      "INSERT INTO [Sites] ([SiteID]) VALUES ('UFGA');",
      "CREATE TABLE [Sites] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
      " [SiteID] VARCHAR(10) COLLATE NOCASE NOT NULL);");
  ConvertKeepingEveryColumn(f);

  db::Connection conn(f.old);
  const db::TableInfo sites = db::DescribeTable(conn, "Sites");
  ASSERT_NE(sites.Column("Kept"), nullptr);
  // (Compared as flags: a failure would print the texts whole.)
  EXPECT_TRUE(sites.Column("Kept")->declaredType == type);
  EXPECT_TRUE(sites.Column("Kept")->defaultValue == "'" + text + "'");
  ASSERT_NE(sites.Column("Plain"), nullptr);
  EXPECT_EQ(sites.Column("Plain")->declaredType, "");
  EXPECT_FALSE(sites.Column("Plain")->defaultValue.has_value());
  EXPECT_EQ(conn.QueryValue("SELECT length([Kept]) FROM [Sites] WHERE [SiteID] = 'UFGA'").AsInteger(),
            100000);
  conn.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('NEW')");
  EXPECT_TRUE(conn.QueryValue("SELECT [Kept] FROM [Sites] WHERE [SiteID] = 'NEW'").ToText() == text);
}

// A file of another kind than the template's (a weather file given the
// experiment template) is refused as the version check refuses it, and left
// as it was; a file of no kind yet (an empty older file) is converted.
TEST(Restructure, AFileOfAnotherKindIsRefusedWithWhatItIs) {
  TempDir dir;
  const std::string weather = dir / "Weather.Wdb", empty = dir / "Empty.Xdb";
  const std::string tmpl = dir / "Template.Xdb";
  MakeDb(tmpl,
         "CREATE TABLE [Experiments] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
         " [ExpID] DOUBLE, [Title] VARCHAR(50) COLLATE NOCASE);");
  MakeDb(weather,
         "CREATE TABLE [Stations] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
         " [StationID] VARCHAR(10) COLLATE NOCASE);"
         "CREATE TABLE [Weather] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Tmax] REAL);"
         "INSERT INTO [Stations] ([StationID]) VALUES ('UFGA');");
  MakeDb(empty, "");
  const std::string before = Bytes(weather);
  try {
    RestructureFile(ConversionOptions{weather, tmpl, ""}, Callbacks{});
    ADD_FAILURE() << "converted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.number(), tabrix::kErrBadInput);
    EXPECT_NE(std::string(e.what()).find(
                  "File '" + weather + "' is not a KELVO experiment file: it has no table "
                  "'Experiments' (it holds the tables of a weather file)."),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(Bytes(weather) == before);
  EXPECT_FALSE(fs::exists(tabrix::WorkPathOf(weather)));
  // The other way round: the kind it holds takes "an" before a vowel.
  const std::string stations = dir / "Template.Wdb", trial = dir / "Trial.Wdb";
  MakeDb(stations,
         "CREATE TABLE [Stations] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
         " [StationID] VARCHAR(10) COLLATE NOCASE);");
  MakeDb(trial,
         "CREATE TABLE [Experiments] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,"
         " [ExpID] DOUBLE);");
  try {
    RestructureFile(ConversionOptions{trial, stations, ""}, Callbacks{});
    ADD_FAILURE() << "converted";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find(
                  "File '" + trial + "' is not a KELVO weather file: it has no table "
                  "'Stations' (it holds the tables of an experiment file)."),
              std::string::npos)
        << e.what();
  }

  RestructureFile(ConversionOptions{empty, tmpl, ""}, Callbacks{});
  EXPECT_EQ(Columns(empty, "Experiments"),
            (std::vector<std::string>{"dbnum", "ExpID", "Title"}));
}

}  // namespace
}  // namespace kelvo::test
