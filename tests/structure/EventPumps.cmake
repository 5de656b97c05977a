# Nothing in Kelvo lets events run but the input gate's own pump
# (ui::DoEvents, whose Qt side is QtUi::DoEvents), the program's event loop
# and the event loops of modal boxes: a processEvents, a sendPostedEvents of
# any event, a QEventLoop, an exec(), a progress dialog (which runs the
# events as its value moves) or one of Qt's static boxes and pickers
# (QMessageBox::warning, QFileDialog::getOpenFileName and their kin, each a
# modal loop of its own that no test can answer) anywhere else would run the
# user's input past the gate, in the middle of an operation. Checked over
# the folders of the program (app, ui, platform, foundation, model, import,
# harness; Tabrix, a program of its own, has no gate and runs no user input
# while it converts). Each place that may is listed below with the reason,
# once per place: a second line a listed place's piece matches in the same
# file is a place of its own, refused until it is listed. Comments are not
# read. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P EventPumps.cmake
# and fails with one line per place that lets events run.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# Each: the file, a piece of its line, and why it may let events run.
set(allowed
  "app/main.cpp|app.exec()|the program's event loop"
  "platform/qt/QtUi.cpp|QCoreApplication::processEvents()|the gate's own pump (ui::DoEvents)"
  "platform/qt/QtUi.cpp|box_->exec()|a message or input box"
  "platform/qt/QtUi.cpp|stand.exec()|the modal wait of a box, held by its stand-in"
  "platform/qt/QtUi.cpp|dialog.exec()|a file dialog"
  "platform/qt/QtUi.cpp|dialog.exec()|a folder dialog"
  "platform/qt/QtUi.cpp|dialog.exec()|a printer dialog"
  "platform/qt/ChartControl.cpp|sendPostedEvents(nullptr, QEvent::LayoutRequest)|a chart drawn off the screen laid out: layouts only"
  "ui/shell/BatchScreen.cpp|sendPostedEvents(w, QEvent::DeferredDelete)|an editor a batch closed, deleted at once: its own deferred delete only"
  "ui/wiring/InstallWindows.cpp|picker.exec()|the file picker, a modal box"
  "ui/common/MainFrame.cpp|drag->exec(|a drag, which holds the pointer until it is dropped"
  "ui/shell/frmDocView.cpp|dialog.exec()|the printer dialog"
  "ui/shell/frmMDI.cpp|dialog.exec()|the list of every window, a modal box"
  "ui/shell/frmMDI.cpp|about.exec()|the about box"
  "ui/results/frmResults.cpp|dialog.exec()|the printer dialog")

set(pump "processEvents|sendPostedEvents|QEventLoop|[.>:]exec[ \t]*\\(|qWait|QProgressDialog|QMessageBox[ \t]*::[ \t]*(information|warning|critical|question|about)|Q(File|Input|Color|Font)Dialog[ \t]*::[ \t]*get")
set(faults "")
set(taken "")  # the listed places a line has been found at
set(read 0)
foreach(folder app ui platform foundation model import harness)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    math(EXPR read "${read} + 1")
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${pump}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(NOT code MATCHES "${pump}")
        continue()
      endif()
      # The first listed place of this file whose piece the line holds and
      # that no line before has taken.
      set(listed FALSE)
      set(index 0)
      foreach(entry IN LISTS allowed)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 file)
        list(GET parts 1 piece)
        string(FIND "${code}" "${piece}" at)
        if(NOT listed AND file STREQUAL source AND at GREATER -1 AND NOT index IN_LIST taken)
          set(listed TRUE)
          list(APPEND taken ${index})
        endif()
        math(EXPR index "${index} + 1")
      endforeach()
      if(NOT listed)
        string(STRIP "${code}" code)
        list(APPEND faults "${source}: ${code}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Events run outside the input gate's pump (ui::DoEvents) and the "
    "modal boxes:\n  ${text}")
endif()
message(STATUS "${read} files, events run only through the gate's pump and modal boxes")
