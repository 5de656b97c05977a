// The management-parameter window opened from the main window's menu on the
// generated Kelvo.Gdb: its six tabs, a fertilizer code added, named, copied
// and deleted through the buttons, codes already in use refused, and a
// missing system database.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <filesystem>

#include "RefDataFixture.h"
#include "support/DeadControls.h"
#include "support/UiActions.h"
#include "ui/refdata/frmManParam.h"

namespace kelvo::test {
namespace {

class ManParamTest : public RefDataTest {
 protected:
  std::string gdb;

  void SetUp() override {
    RefDataTest::SetUp();
    gdb = prog + "/Kelvo.Gdb";
  }
  frmManParam* OpenFromMenu() {
    ChooseMenuEntry(main->mnuUtilManPar);
    QMdiSubWindow* sub = main->FindChild("Management Parameters");
    return sub ? qobject_cast<frmManParam*>(sub->widget()) : nullptr;
  }
  long long Rows(const std::string& table, const std::string& where = "1 = 1",
                 const std::vector<db::Value>& params = {}) {
    return Count(gdb, "SELECT COUNT(*) FROM [" + table + "] WHERE " + where, params);
  }
};

TEST_F(ManParamTest, OpensOnTheKineticTabWithTheSixTables) {
  frmManParam* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Management Parameters");
  ASSERT_EQ(w->SSTab1->count(), 6);
  const char* const captions[] = {"Fertilizer", "Irrigation", "Residue", "Tillage", "Crop",
                                  "SB Kinetic"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w->SSTab1->tabText(i), captions[i]);
  EXPECT_EQ(w->SSTab1->currentIndex(), 5);
  // Each grid shows its table's rows and the empty line for a new one.
  for (const auto& t : w->tabs)
    EXPECT_EQ(t.dg->model()->rowCount(), Rows(t.table) + 1) << t.table;
  EXPECT_EQ(w->dg_SBKinetic->model()->rowCount(), 4);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(UnconnectedControls(w), std::vector<std::string>{});

  const auto before = main->mdiArea()->subWindowList().size();
  EXPECT_EQ(OpenFromMenu(), w);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), before);
}

TEST_F(ManParamTest, FertilizerCodeIsAddedNamedCopiedAndDeleted) {
  frmManParam* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  ClickTab(w->SSTab1, "Fertilizer");
  EXPECT_TRUE(w->dg_Fert->isVisible());
  const long long before = Rows("Fert_Par");
  ASSERT_GT(before, 0);
  const std::string used = Query(gdb, "SELECT [Code] FROM [Fert_Par] ORDER BY [dbnum]").ToText();

  // "+" asks for a code; one in use (in any letter case) is refused.
  std::string lower = used;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  ui.inputs = {lower, "FE999"};
  Click(w->cmdAddFert);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"The code '" + lower +
                                                     "' is already in use, please specify another."});
  ASSERT_EQ(Rows("Fert_Par"), before + 1);
  EXPECT_EQ(Query(gdb, "SELECT [Name] FROM [Fert_Par] WHERE [Code] = 'FE999'").ToText(), " ");
  EXPECT_EQ(w->dg_Fert->currentIndex().row(), before) << "the new row is the current one";
  EXPECT_TRUE(w->dg_Fert->hasFocus());

  // The name typed over the blank is written at once.
  TypeInto(w->dg_Fert, static_cast<int>(before), "Name", "Test nitrate");
  TypeInto(w->dg_Fert, static_cast<int>(before), "NO3Frac", "1");
  EXPECT_EQ(Query(gdb, "SELECT [Name] FROM [Fert_Par] WHERE [Code] = 'FE999'").ToText(),
            "Test nitrate");
  // A code typed over with one in use is refused and the row keeps its own;
  // the rows are shown again after the cell editor has closed, not under it.
  static std::vector<std::string> qtWarnings;
  qtWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) {
        qtWarnings.push_back(text.toStdString());
      });
  TypeInto(w->dg_Fert, static_cast<int>(before), "Code", QString::fromStdString(used));
  QApplication::processEvents();
  qInstallMessageHandler(previous);
  for (const std::string& text : qtWarnings)
    EXPECT_EQ(text.find("does not belong to this view"), std::string::npos) << text;
  std::vector<std::string> refused = TakeMessages();
  ASSERT_EQ(refused.size(), 1u);
  // The field as the grid heads it, without the table.
  EXPECT_EQ(refused[0], "Another row has the same Code.");
  EXPECT_EQ(Rows("Fert_Par", "[Code] = 'FE999'"), 1);
  EXPECT_EQ(Cell(w->dg_Fert, static_cast<int>(before), "Code"), "FE999");

  // "C" copies the current row under a new code.
  w->DC_Fert->MoveLast();
  ui.inputs = {"FE999", "FE998"};
  Click(w->cmdCopy_Fert);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                "The code 'FE999' is already in use, please specify another."});
  EXPECT_EQ(Rows("Fert_Par", "[Code] = 'FE998' AND [Name] = 'Test nitrate' AND [NO3Frac] = 1"), 1);

  // "-" asks first; No (the default, what Enter answers) keeps the row, Yes
  // deletes it.
  w->DC_Fert->MoveLast();
  Click(w->cmdRemoveFert);
  EXPECT_EQ(Rows("Fert_Par", "[Code] = 'FE998'"), 1);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdRemoveFert);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Delete current record?", "Delete current record?"}));
  EXPECT_EQ(Rows("Fert_Par", "[Code] = 'FE998'"), 0);
  EXPECT_EQ(Rows("Fert_Par"), before + 1);

  // A cancelled prompt adds nothing.
  ui.inputs = {std::nullopt};
  Click(w->cmdAddFert);
  EXPECT_EQ(Rows("Fert_Par"), before + 1);
}

