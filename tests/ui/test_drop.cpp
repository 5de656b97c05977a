// A drop of an experiment list's selection on the main window's background
// opens the selected experiments through that list's Open command.
#include "support/ShellFixture.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// An experiment list stand-in that counts its Open command.
class ListStandIn : public QWidget {
  Q_OBJECT
 public:
  int opened = 0;
 public slots:
  void cmdOpenExp_Click() { ++opened; }
};

// The frame's background takes a drag of a control (the drop itself runs
// OpenDroppedExperiments with the control's name).
bool AcceptsDrag(frmMDI& main, const QByteArray& format) {
  QMimeData data;
  data.setData(format, "ListExp");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(main.mdiArea()->viewport(), &enter);
  return enter.isAccepted();
}

TEST_F(ShellTest, DroppedExperimentsOpenThroughTheirList) {
  Main();
  auto* list = new ListStandIn;
  list->setWindowTitle("Experiment file: /data/a.xdb");
  main->AddChild(list)->show();
  main->lblFormCap = "Experiment file: /data/a.xdb";
  EXPECT_TRUE(AcceptsDrag(*main, ControlDragMime));
  EXPECT_FALSE(AcceptsDrag(*main, "text/plain"));
  main->OpenDroppedExperiments("ListExp");
  EXPECT_EQ(list->opened, 1);
  main->OpenDroppedExperiments("Dg_Comp");  // another control: ignored
  EXPECT_EQ(list->opened, 1);
  main->lblFormCap = "Experiment file: /data/closed.xdb";  // that list has gone
  main->OpenDroppedExperiments("ListExp");
  EXPECT_EQ(list->opened, 1);
}

}  // namespace
}  // namespace kelvo::test

#include "test_drop.moc"
