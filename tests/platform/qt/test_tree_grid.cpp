// The tree view's keys, indexes and images, and the flexible grid's text
// access, format string and current cell.
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/qt/FlexGrid.h"
#include "platform/qt/TreeView.h"
#include "support/PersonInput.h"

using kelvo::qt::FlexGrid;
using kelvo::qt::FlexGridModel;
using kelvo::qt::TreeView;

namespace {

// The pixmap is filled, so the icon is not null and a node's icon can be tested with isNull().
QIcon Square(Qt::GlobalColor colour) {
  QPixmap p(8, 8);
  p.fill(colour);
  return QIcon(p);
}

// The results window's fixed part of the tree: three roots and layer nodes.
void AddRoots(TreeView& tree) {
  // Images are numbered from 1 in the order added: uncheck is 1 and checked is 2. They come before
  // the nodes because AddNode refuses an image number that does not exist yet.
  tree.AddImage("uncheck", Square(Qt::white));
  tree.AddImage("checked", Square(Qt::black));
  tree.AddNode("", "Exp", "Experiments", 1);
  tree.SetKey(tree.AddNode("", "", "Module"), "Mod");
  tree.AddNode("", "Lay", "Layers", 1);
  // The three roots take indexes 1 to 3, so these keys, lay4 to lay6, match the nodes' own
  // indexes.
  for (int i = 4; i <= 6; ++i) tree.AddNode("Lay", "lay" + QString::number(i), "L", 1);
}

}  // namespace

TEST(TreeView, NodesByKeyIndexAndParent) {
  TreeView tree;
  AddRoots(tree);
  EXPECT_EQ(tree.NodeCount(), 6);
  EXPECT_EQ(tree.ImageIndex("checked"), 2);
  // Image numbers start at 1, which leaves 0 to mean no such image here, and no image set on a
  // node below.
  EXPECT_EQ(tree.ImageIndex("none"), 0);
  QTreeWidgetItem* mod = tree.NodeByKey("Mod");
  ASSERT_NE(mod, nullptr);
  EXPECT_EQ(tree.IndexOf(mod), 2);
  EXPECT_EQ(tree.ImageOf(mod), 0);
  EXPECT_EQ(tree.Node(5)->parent(), tree.NodeByKey("Lay"));
  EXPECT_EQ(tree.KeyOf(tree.Node(5)), "lay5");
  EXPECT_EQ(tree.topLevelItemCount(), 3);

  QTreeWidgetItem* exp = tree.AddNode("Exp", "Exp7", "1: Trial", 2);
  // The index follows the order of adding, not the place in the tree: this child of the first root
  // comes after the six existing nodes.
  EXPECT_EQ(tree.IndexOf(exp), 7);
  EXPECT_EQ(tree.ImageOf(exp), 2);
  EXPECT_FALSE(exp->icon(0).isNull());
  tree.SetImage(exp, 1);
  EXPECT_EQ(tree.ImageOf(exp), 1);
}

TEST(TreeView, RefusesDuplicateKeysUnknownParentsAndImages) {
  TreeView tree;
  AddRoots(tree);
  EXPECT_THROW(tree.AddNode("", "Exp", "again"), std::invalid_argument);
  EXPECT_THROW(tree.AddNode("Nope", "x", "child"), std::invalid_argument);
  // Only images 1 and 2 were added, so 3 is refused.
  EXPECT_THROW(tree.AddNode("", "y", "image", 3), std::invalid_argument);
  EXPECT_THROW(tree.SetKey(tree.NodeByKey("Lay"), "Mod"), std::invalid_argument);
  EXPECT_EQ(tree.NodeCount(), 6) << "nothing added by a refused call";
  // A refused node must not leave its key behind.
  EXPECT_EQ(tree.NodeByKey("x"), nullptr);
  // An empty key means no key, so two such nodes do not clash and the count goes from 6 to 8.
  tree.AddNode("", "", "no key");
  tree.AddNode("", "", "no key either");
  EXPECT_EQ(tree.NodeCount(), 8);
}

TEST(TreeView, RemovingANodeRemovesItsSubtreeAndRenumbers) {
  TreeView tree;
  AddRoots(tree);
  tree.AddNode("Mod", "WaterBal", "WaterBal");
  tree.AddNode("WaterBal", "SW", "SW", 1);
  QTreeWidgetItem* last = tree.AddNode("Exp", "Exp9", "1: Trial", 2);
  tree.RemoveNode(tree.NodeByKey("WaterBal"));
  EXPECT_EQ(tree.NodeByKey("SW"), nullptr);
  EXPECT_EQ(tree.NodeByKey("WaterBal"), nullptr);
  EXPECT_EQ(tree.NodeCount(), 7);
  // The three nodes added took indexes 7, 8 and 9. Removing WaterBal takes SW with it, so the last
  // one moves from 9 to 7.
  EXPECT_EQ(tree.IndexOf(last), 7);
  tree.AddNode("Mod", "SW", "SW again");  // the key is free again
  tree.ClearNodes();
  EXPECT_EQ(tree.NodeCount(), 0);
  EXPECT_EQ(tree.NodeByKey("Exp"), nullptr);
}

