# The layers of ARCHITECTURE.md, checked over the source tree: a lower layer
# includes from its own layer and the layers below it, never from one above
#   platform  <-  foundation  <-  model   <-  ui  <-  app
#                             <-  import  <-
# (the imports sit beside the model and include neither it nor anything
# above). Every spelling of an include is read. Run by CTest as
#   cmake -DSOURCE_DIR=<repository> -P Layers.cmake
# and fails with one line per include that breaks the rule.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Includes.cmake)

# Each lower layer and the top folders it may include from.
set(allowed_platform platform)
set(allowed_foundation platform foundation)
set(allowed_model platform foundation model)
set(allowed_import platform foundation import)

set(faults "")
set(count 0)
foreach(layer platform foundation model import)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${layer})
    message(FATAL_ERROR "${layer}/ is expected in ${SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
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
  message(FATAL_ERROR "A lower layer includes from a layer above it (see the layers in "
    "ARCHITECTURE.md):\n  ${text}")
endif()
message(STATUS "platform, foundation, model, import: ${count} files, none includes from above")
