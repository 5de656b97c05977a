// Every window of the program at the size it opens with, in a main window of
// 1024 by 768 pixels (and of 1280 by 800 at a larger font): each visible
// caption (label, button, check box, option button, group box title, tab,
// the text a drop-down list shows) fits in its control, each grid shows a
// whole row, each child window
// needs no more room than the main window's child area has, and it opens
// inside that area.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTitleBar>
#include <QHeaderView>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "ProgramFixture.h"
#include "foundation/RunLog.h"
#include "ui/status/FrmStatus.h"
#include "ui/common/WindowUtil.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

// The widest line of a caption, without its mnemonic ampersands.
int TextWidth(const QFontMetrics& fm, QString text) {
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace('\x01', '&');
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

QString Plain(QString text) {
  text.remove('&');
  return text;
}

// The width a button's style leaves for its caption.
int ButtonTextRoom(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle* style = button->style();
  if (qobject_cast<const QCheckBox*>(button))
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
  if (qobject_cast<const QRadioButton*>(button))
    return style->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
  QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  int room = contents.width();
  if (!button->icon().isNull()) room -= button->iconSize().width() + 4;
  return room;
}

// The captions of the window's visible controls that are wider than the
// room their control gives them.
std::vector<std::string> ClippedCaptions(QWidget* window) {
  std::vector<std::string> clipped;
  auto report = [&](const char* kind, const QWidget* w, const QString& text, int need, int room) {
    if (need <= room) return;
    clipped.push_back(std::string(kind) + " \"" + Plain(text).toStdString() + "\" (" +
                      w->objectName().toStdString() + ") needs " + std::to_string(need) +
                      " px, has " + std::to_string(room));
  };
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || label->text().isEmpty() || label->wordWrap()) continue;
    if (label->property("elidesText").toBool()) continue;  // a path label shortens its path
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) continue;
    const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
    report("label", label, label->text(), TextWidth(label->fontMetrics(), label->text()),
           room.width() - std::max(0, label->indent()));
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
    if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button) &&
        !qobject_cast<QRadioButton*>(button))
      continue;
    report("button", button, button->text(), TextWidth(button->fontMetrics(), button->text()),
           ButtonTextRoom(button));
  }
  for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
    if (!box->isVisibleTo(window) || box->title().isEmpty()) continue;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const int room = box->width() - 2 * box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    report("group box", box, box->title(), TextWidth(box->fontMetrics(), box->title()), room);
  }
  for (QComboBox* box : window->findChildren<QComboBox*>()) {
    if (!box->isVisibleTo(window) || box->isEditable() || box->currentText().isEmpty()) continue;
    QStyleOptionComboBox option;
    option.initFrom(box);
    // The style draws the text one pixel inside each side of its field.
    const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, box).width() - 2;
    report("list", box, box->currentText(), TextWidth(box->fontMetrics(), box->currentText()),
           room);
  }
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!bar->isVisibleTo(window) || bar->usesScrollButtons()) continue;
    for (int i = 0; i < bar->count(); ++i) {
      const QRect tab = bar->tabRect(i);
      report("tab", bar, bar->tabText(i), TextWidth(bar->fontMetrics(), bar->tabText(i)),
             tab.width() - 8);
    }
    // Every tab within the bar's width: none out of sight.
    if (bar->count() > 0)
      report("tab bar", bar, bar->tabText(bar->count() - 1), bar->tabRect(bar->count() - 1).right(),
             bar->width());
  }
  // A grid shows at least one whole row (its first, or the height a row
  // would have): a row cut across shows half its letters.
  for (QTableView* grid : window->findChildren<QTableView*>()) {
    if (!grid->isVisibleTo(window)) continue;
    const int row = grid->model() && grid->model()->rowCount() > 0
                        ? grid->rowHeight(0)
                        : grid->verticalHeader()->defaultSectionSize();
    const int room = grid->viewport()->height();
    if (row > room)
      clipped.push_back("grid (" + grid->objectName().toStdString() + ") shows " +
                        std::to_string(room) + " px of a row of " + std::to_string(row));
  }
  return clipped;
}

