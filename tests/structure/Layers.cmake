# The layers of ARCHITECTURE.md, checked over every top folder of the source
# tree: a folder includes from its own layer and the layers below it, never
# from one above or beside it
#   platform  <-  foundation  <-  model   <-  ui       <-  app
#                             <-  import  <-  harness  <-  bench, fuzz, tests
# (the imports sit beside the model and include neither it nor anything
# above; harness, the headless drivers, sits beside the windows and includes
# none of them; Tabrix and the database build tool use platform/ alone).
# Inside platform/, model/ and import/ each folder has its own place:
#   platform:  files  <-  db  <-  qt
#              ui               <-  qt
#   model:     soil  <-  data  <-  crop
#   import:    xfile  <-  sol, tfile, wth
# (a file's identity below the database layer, the toolkit-free interfaces
# beside them, their Qt side above both; the soil processes below the model
# data, both below the run; the experiment reader below the soil, weather
# and time-series readers, which include none of each other); the layers
# above include from any of them. A top folder, or a folder of platform/,
# model/ or import/, that holds sources and has no place here is refused
# too, so a new folder is placed before it is checked. Build trees (a folder with a
# CMakeCache.txt) and hidden folders are no sources. Every spelling of an
# include is read. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P Layers.cmake
# and fails with one line per include that breaks the rule.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Includes.cmake)

# The top folders whose folders each have a place of their own (below).
set(divided platform model import)
# Each other top folder and the top folders it may include from.
set(allowed_foundation platform foundation)
set(allowed_ui platform foundation model import ui)
set(allowed_app platform foundation model import ui app)
set(allowed_harness platform foundation model import harness)
set(allowed_tabrix platform tabrix)
set(allowed_schema platform schema)
set(allowed_bench platform foundation model import ui harness bench)
set(allowed_fuzz platform foundation model import harness fuzz)
set(allowed_tests platform foundation model import ui harness tabrix tests)
# The folders of platform/ and the folders of platform/ each may include from.
set(allowed_platform/files platform/files)
set(allowed_platform/db platform/files platform/db)
set(allowed_platform/ui platform/ui)
set(allowed_platform/qt platform/files platform/db platform/ui platform/qt)
# The folders of model/ and of import/, and what each may include from.
set(allowed_model/soil platform foundation model/soil)
set(allowed_model/data platform foundation model/soil model/data)
set(allowed_model/crop platform foundation model/soil model/data model/crop)
set(allowed_import/xfile platform foundation import/xfile)
set(allowed_import/sol platform foundation import/xfile import/sol)
set(allowed_import/tfile platform foundation import/xfile import/tfile)
set(allowed_import/wth platform foundation import/xfile import/wth)

# The place of a file (a path relative to SOURCE_DIR) in the layers: its top
# folder, or for a file of a divided top folder the folder of it the file is
# in.
function(kelvo_place_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(top IN_LIST divided AND path MATCHES "^${top}/([^/]+)/")
    set(top "${top}/${CMAKE_MATCH_1}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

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
  if(NOT DEFINED allowed_${layer} AND NOT layer IN_LIST divided)
    list(GET sources 0 first)
    list(APPEND faults "${first}: ${layer}/ has no place in the layers (add it to Layers.cmake)")
    continue()
  endif()
  list(APPEND checked ${layer})
  foreach(source IN LISTS sources)
    math(EXPR count "${count} + 1")
    # A file of a divided top folder has the place of its folder there and
    # is judged by the folder of its own top folder it includes from; a
    # file of another layer may include from any folder of a layer below.
    kelvo_place_of(${source} place)
    if(NOT DEFINED allowed_${place})
      list(APPEND faults "${source}: ${place}/ has no place in the layers (add it to Layers.cmake)")
      continue()
    endif()
    kelvo_include_lines(${source} includes)
    foreach(line IN LISTS includes)
      kelvo_include_target(${source} "${line}" included)
      if(NOT included)
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" top "${included}")
      if(top STREQUAL layer)
        kelvo_place_of(${included} top)
      endif()
      if(top IN_LIST allowed_${place})
        continue()
      endif()
      string(STRIP "${line}" line)
      list(APPEND faults "${source}: ${line} (${place}/ includes from ${top}/)")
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
