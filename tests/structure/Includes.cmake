# Where an include line of a source file leads, in every spelling a compiler
# accepts: "ui/common/X.h" and <ui/common/X.h> from the repository's root,
# "X.h" and "../shell/X.h" from the including file's own folder first (as the
# compiler looks there first for a quoted name). Included by the structure
# checks.

# The include lines of a file (a #include with any blanks around the hash).
function(kelvo_include_lines source out)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The file an include line of `source` (a path relative to SOURCE_DIR) names,
# relative to SOURCE_DIR and normalised; empty when it is outside the
# repository or names no folder of it (a system or library header).
function(kelvo_include_target source line out)
  set(${out} "" PARENT_SCOPE)
  if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
    return()
  endif()
  set(quote "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  get_filename_component(folder "${source}" DIRECTORY)
  set(target "${name}")
  if(quote STREQUAL "\"")
    cmake_path(APPEND folder "${name}" OUTPUT_VARIABLE beside)
    cmake_path(NORMAL_PATH beside)
    if(EXISTS "${SOURCE_DIR}/${beside}" OR name MATCHES "^\\.\\.?/")
      set(target "${beside}")
    endif()
  endif()
  cmake_path(NORMAL_PATH target)
  if(target MATCHES "^\\.\\./" OR target MATCHES "^/" OR NOT target MATCHES "/")
    return()
  endif()
  string(REGEX REPLACE "/.*$" "" top "${target}")
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}")
    return()
  endif()
  set(${out} "${target}" PARENT_SCOPE)
endfunction()
