# Small helpers shared by the folders' CMakeLists.txt.

# What the tests of a sanitized build run with: leaks reported except the
# system font library's (its caches live until the process ends), and a
# stack trace for undefined behaviour.
set(KELVO_SANITIZER_ENV
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ASAN_OPTIONS=detect_stack_use_after_return=0")

# kelvo_library(<name> SOURCES ... DEPS ...): a static library whose headers
# are included from the repository root ("foundation/Calendar.h").
function(kelvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The public DSSAT data the data tests, benchmarks and fuzz seeds read; the
# tests that need it skip when it is absent.
set(KELVO_SHARED_DATA_DIR "${CMAKE_SOURCE_DIR}/../shared/data" CACHE PATH
  "Folder of the public DSSAT data (dssat/, dssat-coverage/) the data tests read")

# kelvo_test(<name> SOURCES ... DEPS ... [QT]): a GoogleTest program registered
# with CTest. QT tests run on the offscreen platform.
function(kelvo_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # A test's own code is assertions and set-up: it is compiled with light
  # optimisation and line tables only, which nearly halves the time the
  # test programs take to build; what they test keeps the build's flags.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  target_compile_definitions(${name} PRIVATE
    KELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KELVO_PROGRAM_DIR="${KELVO_PROGRAM_DIR}"
    KELVO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KELVO_SHARED_DATA_DIR="${KELVO_SHARED_DATA_DIR}")
  if(KELVO_SANITIZE)
    # The checked build runs each test program whole, in one process, with
    # the sanitizers' settings: a sanitized program with Qt takes most of a
    # second to start, and one process a test made the run three times as
    # long. A failure shows the program's own report of which test failed.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVO_SANITIZER_ENV}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
