# Build flags and small helpers shared by every folder.

if(LUMEN_SANITIZE)
  # A sanitizer's report needs function names, files and lines, nothing more: the line tables
  # alone are quicker to compile and link than full debugging records, most of all in the tests
  # that include Qt and GoogleTest (the dev preset keeps full records for a debugger).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(lumen_sanitize_debug -gline-tables-only)
  else()
    set(lumen_sanitize_debug -g1)
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    ${lumen_sanitize_debug})
  add_link_options(-fsanitize=address,undefined)
endif()
if(LUMEN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()
if(LUMEN_FUZZ)
  # Instrument every library for coverage, so libFuzzer sees into the parsers; only the fuzz
  # targets themselves link the fuzzer's main. Undefined behaviour stops the run like a crash, so
  # the input that shows it is kept.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

# The build links some two hundred programs, most of them tests carrying the sanitizers' runtime,
# Qt and GoogleTest; the default linker spends a large share of a clean build on them. lld
# (scripts/install-deps.sh installs it) links the same programs several times faster; without it
# the default linker is used. LUMEN_LINKER=default keeps the default linker.
set(LUMEN_LINKER "lld" CACHE STRING "Linker for every program and library: lld or default")
if(LUMEN_LINKER STREQUAL "lld")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" LUMEN_HAVE_LLD)
  if(LUMEN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Environment every test runs with: headless Qt, sanitizers that fail the run on any report, and
# where a test on an X server saves the screen when it fails (the shell tests' failure_screen).
set(LUMEN_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp"
  "LUMEN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "LUMEN_BINARY_DIR=${CMAKE_BINARY_DIR}"
  "LUMEN_FAILURE_SHOTS=${CMAKE_BINARY_DIR}/screens/failures")

# ---- Libraries and the include graph ------------------------------------------------------------
# Each library exposes only its own headers, spelled by their path in the source tree
# ("reader/engine/EngineState.h", "platform/Config.h"), so a file reaches the headers of exactly
# the libraries its target links, and an include against the dependency graph fails to compile
# with "No such file or directory".
#
# How: the headers a library lists among its sources are staged as symbolic links under
#   <build>/include/<library>/<path in the source tree>
# and that folder, not the source root, is the library's include root. Nothing adds the source
# root (or tools/, or tests/) to an include path. The links point at the sources, so an edited
# header is seen at once; they are made again at every configure, which a new or removed header
# triggers (CONFIGURE_DEPENDS globs, or the edit of the CMakeLists.txt that lists it). Per-file
# links (not one link per folder) keep a library whose folder holds another library's folder
# (plugins/mp3decoder and its frame/) or a sub-library (platform/widgets) apart.
# scripts/check-includes.py checks the same graph in the sources, from cmake/include-graph.txt.
#
# lumen_add_library(<name> [STATIC|MODULE|INTERFACE] SOURCES <files...>
#                   [PUBLIC_DEPS <targets...>] [PRIVATE_DEPS <targets...>] [FLAT])
#   SOURCES      the .cpp and .h files; only the listed headers are reachable by other folders, so
#                list every header (a glob of *.cpp *.h does), sub-folders included.
#   PUBLIC_DEPS  libraries a public header of this one includes (their types appear in it); they
#                pass on to every caller.
#   PRIVATE_DEPS libraries only the .cpp files use; callers do not see them.
#   FLAT         the include root is the folder itself and headers are included by bare name
#                ("Mp3FrameDecoder.h"): the pure MP3 libraries, which keep that spelling.
# A STATIC library <name> also gets <name>_headers, an interface target with the include root and
# the public dependencies, for the few tests and fuzzers that compile a library source into
# themselves instead of linking the library.
#
# The pattern of a folder's CMakeLists.txt:
#   file(GLOB engine_sources CONFIGURE_DEPENDS *.cpp *.h)          (or an explicit list)
#   lumen_add_library(reader_engine SOURCES ${engine_sources}
#     PUBLIC_DEPS Qt6::Gui PRIVATE_DEPS platform Qt6::Core5Compat)
function(lumen_add_library name)
  cmake_parse_arguments(L "STATIC;MODULE;INTERFACE;FLAT" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumen_add_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  if(L_INTERFACE)
    add_library(${name} INTERFACE ${L_SOURCES})
  elseif(L_MODULE)
    add_library(${name} MODULE ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()

  if(L_MODULE)
    # A plug-in module is loaded, never included: it exposes no headers.
    target_link_libraries(${name} PRIVATE ${L_PUBLIC_DEPS} ${L_PRIVATE_DEPS})
    return()
  elseif(L_FLAT)
    set(root ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(source ${L_SOURCES})
      if(NOT source MATCHES "\\.h$")
        continue()
      endif()
      get_filename_component(header ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH spelled ${CMAKE_SOURCE_DIR} ${header})
      get_filename_component(folder ${root}/${spelled} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${header} ${root}/${spelled} SYMBOLIC)
    endforeach()
  endif()

  if(L_INTERFACE)
    if(L_PRIVATE_DEPS)
      message(FATAL_ERROR "lumen_add_library(${name}): a header-only library has no private dependencies")
    endif()
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${L_PUBLIC_DEPS})
  else()
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_DEPS} PRIVATE ${L_PRIVATE_DEPS})
    add_library(${name}_headers INTERFACE)
    target_include_directories(${name}_headers INTERFACE ${root})
    target_link_libraries(${name}_headers INTERFACE ${L_PUBLIC_DEPS})
  endif()
endfunction()

# lumen_test_include_root(<target>)
# A test program reaches the headers of its own folder of tests/ (the folder of the fragment that
# declares it, TEST_DIR), spelled from the source root ("tests/reader/engine/support/X.h"), and
# nothing else of tests/: what tests share lives in the test-support libraries of tests/support.
function(lumen_test_include_root target)
  file(RELATIVE_PATH spelled ${CMAKE_SOURCE_DIR} ${TEST_DIR})
  string(REPLACE "/" "-" key ${spelled})
  set(root ${CMAKE_BINARY_DIR}/include/${key})
  get_filename_component(folder ${root}/${spelled} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${TEST_DIR} ${root}/${spelled} SYMBOLIC)
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# ---- Precompiled headers of the tests ------------------------------------------------------------
# Parsing GoogleTest and Qt's headers is about half of the compilation of a test source. The tests
# share four precompiled headers, one per kind of test, each compiled once (by the object library
# lumen_test_pch_<kind>) and reused by every test of that kind:
#   plain    GoogleTest and the standard library
#   core     plain, and the Qt Core headers the tests use most
#   gui      core, and Qt Gui's
#   widgets  gui, and Qt Widgets'
# The kind of a test is the largest of the three Qt modules it reaches through what it links, so
# that a precompiled header holds only headers the test reaches anyway and is made with the Qt
# module definitions (QT_GUI_LIB...) the test is compiled with. A precompiled header made with
# other options or definitions is refused loudly, not parsed again in silence: clang stops, gcc
# warns (-Winvalid-pch), which the warnings as errors make a stop.
set(LUMEN_TEST_PCH_plain <gtest/gtest.h> <algorithm> <cstdint> <cstdlib> <cstring> <functional>
  <memory> <random> <string> <vector>)
set(LUMEN_TEST_PCH_core ${LUMEN_TEST_PCH_plain} <QByteArray> <QCoreApplication> <QDir> <QFile>
  <QFileInfo> <QObject> <QProcess> <QString> <QStringList> <QTemporaryDir>)
set(LUMEN_TEST_PCH_gui ${LUMEN_TEST_PCH_core} <QColor> <QGuiApplication> <QImage> <QPainter>)
set(LUMEN_TEST_PCH_widgets ${LUMEN_TEST_PCH_gui} <QApplication> <QDialog> <QWidget>)
set(LUMEN_TEST_PCH_LIBS_plain GTest::gtest)
set(LUMEN_TEST_PCH_LIBS_core GTest::gtest Qt6::Core)
set(LUMEN_TEST_PCH_LIBS_gui GTest::gtest Qt6::Gui)
set(LUMEN_TEST_PCH_LIBS_widgets GTest::gtest Qt6::Widgets)
option(LUMEN_TEST_PCH "Precompile the headers the tests share" ON)

# lumen_compiled_qt_modules(<out-var> <target>): the Qt modules among Core, Gui and Widgets whose
# headers and definitions <target> is compiled with, following its own links and, from there, the
# public (not link-only) dependencies.
function(lumen_compiled_qt_modules out target)
  set(modules)
  set(seen)
  get_target_property(pending ${target} LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending item)
    if(NOT item OR item MATCHES "\\$<" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(module Core Gui Widgets)
      if(item STREQUAL "Qt6::${module}")
        list(APPEND modules ${module})
      endif()
    endforeach()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# lumen_use_test_pch(): called once at the end of the top-level CMakeLists.txt, when every test and
# every library it links is declared; each test of lumen_add_gtest compiles against its kind's
# precompiled header.
function(lumen_use_test_pch)
  get_property(tests GLOBAL PROPERTY LUMEN_PCH_TESTS)
  if(NOT LUMEN_TEST_PCH OR NOT tests)
    return()
  endif()
  foreach(test ${tests})
    lumen_compiled_qt_modules(modules ${test})
    set(kind plain)
    foreach(module Core Gui Widgets)
      if(module IN_LIST modules)
        string(TOLOWER ${module} kind)
      endif()
    endforeach()
    set(producer lumen_test_pch_${kind})
    if(NOT TARGET ${producer})
      set(source ${CMAKE_BINARY_DIR}/test_pch/${kind}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header of the ${kind} tests.\n")
      add_library(${producer} OBJECT ${source})
      target_link_libraries(${producer} PRIVATE ${LUMEN_TEST_PCH_LIBS_${kind}})
      # The tests are programs, compiled as position-independent executables: the header is too.
      target_compile_options(${producer} PRIVATE -fPIE)
      set_target_properties(${producer} PROPERTIES AUTOMOC OFF)
      target_precompile_headers(${producer} PRIVATE ${LUMEN_TEST_PCH_${kind}})
    endif()
    target_precompile_headers(${test} REUSE_FROM ${producer})
  endforeach()
endfunction()

# lumen_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
function(lumen_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(LUMEN_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_property(GLOBAL APPEND PROPERTY LUMEN_PCH_TESTS ${name})
  lumen_test_include_root(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# lumen_add_test_shards(STEM SHARDS n [TIMEOUT s] ENVIRONMENT vars... LABELS labels... COMMAND cmd...)
# A slow GoogleTest program run as n tests STEM_shard_<i>_test, among which GoogleTest deals its
# cases (a case added later lands in one of them), so that they run side by side. A shard left
# without a case fails rather than passing with nothing run (one whose cases skip themselves, for
# a tool that is missing, passes as before).
function(lumen_add_test_shards stem)
  cmake_parse_arguments(PARSE_ARGV 1 T "" "SHARDS;TIMEOUT" "ENVIRONMENT;LABELS;COMMAND")
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${stem}_shard_${index}_test)
    add_test(NAME ${name} COMMAND ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${T_ENVIRONMENT};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}"
      LABELS "${T_LABELS}" FAIL_REGULAR_EXPRESSION "] 0 tests from 0 test suites ran")
    if(T_TIMEOUT)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    endif()
  endforeach()
endfunction()

# lumen_add_fuzz(NAME SOURCES target.cpp LIBS libs...)
# A normal build makes NAME_replay (a plain main that replays files) and a CTest that runs it
# over fuzz/corpus/NAME (and fuzz/regress/NAME); a LUMEN_FUZZ build (clang) makes the libFuzzer
# binary NAME.
function(lumen_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(LUMEN_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  else()
    # The replaying main is the same for every target: compiled once, linked into each.
    if(NOT TARGET lumen_fuzz_replay_main)
      add_library(lumen_fuzz_replay_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/fuzz_main.cpp)
    endif()
    add_executable(${name}_replay ${F_SOURCES})
    target_link_libraries(${name}_replay PRIVATE lumen_fuzz_replay_main ${F_LIBS})
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    # Inputs too large to seed the fuzzer (past its -max_len) are kept in fuzz/regress/<name>/ and
    # replayed with the seeds.
    set(replayed ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz/regress/${name})
      list(APPEND replayed ${CMAKE_SOURCE_DIR}/fuzz/regress/${name})
    endif()
    add_test(NAME fuzz_${name}_corpus COMMAND ${name}_replay ${replayed})
    set_tests_properties(fuzz_${name}_corpus PROPERTIES ENVIRONMENT "${LUMEN_TEST_ENV}" LABELS fuzz)
  endif()
endfunction()

# lumen_moc_only_where_needed(<directory>)
# Called once at the end of the top-level CMakeLists.txt. CMAKE_AUTOMOC gives every target that
# links Qt a code-generation step of its own (a scan of its sources by moc, a generated source
# compiled, and a build-order barrier behind everything the target links), although few targets
# declare a meta-object. This turns AUTOMOC off for the targets of <directory> and its
# subdirectories none of whose sources - nor the header beside a source, which AUTOMOC also scans -
# mentions a meta-object macro or includes a moc output; a target with a source that does not exist
# yet (a generated one) keeps it. A macro the scan misses cannot go unnoticed: the class's
# meta-object functions are then undefined and the program does not link.
function(lumen_moc_only_where_needed dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$" OR NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(needed OFF)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(source MATCHES "\\$<" OR NOT EXISTS ${path})
        set(needed ON)
        break()
      endif()
      set(scanned ${path})
      if(path MATCHES "\\.(cpp|cc|cxx|c)$")
        string(REGEX REPLACE "\\.[a-z]+$" ".h" beside ${path})
        if(EXISTS ${beside})
          list(APPEND scanned ${beside})
        endif()
      endif()
      foreach(file ${scanned})
        file(STRINGS ${file} hits LIMIT_COUNT 1
          REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#[ \t]*include[ \t]*[\"<][^\">]*(\\.moc|moc_[^\">]*)[\">]")
        if(hits)
          set(needed ON)
          break()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    lumen_moc_only_where_needed(${subdir})
  endforeach()
endfunction()