TEST(TreeView, ClickingANodeSignalsIt) {
  TreeView tree;
  AddRoots(tree);
  tree.show();
  QSignalSpy spy(&tree, &TreeView::NodeClick);
  QTreeWidgetItem* node = tree.NodeByKey("Exp");
  // The item's rectangle is in viewport coordinates, so the click goes to the viewport, and the
  // tree is shown first so that it has been laid out.
  kelvo::test::Click(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<QTreeWidgetItem*>(), node);
}

TEST(FlexGrid, TextMatrixCurrentCellAndResize) {
  FlexGrid grid;
  EXPECT_EQ(grid.Rows(), 2);
  EXPECT_EQ(grid.Cols(), 2);
  grid.SetRows(367);
  grid.SetCols(3);
  grid.SetFixedRows(2);
  EXPECT_EQ(grid.FixedRows(), 2);
  EXPECT_EQ(grid.FixedCols(), 1);
  grid.SetTextMatrix(1, 0, "Date");
  // Row 366 is the last of 367, as rows count from 0. The leading blank must be kept.
  grid.SetTextMatrix(366, 2, " .5");
  EXPECT_EQ(grid.TextMatrix(366, 2), " .5");
  EXPECT_EQ(grid.TextMatrix(367, 0), "") << "outside reads empty";
  grid.SetTextMatrix(367, 0, "x");
  EXPECT_EQ(grid.Rows(), 367) << "outside writes nothing";
  // SetRow and SetCol choose the current cell, the one that SetText and Text work on.
  grid.SetRow(2);
  grid.SetCol(1);
  grid.SetText("12.5");
  EXPECT_EQ(grid.TextMatrix(2, 1), "12.5");
  EXPECT_EQ(grid.Text(), "12.5");
  grid.SetRows(grid.Rows() + 1);  // growing keeps the texts
  EXPECT_EQ(grid.TextMatrix(366, 2), " .5");
  EXPECT_EQ(grid.Rows(), 368);
  EXPECT_EQ(grid.Model()->rowCount(), 366) << "the view scrolls the rows below the fixed ones";
  grid.SetCols(4);
  EXPECT_EQ(grid.TextMatrix(1, 0), "Date");
  // Three rows keep 0 to 2, so the text in row 2 survives the shrinking.
  grid.SetRows(3);
  EXPECT_EQ(grid.TextMatrix(2, 1), "12.5");
  grid.SetCols(0);
  EXPECT_EQ(grid.Cols(), 0);
  // Fixed columns may not outnumber the columns, so the count falls from 1 to 0 with them.
  EXPECT_EQ(grid.FixedCols(), 0);
}

TEST(FlexGrid, FormatStringSetsHeadersAlignmentAndWidths) {
  FlexGrid grid;
  // Bars separate the columns. The leading < or > sets the alignment and is not part of the
  // header, while the padding blanks are kept and widen the column.
  grid.SetFormatString("<Date            |<Soil water  |>N");
  EXPECT_EQ(grid.Cols(), 3);
  EXPECT_EQ(grid.TextMatrix(0, 0), "Date            ");
  EXPECT_EQ(grid.TextMatrix(0, 1), "Soil water  ");
  EXPECT_EQ(grid.TextMatrix(0, 2), "N");
  EXPECT_EQ(grid.Model()->Alignment(2), Qt::AlignRight);
  EXPECT_GT(grid.ColWidth(0), grid.ColWidth(2));
  EXPECT_EQ(grid.FormatString(), "<Date            |<Soil water  |>N");
}

TEST(FlexGrid, FixedRowsHeadTheColumnsAndClickMovesTheCurrentCell) {
  FlexGrid grid;
  grid.SetRows(5);
  grid.SetCols(3);
  grid.SetFixedRows(2);
  grid.SetTextMatrix(0, 1, "Soil water (cm)");
  grid.SetTextMatrix(1, 1, "SW");
  grid.SetTextMatrix(2, 0, "01/01/2001");
  grid.SetTextMatrix(2, 1, " .25");
  FlexGridModel* m = grid.Model();
  // The fixed rows of a column are joined, top to bottom, into one header with a line for each.
  EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Soil water (cm)\nSW");
  // Model rows start below the fixed rows, so model row 0 is grid row 2. Columns are not shifted:
  // the fixed column is still model column 0.
  EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), " .25");
  EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), "01/01/2001");
  EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsSelectable) << "fixed column";
  EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsSelectable);
  EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
  grid.show();
  kelvo::test::Click(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(m->index(1, 2)).center());
  // With two fixed rows, a click on model row 1 makes grid row 3 current.
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 2);
  grid.SetRow(4);
  grid.SetCol(1);
  // The same shift runs the other way: grid row 4 selects model row 2 in the view.
  EXPECT_EQ(grid.currentIndex(), m->index(2, 1));
  // Clear empties the texts, headers included, but keeps the size of the grid.
  grid.Clear();
  EXPECT_EQ(grid.Rows(), 5);
  EXPECT_EQ(grid.TextMatrix(0, 1), "");
}