class Layouts : public ProgramWindows {
 protected:
  // Opens every window in a main window of the size and checks each.
  void CheckEveryWindow(QSize mainSize) {
    main->showNormal();
    main->resize(mainSize);
    Flush();
    OpenEveryWindow([this](const std::string& name, QWidget* window) {
      SCOPED_TRACE(name);
      ASSERT_NE(window, nullptr);
      Flush();
      std::string text;
      for (const std::string& c : ClippedCaptions(window)) text += c + "\n";
      EXPECT_EQ(text, "");
      if (window == main.get()) return;
      QWidget* frame = FrameOf(window);
      if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) {
        const QRect area = main->mdiArea()->viewport()->rect();
        const QSize least = sub->minimumSizeHint();
        EXPECT_TRUE(least.width() <= area.width() && least.height() <= area.height())
            << "needs at least " << least.width() << "x" << least.height()
            << " for its controls, in a child area of " << area.width() << "x" << area.height();
        EXPECT_TRUE(area.contains(sub->geometry()))
            << "opens at " << sub->x() << "," << sub->y() << " " << sub->width() << "x"
            << sub->height() << " in a child area of " << area.width() << "x" << area.height();
      } else if (window->isWindow()) {
        const QRect parent = main->frameGeometry();
        EXPECT_TRUE(parent.contains(window->frameGeometry()))
            << "opens at " << window->x() << "," << window->y() << " " << window->width() << "x"
            << window->height() << " over a main window at " << parent.x() << "," << parent.y()
            << " " << parent.width() << "x" << parent.height();
      }
    });
  }

  // The run status window after a run that stopped early, with a fatal
  // report that names a results file deep in a folder: the title bar shows
  // the whole caption, the window stays inside the child area, and every
  // line of both lists reads whole, wrapped within the list's width, with
  // nothing to scroll sideways.
  void CheckRunStatus(QSize mainSize) {
    main->showNormal();
    main->resize(mainSize);
    Flush();
    RunStatus& status = StatusWindow();
    status.Show();
    status.SetCaption(" Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001.");
    const std::string rdb = dir / "Results of the irrigation trials/Maize 2001.Rdb";
    ReportError(true, "Another run is writing the results file '" + rdb +
                          "'.  Run this experiment again when that run has ended.");
    AddEventLine("Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001; the "
                 "results hold the days before it.");
    Flush();
    FrmStatus* form = StatusForm();
    ASSERT_NE(form, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(form));
    ASSERT_NE(sub, nullptr);

    // What the title bar draws, with its own style and font.
    EXPECT_EQ(DrawnCaption(sub).toStdString(), sub->windowTitle().toStdString())
        << "the caption is cut at a width of " << sub->width();
    const QRect area = main->mdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(sub->geometry()))
        << "at " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height()
        << " in a child area of " << area.width() << "x" << area.height();

    for (QListView* list : {form->ListEvents, form->ListError}) {
      SCOPED_TRACE(list->objectName().toStdString());
      const QAbstractItemModel* rows = list->model();
      ASSERT_GT(rows->rowCount(), 0);
      EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
      const QFontMetrics fm(list->font());
      for (int i = 0; i < rows->rowCount(); ++i) {
        const QString text = rows->index(i, 0).data().toString();
        const QRect line = list->visualRect(rows->index(i, 0));
        EXPECT_LE(line.right(), list->viewport()->width()) << text.toStdString();
        const QRect whole = fm.boundingRect(QRect(0, 0, line.width() - 4, 100000),
                                            Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
        EXPECT_GE(line.height(), whole.height()) << text.toStdString();
      }
    }
  }
};

TEST_F(Layouts, EveryCaptionFitsAndEveryWindowOpensInsideTheMainWindow) {
  CheckEveryWindow({1024, 768});
}

TEST_F(Layouts, RunStatusShowsItsLongestCaptionAndLinesWhole) { CheckRunStatus({1024, 768}); }

// The same at a font two points larger, as a user who has chosen one sees the
// windows on a screen of 1280 by 800.
class LayoutsLargeFont : public Layouts {
 protected:
  void SetUp() override {
    saved_ = QApplication::font();
    QFont large = saved_;
    large.setPointSizeF(saved_.pointSizeF() + 2);
    QApplication::setFont(large);
    Layouts::SetUp();
  }
  void TearDown() override {
    Layouts::TearDown();
    QApplication::setFont(saved_);
  }

 private:
  QFont saved_;
};

TEST_F(LayoutsLargeFont, EveryCaptionFitsAndEveryWindowOpensInsideTheMainWindow) {
  CheckEveryWindow({1280, 800});
}

TEST_F(LayoutsLargeFont, RunStatusShowsItsLongestCaptionAndLinesWhole) {
  CheckRunStatus({1280, 800});
}

// Moving the mouse over the soil or station id box shows its hint below it:
// the hint wraps within its frame and never squeezes the box, which stays
// wide enough for an id and clickable.
TEST_F(Layouts, IdHintsLeaveTheirBoxesWholeAndClickable) {
  main->showNormal();
  main->resize(1024, 768);
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  {
    db::Connection c(list->lblXdbFile());
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  Flush();
  for (int k = 0; k < 2; ++k) {
    QLineEdit* box = editor->Text1[SoilBox + k];
    const int before = box->width();
    QTest::mouseMove(box, box->rect().center());
    Flush();
    SCOPED_TRACE(k == 0 ? "soil id" : "station id");
    ASSERT_TRUE(editor->LabelID[k]->isVisible());
    EXPECT_GE(box->width(), before);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("IBMZ910014") + 8);
    std::string text;
    for (const std::string& c : ClippedCaptions(editor)) text += c + "\n";
    EXPECT_EQ(text, "");
    Click(box, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus());
  }
}

}  // namespace
}  // namespace kelvo::test
