# The window tests click and type as a person does: a press, the program's
# events (its deferred deletes included), then the release; keys likewise.
# tests/support/PersonInput.h holds the one way (Click, DoubleClick, Press,
# Release, KeyClick, KeyClicks); QTest's own clicks and keys, which send the
# press and the release with nothing between, are called there alone. A
# click with nothing between never lets the program delete what the press
# let go of (a cell editor the press ended), so a pointer the release follows
# to freed memory goes unseen. Checked over every test source (tests/);
# comments are not read. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P PersonInput.cmake
# and fails with one line per call outside the helper.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(helper "tests/support/PersonInput.h")
set(direct "QTest[ \t]*::[ \t]*(mouseClick|mouseDClick|mousePress|mouseRelease|mouseEvent|keyClick|keyClicks|keyPress|keyRelease|keyEvent|keySequence|sendKeyEvent|simulateEvent)[ \t]*\\(")
set(faults "")
set(read 0)
if(IS_DIRECTORY ${SOURCE_DIR}/tests)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp)
  foreach(source IN LISTS sources)
    math(EXPR read "${read} + 1")
    if(source STREQUAL helper)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "${direct}")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${direct}")
        string(STRIP "${code}" code)
        list(APPEND faults "${source}: ${code}")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Tests click or type with nothing between press and release; use "
    "${helper}:\n  ${text}")
endif()
message(STATUS "${read} test files click and type only through ${helper}")
