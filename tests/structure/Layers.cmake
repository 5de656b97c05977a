# The layers of ARCHITECTURE.md, checked over every top folder of the source
# tree: a folder includes from its own layer and the layers below it, never
# from one above or beside it
#   platform  <-  foundation  <-  model   <-  ui       <-  app
#                             <-  import  <-  harness  <-  bench, fuzz, tests
# (the imports sit beside the model and include neither it nor anything
# above; harness, the headless drivers, sits beside the windows and includes
# none of them; Tabrix and the database build tool use platform/ alone).
# A top folder that holds sources and has no place here is refused too, so
# a new folder is placed before it is checked. Build trees (a folder with a
# CMakeCache.txt) and hidden folders are no sources. Every spelling of an
# include is read. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P Layers.cmake
# and fails with one line per include that breaks the rule.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Includes.cmake)

# Each top folder and the top folders it may include from.
set(allowed_platform platform)
set(allowed_foundation platform foundation)
set(allowed_model platform foundation model)
set(allowed_import platform foundation import)
set(allowed_ui platform foundation model import ui)
set(allowed_app platform foundation model import ui app)
set(allowed_harness platform foundation model import harness)
set(allowed_tabrix platform tabrix)
set(allowed_schema platform schema)
set(allowed_bench platform foundation model import ui harness bench)
set(allowed_fuzz platform foundation model import harness fuzz)
set(allowed_tests platform foundation model import ui harness tabrix tests)

foreach(layer platform foundation model import)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${layer})
    message(FATAL_ERROR "${layer}/ is expected in ${SOURCE_DIR}")
  endif()
endforeach()

set(faults "")
set(count 0)
set(checked "")
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(SORT entries)
foreach(layer IN LISTS entries)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${layer} OR layer MATCHES "^\\."
     OR EXISTS ${SOURCE_DIR}/${layer}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  if(NOT sources)
    continue()
  endif()
  if(NOT DEFINED allowed_${layer})
    list(GET sources 0 first)
    list(APPEND faults "${first}: ${layer}/ has no place in the layers (add it to Layers.cmake)")
    continue()
  endif()
  list(APPEND checked ${layer})
  foreach(source IN LISTS sources)
    math(EXPR count "${count} + 1")
    kelvo_include_lines(${source} includes)
    foreach(line IN LISTS includes)
      kelvo_include_target(${source} "${line}" included)
      if(NOT included)
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" top "${included}")
      if(top IN_LIST allowed_${layer})
        continue()
      endif()
      string(STRIP "${line}" line)
      list(APPEND faults "${source}: ${line} (${layer}/ includes from ${top}/)")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A folder includes from a layer above or beside it (see the layers in "
    "ARCHITECTURE.md):\n  ${text}")
endif()
list(JOIN checked ", " names)
message(STATUS "${names}: ${count} files, none includes from above or beside")
