# The structure checks catch what they are there for: small trees, each with
# one include in one spelling, are checked by WindowFolders.cmake,
# Layers.cmake and DatabaseCycles.cmake, which must refuse every faulty
# include and pass the sound ones; and trees with one line that may let
# events run, checked by EventPumps.cmake, which must refuse every such line
# but the gate's pump and the modal boxes it lists (each place once); and
# tests with one click or key, checked by PersonInput.cmake, which must
# refuse every QTest click or key, every click that presses no mouse and
# every mouse or key event made by hand outside the helper that clicks as a
# person does, however spelt or split over lines, every menu entry chosen
# without its menu opened, every button's or entry's signal sent or invoked
# as if pressed, and every wheel turned by hand. Run by CTest as
#   cmake -DWORK_DIR=<scratch folder> -P SelfTest.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR is not set")
endif()

# A tree with the folders the checks expect and one file holding `line`;
# the named headers exist, as in a tree that builds. In the database layer
# the core's connection includes its statement, a low part includes a file
# the line may include, and the wording of failures includes the connection;
# platform/ has its folders for a file's identity, the interfaces and their
# Qt side, model/ and import/ folders of their own.
function(make_tree root file line)
  file(REMOVE_RECURSE ${root})
  foreach(header ui/common/Common.h ui/wiring/Wiring.h ui/shell/frmMDI.h
                 ui/results/frmStats.h ui/results/Beside.h platform/db/Db.h
                 platform/db/Statement.h platform/files/Id.h platform/ui/Ui.h
                 platform/qt/Control.h foundation/Paths.h model/crop/Run.h
                 model/data/Mgt.h model/soil/Soil.h import/sol/Sol.h
                 import/wth/Wth.h import/xfile/XFile.h app/Main.h harness/Bench.h
                 tabrix/Convert.h)
    file(WRITE ${root}/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${root}/platform/db/Connection.h "#pragma once\n#include \"Statement.h\"\n")
  file(WRITE ${root}/platform/db/Low.h "#pragma once\n#include \"platform/db/Db.h\"\n")
  file(WRITE ${root}/platform/db/Words.h
    "#pragma once\n#include <platform/db/Connection.h>\n")
  file(WRITE ${root}/${file} "// a source\n#include <string>\n${line}\n")
endfunction()

