// The Qt user-interface services: button and icon mapping, filters, printing
// lines, the pointer, window lookup, and real boxes answered by a timer.
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/qt/QtUi.h"

using namespace kelvo;
using kelvo::qt::QtUi;

namespace {

// Runs action on the modal dialog once it is open.
template <class Dialog, class Action>
void WhenOpen(Action action) {
  QTimer::singleShot(0, [action] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    action(dialog);
  });
}

}  // namespace

TEST(QtUi, ButtonsAndAnswersMap) {
  using ui::Answer;
  using ui::Buttons;
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::YesNoCancel),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::RetryCancel), QMessageBox::Retry | QMessageBox::Cancel);
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::AbortRetryIgnore),
            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  EXPECT_EQ(qt::IconOf(ui::Icon::Exclamation), QMessageBox::Warning);
  EXPECT_EQ(qt::IconOf(ui::Icon::Information), QMessageBox::Information);
  const struct { QMessageBox::StandardButton pressed; Buttons buttons; Answer answer; } cases[] = {
      {QMessageBox::Yes, Buttons::YesNo, Answer::Yes},
      {QMessageBox::No, Buttons::YesNoCancel, Answer::No},
      {QMessageBox::Retry, Buttons::RetryCancel, Answer::Retry},
      {QMessageBox::Ignore, Buttons::AbortRetryIgnore, Answer::Ignore},
      {QMessageBox::NoButton, Buttons::YesNoCancel, Answer::Cancel},
      {QMessageBox::NoButton, Buttons::OK, Answer::OK},
      {QMessageBox::NoButton, Buttons::YesNo, Answer::Yes},
  };
  for (const auto& c : cases) EXPECT_EQ(qt::AnswerOf(c.pressed, c.buttons), c.answer);
}

TEST(QtUi, RealMessageBoxReturnsTheButtonPressed) {
  QtUi ui;
  WhenOpen<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), "Delete the experiment?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ui.MsgBox("Delete the experiment?", ui::Buttons::YesNoCancel, ui::Icon::Question, "", 1),
            ui::Answer::No);
  WhenOpen<QMessageBox>([](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(ui.MsgBox("Go on?", ui::Buttons::OKCancel, ui::Icon::None, "T", 1), ui::Answer::Cancel);
}

TEST(QtUi, EnterPressesTheDefaultButton) {
  QtUi ui;
  for (const int position : {1, 2}) {
    WhenOpen<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(ui.MsgBox("Delete the row?", ui::Buttons::YesNo, ui::Icon::Question, "", position),
              position == 1 ? ui::Answer::Yes : ui::Answer::No);
  }
  EXPECT_EQ(ui::ButtonAt(ui::Buttons::YesNoCancel, 3), ui::Answer::Cancel);
  EXPECT_EQ(ui::ButtonAt(ui::Buttons::YesNo, 7), ui::Answer::Yes);
}

TEST(QtUi, RealInputBoxGivesTextOrCancel) {
  QtUi ui;
  WhenOpen<QInputDialog>([](QInputDialog* d) {
    EXPECT_EQ(d->labelText(), "Title:");
    EXPECT_EQ(d->textValue(), "Old");
    d->setTextValue("New title");
    d->accept();
  });
  EXPECT_EQ(ui.InputBox("Title:", "", "Old"), std::optional<std::string>("New title"));
  WhenOpen<QInputDialog>([](QInputDialog* d) { d->reject(); });
  EXPECT_EQ(ui.InputBox("Title:", "", "Old"), std::nullopt);
}

TEST(QtUi, FilterTextBecomesNameFilters) {
  EXPECT_EQ(qt::NameFiltersOf("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
            QStringList({"Text files (*.txt)", "All files (*)"}));
  EXPECT_EQ(qt::NameFiltersOf("Soil files|*.sol;*.SOL"),
            QStringList({"Soil files (*.sol *.SOL)"}));
  EXPECT_TRUE(qt::NameFiltersOf("").isEmpty());
}

TEST(QtUi, PrintsLinesToPdf) {
  QTemporaryDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("lines.pdf"));
  std::vector<std::string> lines(150, "Soil_Layers  0.25  0.31");
  ASSERT_TRUE(qt::PrintLinesTo(printer, "Report", lines));
  QFile pdf(dir.filePath("lines.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 2) << "several pages";
}

TEST(QtUi, BusyPointerTogglesOnce) {
  QtUi ui;
  ui.SetBusyPointer(true);
  ui.SetBusyPointer(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.SetBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.SetBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUi, FindFormByTagOrCaptionInWindowOrder) {
  QMdiArea area;
  auto* help = new QWidget;
  help->setWindowTitle("Help");
  qt::SetTag(help, "frmDocView");
  auto* list = new QWidget;
  list->setWindowTitle("Experiment file: /data/trial.xdb");
  QMdiSubWindow* first = area.addSubWindow(help);
  area.addSubWindow(list);
  QtUi ui;
  ui.SetWindowList([&area] {
    std::vector<QWidget*> windows;
    for (QMdiSubWindow* w : area.subWindowList()) windows.push_back(w);
    return windows;
  });
  EXPECT_EQ(ui.FindForm("Help"), 0);
  EXPECT_EQ(ui.FindForm("frmDocView"), 0);
  EXPECT_EQ(ui.FindForm("Experiment file: /data/trial.xdb"), 1);
  EXPECT_EQ(ui.FindForm("help"), -1) << "letter case counts";
  EXPECT_EQ(ui.FindForm("Results: X"), -1);
  delete first;
  EXPECT_EQ(ui.FindForm("Experiment file: /data/trial.xdb"), 0);
}
