# The one-way rule of the window folders, checked over the source tree:
# a window folder (every folder under ui/ but common and wiring) includes
# from its own folder and from ui/common only; ui/common includes no window
# folder; only ui/wiring includes several window folders. Every spelling of
# an include is read ("ui/shell/X.h", <ui/shell/X.h>, "../shell/X.h"). Run by
# CTest as
#   cmake -DSOURCE_DIR=<repository> -P WindowFolders.cmake
# and fails with one line per include that breaks the rule.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Includes.cmake)

file(GLOB entries RELATIVE ${SOURCE_DIR}/ui ${SOURCE_DIR}/ui/*)
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${SOURCE_DIR}/ui/${entry})
    list(APPEND folders ${entry})
  endif()
endforeach()
if(NOT "common" IN_LIST folders OR NOT "wiring" IN_LIST folders)
  message(FATAL_ERROR "ui/common and ui/wiring are expected in ${SOURCE_DIR}/ui")
endif()

set(faults "")
foreach(folder IN LISTS folders)
  if(folder STREQUAL "wiring")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/ui/${folder}/*.h ${SOURCE_DIR}/ui/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    kelvo_include_lines(${source} includes)
    foreach(line IN LISTS includes)
      kelvo_include_target(${source} "${line}" included)
      if(NOT included MATCHES "^ui/([^/]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(target STREQUAL folder)
        continue()
      endif()
      if(target STREQUAL "common" AND NOT folder STREQUAL "common")
        continue()
      endif()
      string(STRIP "${line}" line)
      list(APPEND faults "${source}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Window folders include each other (only ui/wiring may; a window "
    "reaches another through the hooks the wiring fills):\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "ui/: ${count} folders, no include between peer window folders")
