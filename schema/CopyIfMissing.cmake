# Copies SRC to DST only when DST's folder holds no file of that name in any
# letter case, so a rebuild never overwrites a database the user may have
# changed. The copy goes to a temporary name first and is then renamed.
#   cmake -DSRC=<file> -DDST=<file> -P CopyIfMissing.cmake
get_filename_component(dir "${DST}" DIRECTORY)
get_filename_component(name "${DST}" NAME)
string(TOLOWER "${name}" wanted)
file(GLOB present RELATIVE "${dir}" "${dir}/*")
foreach(file IN LISTS present)
  string(TOLOWER "${file}" lower)
  if(lower STREQUAL wanted)
    return()
  endif()
endforeach()
file(MAKE_DIRECTORY "${dir}")
file(COPY_FILE "${SRC}" "${DST}.tmp")
file(RENAME "${DST}.tmp" "${DST}")
message(STATUS "Created ${DST}")
