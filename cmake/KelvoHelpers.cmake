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

# kelvo_test_flags(<target> [QT]): what a test program's own code is compiled
# with; the test programs' precompiled headers (tests/CMakeLists.txt) are
# compiled with the same, so that every test program can use them.
function(kelvo_test_flags name)
  cmake_parse_arguments(ARG "QT" "" "" ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  # A test's own code is assertions and set-up: it is compiled with light
  # optimisation and line tables only, which nearly halves the time the
  # test programs take to build; what they test keeps the build's flags.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  target_compile_definitions(${name} PRIVATE
    KELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KELVO_PROGRAM_DIR="${KELVO_PROGRAM_DIR}"
    KELVO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    KELVO_SHARED_DATA_DIR="${KELVO_SHARED_DATA_DIR}")
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    # Qt Test defines the test's own build and source folders for
    # QFINDTESTDATA, which no test uses (they find their files through the
    # KELVO_* folders above); left defined, they would differ from folder to
    # folder and each folder would need its own precompiled headers.
    target_compile_options(${name} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  endif()
endfunction()

# kelvo_test(<name> SOURCES ... DEPS ... [QT] [LONG <filter>...]): a
# GoogleTest program registered with CTest. QT tests run on the offscreen
# platform, inside the one QApplication of tests/platform/qt/qt_test_main.cpp.
# The tests each LONG filter (a GoogleTest filter) selects, those that take
# half a minute or more (the cross-checks over whole public data sets), carry
# the CTest label `long`, so that a quick local run may leave them out
# (ctest -LE long); the CI runs them all.
function(kelvo_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS;LONG" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  if(ARG_QT)
    kelvo_test_flags(${name} QT)
    target_link_libraries(${name} PRIVATE kelvo_qt_test_main)
    if(KELVO_PCH)
      target_precompile_headers(${name} REUSE_FROM kelvo_qt_test_main)
    endif()
  else()
    kelvo_test_flags(${name})
    if(KELVO_PCH)
      target_precompile_headers(${name} REUSE_FROM kelvo_test_pch)
    endif()
  endif()
  # The file moc's output is gathered in is empty in the test programs (their
  # classes' moc output is included by their own files): it is left without
  # the precompiled headers, whose loading alone costs more than it does.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  list(JOIN ARG_LONG ":" long)
  if(KELVO_SANITIZE)
    # The checked build runs each test program whole, in one process, with
    # the sanitizers' settings: a sanitized program with Qt takes most of a
    # second to start, and one process a test made the run three times as
    # long. A failure shows the program's own report of which test failed.
    # Its long tests are a second CTest test, which carries the label.
    set(env "QT_QPA_PLATFORM=offscreen;${KELVO_SANITIZER_ENV}")
    if(ARG_LONG)
      add_test(NAME ${name} COMMAND ${name} --gtest_filter=-${long})
      add_test(NAME ${name}_long COMMAND ${name} --gtest_filter=${long})
      set_tests_properties(${name}_long PROPERTIES ENVIRONMENT "${env}" LABELS long)
    else()
      add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  elseif(ARG_LONG)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER -${long}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER ${long}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS long)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# kelvo_x_test(<name> SOURCES ... DEPS ... [APART <filter>...]
#              [BUSY <filter>...] [NO_WINDOW_MANAGER]): a Qt test
# program for what depends on the window system (which window is active,
# where the keys go, another program's window), which the offscreen platform
# cannot show: it runs on Qt's X11 platform under an X server of its own with
# a window manager (tests/xserver/with_x_server.sh starts both, and fails
# when it cannot), and may start the other program
# tests/xserver/other_program. Registered with CTest as one test; the tests
# each APART filter (a GoogleTest filter) selects are a CTest test of their
# own, under an X server of their own, which CTest may run beside the others.
# The tests each BUSY filter selects are a CTest test of their own too, run
# as on a busy machine (the X server, the window manager and the program
# share one processor with two loops that keep it busy: KELVO_X_BUSY in
# with_x_server.sh), and left out of the tests of the program itself.
# With NO_WINDOW_MANAGER the X server runs without one (the test plays the
# window manager's part where it needs one), and the test is a quick one.
# The APART and BUSY tests are long tables of moments, which the sanitized build
# (KELVO_SANITIZE) leaves out: there they would take several times as long,
# and the code they drive runs under the sanitizers in the other tests.
# Every test made here carries the CTest label `xserver`, and the APART
# tables the label `xtable` too, so that a run may leave them out
# (ctest -LE xtable, or -LE xserver); the CI runs them all. CTest starts the
# tables first (a high COST): run last, one or two of them would run on
# while the short tests are long done.
function(kelvo_x_test name)
  cmake_parse_arguments(ARG "NO_WINDOW_MANAGER" "" "SOURCES;DEPS;APART;BUSY" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main kelvo_qt_test_main
    PkgConfig::XCB PkgConfig::XCB_XTEST)
  kelvo_test_flags(${name} QT)
  if(KELVO_PCH)
    target_precompile_headers(${name} REUSE_FROM kelvo_qt_test_main)
  endif()
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_compile_definitions(${name} PRIVATE
    KELVO_OTHER_PROGRAM="$<TARGET_FILE:kelvo_other_program>")
  add_dependencies(${name} kelvo_other_program)
  set(env "QT_QPA_PLATFORM=xcb")
  if(ARG_NO_WINDOW_MANAGER)
    string(APPEND env ";KELVO_X_NO_WINDOW_MANAGER=1")
  endif()
  if(KELVO_SANITIZE)
    string(APPEND env ";${KELVO_SANITIZER_ENV}")
  endif()
  foreach(filter IN LISTS ARG_APART ARG_BUSY)
    string(REGEX REPLACE "[^A-Za-z0-9]+" "_" suffix "${filter}")
    string(REGEX REPLACE "^_|_$" "" suffix "${suffix}")
    set(test_env "${env}")
    if(filter IN_LIST ARG_BUSY)
      string(APPEND test_env ";KELVO_X_BUSY=2")
    endif()
    if(NOT KELVO_SANITIZE)
      add_test(NAME ${name}_${suffix}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/xserver/with_x_server.sh $<TARGET_FILE:${name}>
          --gtest_filter=${filter})
      set_tests_properties(${name}_${suffix} PROPERTIES ENVIRONMENT "${test_env}"
        LABELS "xserver;xtable" COST 1000)
    endif()
  endforeach()
  set(args "")
  if(ARG_APART OR ARG_BUSY)
    list(JOIN ARG_APART ":" apart)
    list(JOIN ARG_BUSY ":" busy)
    set(args "--gtest_filter=-${apart}")
    if(ARG_APART AND ARG_BUSY)
      string(APPEND args ":")
    endif()
    string(APPEND args "${busy}")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/xserver/with_x_server.sh $<TARGET_FILE:${name}> ${args})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS xserver)
endfunction()

# kelvo_links_widgets(<target> <var>): sets <var> to whether <target> links Qt
# Widgets, itself or through Kelvo's libraries.
function(kelvo_links_widgets target var)
  set(result FALSE)
  get_target_property(deps ${target} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(dep STREQUAL "Qt6::Widgets")
      set(result TRUE)
    elseif(TARGET ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(NOT imported)
        kelvo_links_widgets(${dep} sub)
        if(sub)
          set(result TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# kelvo_windows_pch(<folder>...): every library and program in these folders
# (and their subfolders) that links Qt Widgets starts its files with the
# precompiled headers of kelvo_windows_pch (the top CMakeLists.txt), except
# the libraries instrumented for the fuzz targets.
function(kelvo_windows_pch)
  foreach(dir IN LISTS ARGN)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(subdirs)
      kelvo_windows_pch(${subdirs})
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_property(instrumented GLOBAL PROPERTY KELVO_FUZZ_INSTRUMENTED)
      if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT target IN_LIST instrumented)
        kelvo_links_widgets(${target} widgets)
        if(widgets)
          target_precompile_headers(${target} REUSE_FROM kelvo_windows_pch)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