// Each grid ends in an empty line, marked "*", where a new row is typed: a
// key typed there adds the row to Kelvo.Gdb at once and a new line follows;
// a key in use adds nothing and says why; "-" on the line asks nothing and
// deletes nothing, and "C" there has no row to copy.
TEST_F(ManParamTest, ANewRowIsTypedIntoTheEmptyLineAtTheEndOfEachGrid) {
  frmManParam* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  const struct {
    const char* key;
    const char* typed;
  } keys[frmManParam::kTabs] = {{"Code", "FE900"}, {"Code", "IR900"}, {"Code", "RE900"},
                                {"Code", "TI900"}, {"Code", "ZZ"},    {"Element", "S"}};
  for (int i = 0; i < frmManParam::kTabs; ++i) {
    const frmManParam::ParamTab& t = w->tabs[static_cast<std::size_t>(i)];
    const auto& c = keys[i];
    SCOPED_TRACE(t.table);
    ClickTab(w->SSTab1, t.caption);
    const int rows = static_cast<int>(Rows(t.table));
    const QAbstractItemModel* m = t.dg->model();
    ASSERT_EQ(m->rowCount(), rows + 1);
    EXPECT_EQ(m->headerData(rows, Qt::Vertical).toString(), "*");
    EXPECT_EQ(Cell(t.dg, rows, c.key), "");

    TypeInto(t.dg, rows, c.key, c.typed);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(Rows(t.table, std::string("[") + c.key + "] = ?", {std::string(c.typed)}), 1);
    EXPECT_EQ(Rows(t.table), rows + 1);
    ASSERT_EQ(m->rowCount(), rows + 2);
    EXPECT_EQ(Cell(t.dg, rows, c.key), c.typed);
    EXPECT_EQ(m->headerData(rows, Qt::Vertical).toString(), QString::number(rows + 1));
    EXPECT_EQ(m->headerData(rows + 1, Qt::Vertical).toString(), "*");

    // The same key again in the new line is refused; nothing is added.
    TypeInto(t.dg, rows + 1, c.key, c.typed);
    const std::vector<std::string> refused = TakeMessages();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "Another row has the same " + std::string(c.key) + ".");
    EXPECT_EQ(Rows(t.table), rows + 1);
    EXPECT_EQ(m->rowCount(), rows + 2);
    EXPECT_EQ(Cell(t.dg, rows + 1, c.key), "");

    // On the line there is no current row: "-" asks nothing, "C" copies nothing.
    ClickCell(t.dg, rows + 1, c.key);
    Click(t.remove);
    Click(t.copy);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"An Error has occured while copying "
                                                       "record.  A record must be selected to "
                                                       "be copied."});
    EXPECT_EQ(Rows(t.table), rows + 1);
  }

  // The rest of the new fertilizer row is typed into the row the line became.
  ClickTab(w->SSTab1, "Fertilizer");
  const int added = static_cast<int>(Rows("Fert_Par")) - 1;
  TypeInto(w->dg_Fert, added, "Name", "Slow urea");
  EXPECT_EQ(Query(gdb, "SELECT [Name] FROM [Fert_Par] WHERE [Code] = 'FE900'").ToText(),
            "Slow urea");
}

TEST_F(ManParamTest, KineticRowsAreKeyedByTheirElement) {
  frmManParam* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  ui.inputs = {"n", "CN", "K"};
  Click(w->CmdAddSBK);
  EXPECT_EQ(TakeMessages(),
            (std::vector<std::string>{"The element 'n' is already in use, please specify another.",
                                      "The element can have at most 1 characters, please respecify."}));
  EXPECT_EQ(Rows("Soil_Bio_Kinetic_Par", "[Element] = 'K'"), 1);
  EXPECT_EQ(w->dg_SBKinetic->model()->rowCount(), 5);  // four rows and the new-row line
}

TEST_F(ManParamTest, MissingSystemDatabaseIsSaid) {
  std::filesystem::remove(gdb);
  EXPECT_EQ(OpenFromMenu(), nullptr);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"Global file not found: " + gdb + "'.  Cannot continue."});
  Flush();
  EXPECT_EQ(main->FindChild("Management Parameters"), nullptr);
}

}  // namespace
}  // namespace kelvo::test