# Each case: the script, the file, its include line, and whether the check
# must refuse it.
set(cases
  "WindowFolders|ui/results/frmStats.cpp|#include \"ui/shell/frmMDI.h\"|refused"
  "WindowFolders|ui/results/frmStats.cpp|#include <ui/shell/frmMDI.h>|refused"
  "WindowFolders|ui/results/frmStats.cpp|#include \"../shell/frmMDI.h\"|refused"
  "WindowFolders|ui/results/frmStats.cpp|  #  include \"../../ui/shell/frmMDI.h\"|refused"
  "WindowFolders|ui/common/Common.cpp|#include \"../results/frmStats.h\"|refused"
  "WindowFolders|ui/results/frmStats.cpp|#include \"../common/Common.h\"|passed"
  "WindowFolders|ui/results/frmStats.cpp|#include \"Beside.h\"|passed"
  "WindowFolders|ui/results/frmStats.cpp|#include <QWidget>|passed"
  "WindowFolders|ui/wiring/Wiring.cpp|#include \"../shell/frmMDI.h\"|passed"
  "Layers|platform/db/Db.cpp|#include \"foundation/Paths.h\"|refused"
  "Layers|platform/files/Id.cpp|#include \"platform/db/Db.h\"|refused"
  "Layers|platform/files/Id.cpp|#include <platform/db/Db.h>|refused"
  "Layers|platform/files/Id.cpp|#include \"../db/Db.h\"|refused"
  "Layers|platform/files/Id.cpp|#include \"Id.h\"|passed"
  "Layers|platform/db/Db.cpp|#include \"../files/Id.h\"|passed"
  "Layers|platform/db/Db.cpp|#include \"platform/qt/Control.h\"|refused"
  "Layers|platform/db/Db.cpp|#include \"platform/ui/Ui.h\"|refused"
  "Layers|platform/ui/Ui.cpp|#include \"platform/db/Db.h\"|refused"
  "Layers|platform/qt/Control.cpp|#include \"platform/db/Db.h\"|passed"
  "Layers|platform/qt/Control.cpp|#include \"platform/ui/Ui.h\"|passed"
  "Layers|platform/Loose.cpp|#include <string>|refused"
  "Layers|platform/extra/Tool.cpp|#include <string>|refused"
  "Layers|foundation/Paths.cpp|#include \"platform/files/Id.h\"|passed"
  "Layers|foundation/Paths.cpp|#include <model/crop/Run.h>|refused"
  "Layers|foundation/Paths.cpp|#include \"../import/sol/Sol.h\"|refused"
  "Layers|model/crop/Run.cpp|#include \"../../ui/common/Common.h\"|refused"
  "Layers|model/crop/Run.cpp|#include \"import/sol/Sol.h\"|refused"
  "Layers|import/sol/Sol.cpp|#include \"model/crop/Run.h\"|refused"
  "Layers|import/sol/Sol.cpp|#include \"harness/Bench.h\"|refused"
  "Layers|model/crop/Run.cpp|#include \"app/Main.h\"|refused"
  "Layers|model/crop/Run.cpp|#include \"../../foundation/Paths.h\"|passed"
  "Layers|import/sol/Sol.cpp|#include \"Sol.h\"|passed"
  "Layers|foundation/Paths.cpp|#include <sys/stat.h>|passed"
  "Layers|model/soil/Soil.cpp|#include \"model/data/Mgt.h\"|refused"
  "Layers|model/soil/Soil.cpp|#include \"../crop/Run.h\"|refused"
  "Layers|model/data/Mgt.cpp|#include \"model/crop/Run.h\"|refused"
  "Layers|model/data/Mgt.cpp|#include <model/soil/Soil.h>|passed"
  "Layers|model/crop/Run.cpp|#include \"../data/Mgt.h\"|passed"
  "Layers|model/crop/Run.cpp|#include \"model/soil/Soil.h\"|passed"
  "Layers|model/Loose.cpp|#include <string>|refused"
  "Layers|import/xfile/XFile.cpp|#include \"import/wth/Wth.h\"|refused"
  "Layers|import/xfile/XFile.cpp|#include \"../sol/Sol.h\"|refused"
  "Layers|import/sol/Sol.cpp|#include \"import/wth/Wth.h\"|refused"
  "Layers|import/sol/Sol.cpp|#include \"../xfile/XFile.h\"|passed"
  "Layers|import/wth/Wth.cpp|#include <import/xfile/XFile.h>|passed"
  "Layers|import/extra/Tool.cpp|#include <string>|refused"
  "Layers|harness/crop/Bench.cpp|#include \"ui/shell/frmMDI.h\"|refused"
  "Layers|harness/crop/Bench.cpp|#include \"../../ui/common/Common.h\"|refused"
  "Layers|harness/Bench.cpp|#include \"app/Main.h\"|refused"
  "Layers|harness/crop/Bench.cpp|#include \"model/crop/Run.h\"|passed"
  "Layers|harness/crop/Bench.cpp|#include \"import/sol/Sol.h\"|passed"
  "Layers|tabrix/Convert.cpp|#include <ui/results/frmStats.h>|refused"
  "Layers|tabrix/Convert.cpp|#include \"../ui/common/Common.h\"|refused"
  "Layers|tabrix/Convert.cpp|#include \"foundation/Paths.h\"|refused"
  "Layers|tabrix/Convert.cpp|#include \"platform/db/Db.h\"|passed"
  "Layers|tabrix/Convert.cpp|#include \"Convert.h\"|passed"
  "Layers|app/Main.cpp|#include \"tabrix/Convert.h\"|refused"
  "Layers|app/Main.cpp|#include \"harness/Bench.h\"|refused"
  "Layers|app/Main.cpp|#include \"ui/shell/frmMDI.h\"|passed"
  "Layers|ui/results/frmStats.cpp|#include \"harness/Bench.h\"|refused"
  "Layers|ui/results/frmStats.cpp|#include \"model/crop/Run.h\"|passed"
  "Layers|schema/mkdb.cpp|#include \"foundation/Paths.h\"|refused"
  "Layers|fuzz/fuzz_run.cpp|#include \"ui/shell/frmMDI.h\"|refused"
  "Layers|fuzz/fuzz_run.cpp|#include \"harness/Bench.h\"|passed"
  "Layers|bench/batch/bench_batch.cpp|#include \"ui/shell/frmMDI.h\"|passed"
  "Layers|tests/ui/test_x.cpp|#include \"app/Main.h\"|refused"
  "Layers|tests/ui/test_x.cpp|#include \"tabrix/Convert.h\"|passed"
  "Layers|extra/Tool.cpp|#include <string>|refused"
  "DatabaseCycles|platform/db/Db.cpp|#include \"platform/db/Low.h\"|refused"
  "DatabaseCycles|platform/db/Db.cpp|#include \"Low.h\"|refused"
  "DatabaseCycles|platform/db/Db.cpp|#include <platform/db/Low.h>|refused"
  "DatabaseCycles|platform/db/Connection.cpp|#include \"Words.h\"|refused"
  "DatabaseCycles|platform/db/Statement.cpp|#include \"../db/Words.h\"|refused"
  "DatabaseCycles|platform/db/Statement.cpp|#include \"Connection.h\"|passed"
  "DatabaseCycles|platform/db/Db.cpp|#include \"platform/db/Words.h\"|passed"
  "DatabaseCycles|platform/db/Connection.cpp|#include \"Low.h\"|passed"
  "DatabaseCycles|platform/db/Db.cpp|#include \"foundation/Paths.h\"|passed"
  "EventPumps|ui/results/frmStats.cpp|  QCoreApplication::processEvents()|refused"
  "EventPumps|ui/results/frmStats.cpp|  qApp->processEvents(QEventLoop::AllEvents, 50)|refused"
  "EventPumps|model/crop/Run.cpp|  QCoreApplication::sendPostedEvents()|refused"
  "EventPumps|ui/shell/frmMDI.cpp|  QEventLoop wait|refused"
  "EventPumps|ui/shell/frmMDI.cpp|  other.exec()|refused"
  "EventPumps|platform/qt/ChartControl.cpp|  QCoreApplication::sendPostedEvents()|refused"
  "EventPumps|harness/crop/Bench.cpp|  QTest::qWait(10)|refused"
  "EventPumps|ui/results/frmStats.cpp|  ui::DoEvents()|passed"
  "EventPumps|ui/results/frmStats.cpp|  // no processEvents here, nor exec()|passed"
  "EventPumps|platform/qt/QtUi.cpp|void QtUi::DoEvents() { QCoreApplication::processEvents() }|passed"
  "EventPumps|ui/shell/frmMDI.cpp|  about.exec()|passed"
  "EventPumps|platform/qt/ChartControl.cpp|  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest)|passed"
  "EventPumps|ui/results/frmStats.cpp|  QProgressDialog progress(caption, stop, 0, 100, this)|refused"
  "EventPumps|ui/results/frmStats.cpp|  QMessageBox::warning(this, title, text)|refused"
  "EventPumps|ui/shell/frmMDI.cpp|  QMessageBox :: question(this, title, text)|refused"
  "EventPumps|ui/shell/frmMDI.cpp|  const QString f = QFileDialog::getOpenFileName(this)|refused"
  "EventPumps|platform/qt/QtUi.cpp|  return QFileDialog::getExistingDirectory(nullptr, title)|refused"
  "EventPumps|ui/results/frmStats.cpp|  QInputDialog::getText(this, title, prompt)|refused"
  "EventPumps|platform/qt/QtUi.cpp|void QtUi::DoEvents() { QCoreApplication::processEvents() }\nvoid Wait() { QCoreApplication::processEvents() }|refused"
  "EventPumps|ui/shell/frmMDI.cpp|  about.exec()\n  about.exec()|refused"
  "EventPumps|ui/results/frmStats.cpp|  QMessageBox box(QMessageBox::Warning, title, text)|passed"
  "PersonInput|tests/ui/test_x.cpp|  QTest::mouseClick(button, Qt::LeftButton)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTest::keyClick(box, Qt::Key_Return)|refused"
  "PersonInput|tests/support/Driver.h|  QTest::keyClicks(editor, text)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTest :: mousePress(frame, Qt::LeftButton)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTest::mouseDClick(view, Qt::LeftButton)|refused"
  "PersonInput|tests/support/PersonInput.h|  QTest::mousePress(widget, button, keys, at)|passed"
  "PersonInput|tests/ui/test_x.cpp|  Click(button)|passed"
  "PersonInput|tests/ui/test_x.cpp|  QTest::mouseMove(frame, corner)|passed"
  "PersonInput|tests/ui/test_x.cpp|  // not QTest::mouseClick(button, Qt::LeftButton)|passed"
  "PersonInput|tests/ui/test_x.cpp|using namespace QTest\nvoid Press(QWidget* b) { mouseClick(b, Qt::LeftButton) }|refused"
  "PersonInput|tests/ui/test_x.cpp|using QTest::keyClick\n  keyClick(box, Qt::Key_Return)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTest::\n      mouseClick(button, Qt::LeftButton)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTest\n      ::keyClicks(editor, text)|refused"
  "PersonInput|tests/ui/test_x.cpp|  auto press = &QTest::mousePress|refused"
  "PersonInput|tests/ui/test_x.cpp|  form->cmdClose->click()|refused"
  "PersonInput|tests/support/Driver.h|  ok.click()|refused"
  "PersonInput|tests/ui/test_x.cpp|  form->cmdClose\n      ->click()|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTimer::singleShot(0, [list] { list->cmdRun->click() })|refused"
  "PersonInput|tests/ui/test_x.cpp|  form->cmdClose->animateClick()|refused"
  "PersonInput|tests/ui/test_x.cpp|  QObject::connect(&timer, &QTimer::timeout, button, &QAbstractButton::click)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(button, \"click\", Qt::QueuedConnection)|refused"
  "PersonInput|tests/ui/test_x.cpp|  emit form->cmdClose->clicked()|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier)\n  QApplication::sendEvent(button, &press)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QCoreApplication::postEvent(\n      button, new QMouseEvent(type, at, global, Qt::LeftButton, Qt::NoButton, {}))|refused"
  "PersonInput|tests/ui/test_x.cpp|  QKeyEvent enter{QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier}|refused"
  "PersonInput|tests/ui/test_x.cpp|  QApplication::sendEvent(box, std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier).get())|refused"
  "PersonInput|tests/ui/test_x.cpp|  QWindowSystemInterface::handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress)|refused"
  "PersonInput|tests/ui/test_x.cpp|  const char* where = \"soils/*.Sdb\"\n  form->cmdClose->click()|refused"
  "PersonInput|tests/ui/test_x.cpp|  /* a */ form->cmdClose->click()|refused"
  "PersonInput|tests/ui/test_x.cpp|  /* form->cmdClose->click()\n  QTest::keyClick(box, Qt::Key_Return) */|passed"
  "PersonInput|tests/ui/test_x.cpp|  Click(form->cmdClose)|passed"
  "PersonInput|tests/ui/test_x.cpp|  QObject::connect(button, &QPushButton::clicked, [] {})|passed"
  "PersonInput|tests/ui/test_x.cpp|  const QString text = static_cast<QKeyEvent*>(event)->text()|passed"
  "PersonInput|tests/ui/test_x.cpp|  void keyPressEvent(QKeyEvent* event) override { keys += event->text() }|passed"
  "PersonInput|tests/support/XSession.h|  Xdotool({\"mousemove\", \"--window\", id, x, y, \"click\", \"1\"})|passed"
  "PersonInput|tests/support/PersonInput.h|  QCoreApplication::postEvent(widget, new QMouseEvent(type, at, global, button, button, {}))|passed"
  "PersonInput|tests/ui/test_x.cpp|  main->mnuFileNew->trigger()|refused"
  "PersonInput|tests/ui/program/Fixture.h|  t.Frame().mnuUtilSetup\n      ->trigger()|refused"
  "PersonInput|tests/ui/test_x.cpp|  QTimer::singleShot(0, main->mnuFileOpen, &QAction::trigger)|refused"
  "PersonInput|tests/ui/test_x.cpp|  main->mnuFileOpen->activate(QAction::Trigger)|refused"
  "PersonInput|tests/ui/test_x.cpp|  main->mnuWindow->popup(main->mapToGlobal(QPoint(0, 0)))|refused"
  "PersonInput|tests/ui/test_x.cpp|  OpenMenu(main->mnuWindow)|passed"
  "PersonInput|tests/ui/test_x.cpp|  emit main->mnuFileOpen->triggered()|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(main->mnuFileOpen, \"trigger\")|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(button, \"clicked\")|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(list->button(), \"clicked\", Qt::QueuedConnection)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(button, &QAbstractButton::clicked, false)|refused"
  "PersonInput|tests/ui/test_x.cpp|namespace T = QTest|refused"
  "PersonInput|tests/ui/test_x.cpp|namespace T = ::QTest|refused"
  "PersonInput|tests/ui/test_x.cpp|  (T::mouseClick)(button, Qt::LeftButton)|refused"
  "PersonInput|tests/ui/test_x.cpp|  (keyClick)(box, Qt::Key_Return)|refused"
  "PersonInput|tests/ui/test_x.cpp|  const auto press = &T::mousePress|refused"
  "PersonInput|tests/ui/test_x.cpp|  QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QApplication::sendEvent(view, new QWheelEvent(at, global, {}, {0, -120}, {}, {}, Qt::NoScrollPhase, false))|refused"
  "PersonInput|tests/ui/test_x.cpp|  auto wheel = std::make_unique<QWheelEvent>(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false)|refused"
  "PersonInput|tests/ui/test_x.cpp|  QWindowSystemInterface::handleWheelEvent(window, at, global, QPoint(), QPoint(0, 120))|refused"
  "PersonInput|tests/ui/test_x.cpp|  ChooseMenuEntry(main->mnuFileNew)|passed"
  "PersonInput|tests/ui/test_x.cpp|  ChooseMenuEntryByKeys(main->mnuFileOpen)|passed"
  "PersonInput|tests/ui/test_x.cpp|  TurnWheel(list->viewport(), -3)|passed"
  "PersonInput|tests/ui/test_x.cpp|  QObject::connect(main->mnuFileNew, &QAction::triggered, [] {})|passed"
  "PersonInput|tests/ui/test_x.cpp|  void wheelEvent(QWheelEvent* event) override { turns += event->angleDelta().y() }|passed"
  "PersonInput|tests/ui/test_x.cpp|  void keyPressEvent(QKeyEvent* event) override { ++keys }|passed"
  "PersonInput|tests/ui/test_x.cpp|namespace fs = std::filesystem|passed"
  "PersonInput|tests/ui/test_x.cpp|  QMetaObject::invokeMethod(list, \"Refresh\", Qt::QueuedConnection)|passed"
  "PersonInput|tests/ui/test_x.cpp|  // a trigger of the table aborts the row|passed"
  "PersonInput|tests/support/PersonInput.h|  QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false)|passed")

set(faults "")
set(n 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 script)
  list(GET parts 1 source)
  list(GET parts 2 line)
  list(GET parts 3 expected)
  set(root ${WORK_DIR}/tree${n})
  math(EXPR n "${n} + 1")
  make_tree(${root} ${source} "${line}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CMAKE_CURRENT_LIST_DIR}/${script}.cmake
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE said)
  if(rc EQUAL 0)
    set(got passed)
  else()
    set(got refused)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND faults "${script}: ${source} with '${line}' ${got}, expected ${expected}")
  elseif(got STREQUAL "refused" AND NOT said MATCHES "${source}")
    list(APPEND faults "${script}: ${source} refused without naming the file: ${said}")
  endif()
  file(REMOVE_RECURSE ${root})
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The structure checks miss or misjudge includes:\n  ${text}")
endif()
message(STATUS "${n} includes judged as expected")
