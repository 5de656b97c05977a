# The window tests click and type as a person does: a press, the program's
# events (its deferred deletes included), then the release; keys likewise.
# tests/support/PersonInput.h holds the one way (Click, DoubleClick, Press,
# Release, KeyClick, KeyClicks and their kin); it alone calls QTest's own
# clicks and keys, which send the press and the release with nothing
# between, and it alone makes mouse and key events by hand. A click with
# nothing between never lets the program delete what the press let go of (a
# cell editor the press ended), so a pointer the release follows to freed
# memory goes unseen; a button's click() or animateClick(), or its clicked()
# sent as if pressed, presses no mouse at all: it reaches a hidden button and
# skips what a press and a release do on the way.
#
# Menus are opened and their entries chosen through the helper too
# (ChooseMenuEntry, ChooseMenuEntryByKeys), and the wheel turned
# (TurnWheel).
#
# Refused in every test source (tests/) but the helper:
#   - QTest's clicks and keys however reached: their names anywhere (a call,
#     a call split over lines, a parenthesised name, a name taken through a
#     namespace alias or `using`), a namespace alias of QTest and
#     `using namespace QTest`;
#   - a button's click() and animateClick() (-> . or :: before them, on one
#     line or split), invokeMethod(..., "click") and SLOT(click());
#   - a menu entry's trigger() (-> . or :: before it) and activate() with
#     QAction::Trigger: an entry chosen without its menu opened; a menu's
#     popup(): a menu opened where no person opens it;
#   - a button's clicked(), pressed(), released() or toggled(), or an
#     entry's triggered(), called, or invoked by name or by its address
#     (invokeMethod(..., "clicked"), invokeMethod(..., &QAbstractButton::clicked));
#   - a QMouseEvent, QKeyEvent or QWheelEvent made by hand (on the stack,
#     with new, with make_unique or make_shared) and the window system's own
#     entry points for mouse, key and wheel input.
# Comments are not read; the lines of a file are read as one text, so a call
# split over lines is seen whole. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P PersonInput.cmake
# and fails with one line per place outside the helper.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(helper "tests/support/PersonInput.h")
set(s "[ \t\r\n]*")     # blanks, line ends included
set(not_name "[^A-Za-z0-9_]")
set(qtest_input "mouseClick|mouseDClick|mousePress|mouseRelease|mouseEvent|keyClick|keyClicks|keyPress|keyRelease|keyEvent|keySequence|sendKeyEvent|simulateEvent")
set(signals "clicked|pressed|released|toggled|triggered")
# Each kind of place refused: its name and its pattern.
set(kinds qtest_call qtest_name qtest_alias click click_by_name trigger popup button_signal
          signal_invoked event_made event_made_new event_made_named system_input)
set(qtest_call_says "QTest's click or key")
set(qtest_call "(^|${not_name})(${qtest_input})(${not_name}|$)")
set(qtest_name_says "QTest's click or key")
set(qtest_name "QTest${s}::${s}(${qtest_input})(${not_name}|$)")
set(qtest_alias_says "QTest's clicks and keys under another name")
set(qtest_alias "(^|${not_name})(namespace${s}[A-Za-z_][A-Za-z0-9_]*${s}=|using${s}namespace)${s}(::${s})?QTest(${not_name}|$)")
set(click_says "a click that presses no mouse")
set(click "(->|[.]|::)${s}(animateClick|click)(${not_name}|$)|(^|${not_name})animateClick(${not_name}|$)")
set(click_by_name_says "a click that presses no mouse")
set(click_by_name "invokeMethod${s}[(][^;]*\"(animateClick|click|trigger|${signals})\"|SLOT${s}[(]${s}(animateClick|click|trigger)${s}[(]")
set(trigger_says "a menu entry chosen without its menu opened")
set(trigger "(->|[.]|::)${s}trigger(${not_name}|$)|(^|${not_name})QAction${s}::${s}Trigger(${not_name}|$)")
set(popup_says "a menu opened where no person opens it")
set(popup "(->|[.])${s}popup${s}[(]")
set(button_signal_says "a button's signal sent as if pressed")
set(button_signal "(->|[.])${s}(${signals})${s}[(]")
set(signal_invoked_says "a button's signal sent as if pressed")
set(signal_invoked "invokeMethod${s}[(][^;]*&${s}[A-Za-z_][A-Za-z0-9_:]*::${s}(${signals})(${not_name}|$)")
set(event_made_says "an input event made by hand")
set(event_made "(^|${not_name})Q(Mouse|Key|Wheel)Event${s}[({]")
set(event_made_new_says "an input event made by hand")
set(event_made_new "<${s}Q(Mouse|Key|Wheel)Event${s}>${s}[(]")
set(event_made_named_says "an input event made by hand")
set(event_made_named "(^|${not_name})Q(Mouse|Key|Wheel)Event[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*${s}[({]")
set(system_input_says "input handed to the window system by hand")
set(system_input "(QWindowSystemInterface${s}::${s}handle|qt_handle)(Mouse|Key|ExtendedKey|Wheel)Event")

# The text with its comments blanked, its lines kept (for the line numbers).
# A character and a string with a slash in them are blanked first: they
# hold no call, and a "/*" in a path starts no comment.
function(strip_comments text out)
  string(REGEX REPLACE "'(\\\\.|[^'\\\\\n])'" "' '" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*/([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(kept "")
  while(TRUE)
    string(FIND "${text}" "/*" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${start} before)
    string(APPEND kept "${before}")
    math(EXPR after "${start} + 2")
    string(SUBSTRING "${text}" ${after} -1 text)
    string(FIND "${text}" "*/" end)
    if(end EQUAL -1)
      set(comment "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} comment)
      math(EXPR after "${end} + 2")
      string(SUBSTRING "${text}" ${after} -1 text)
    endif()
    string(REGEX REPLACE "[^\n]" "" comment "${comment}")
    string(APPEND kept " ${comment}")
  endwhile()
  set(${out} "${kept}${text}" PARENT_SCOPE)
endfunction()

# The number of line ends in the text.
function(count_lines text out)
  string(REGEX REPLACE "[^\n]" "" text "${text}")
  string(LENGTH "${text}" n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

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
    file(READ ${SOURCE_DIR}/${source} text)
    # Most files hold none of the words: read no further.
    if(NOT text MATCHES "mouse|key|Key|click|Click|Mouse|pressed|released|toggled|trigger|Trigger|popup|Wheel|QTest|qt_handle")
      continue()
    endif()
    strip_comments("${text}" code)
    foreach(kind IN LISTS kinds)
      set(rest "${code}")
      set(line 1)
      while(rest MATCHES "${${kind}}")
        set(found "${CMAKE_MATCH_0}")
        string(FIND "${rest}" "${found}" at)
        string(SUBSTRING "${rest}" 0 ${at} before)
        count_lines("${before}" lines_before)
        count_lines("${found}" lines_in)
        math(EXPR line "${line} + ${lines_before}")
        string(REGEX REPLACE "[ \t\r\n]+" " " shown "${found}")
        string(STRIP "${shown}" shown)
        string(REPLACE ";" "," shown "${shown}")
        list(APPEND faults "${source}:${line}: ${${kind}_says}: ${shown}")
        math(EXPR line "${line} + ${lines_in}")
        string(LENGTH "${found}" length)
        math(EXPR after "${at} + ${length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
      endwhile()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Tests click or type other than as a person does; use "
    "${helper}:\n  ${text}")
endif()
message(STATUS "${read} test files click and type only through ${helper}")
