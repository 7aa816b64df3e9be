# The include graph, from both sides.
#
# The build: a file of a library reaches the headers of the libraries it links and no others.
# Each probe compiles one include with the include path a source of the context target gets (less
# the compiler's own /usr/include, which the build leaves implicit too), and
# expects it to reach the header or to fail with the compiler's "not found" for exactly that
# header (so a probe that fails for another reason fails the test).
set(include_probe_dir ${CMAKE_BINARY_DIR}/include_probes)
file(MAKE_DIRECTORY ${include_probe_dir})
function(include_probe name context header expect)
  if(NOT TARGET ${context})
    return()
  endif()
  file(WRITE ${include_probe_dir}/${name}.cpp "#include ${header}\n")
  add_test(NAME include_probe_${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fPIC -fsyntax-only
            "-I$<JOIN:$<FILTER:$<TARGET_PROPERTY:${context},INCLUDE_DIRECTORIES>,EXCLUDE,^/usr/include$>,;-I>"
            ${include_probe_dir}/${name}.cpp
    COMMAND_EXPAND_LISTS)
  set_tests_properties(include_probe_${name} PROPERTIES LABELS "graph")
  if(expect STREQUAL "fails")
    string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" spelled ${header})
    string(REPLACE "." "\\." spelled ${spelled})
    set_tests_properties(include_probe_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${spelled}: No such file or directory|'${spelled}' file not found")
  endif()
endfunction()

# Each library reaches its own headers and those of what it links, privately linked ones included.
include_probe(engine_reaches_engine reader_engine [["reader/engine/state/EngineState.h"]] reaches)
include_probe(engine_reaches_platform reader_engine [["platform/Config.h"]] reaches)
include_probe(engine_reaches_qt_gui reader_engine <QImage> reaches)
include_probe(ui_reaches_engine reader_ui [["reader/engine/state/EngineState.h"]] reaches)
include_probe(ui_reaches_platform_widgets reader_ui [["platform/widgets/MessageBoxes.h"]] reaches)
include_probe(player_core_reaches_plugins_api player_core [["plugins/api/MediaInfo.h"]] reaches)

# The engine knows no UI and no widgets.
include_probe(engine_includes_ui reader_engine [["reader/ui/ViewFrame.h"]] fails)
include_probe(engine_includes_qt_widgets reader_engine <QWidget> fails)
include_probe(engine_includes_platform_widgets reader_engine [["platform/widgets/BusyDialog.h"]] fails)
# The engine's layers reach only those below them.
include_probe(engine_state_includes_draw reader_engine_state [["reader/engine/draw/DrawContext.h"]] fails)
include_probe(engine_draw_includes_layout reader_engine_draw [["reader/engine/layout/PlainPage.h"]] fails)
include_probe(engine_navigation_includes_settings reader_engine_navigation [["reader/engine/settings/ViewerSettings.h"]] fails)
include_probe(engine_commands_includes_books reader_engine_commands [["reader/engine/book/ReaderBooks.h"]] fails)
include_probe(engine_book_reaches_state reader_engine_book [["reader/engine/state/ReaderEngine.h"]] reaches)
# The platform knows none of its callers, and its core no widgets.
include_probe(platform_includes_engine platform [["reader/engine/state/EngineState.h"]] fails)
include_probe(platform_includes_platform_widgets platform [["platform/widgets/BusyDialog.h"]] fails)
include_probe(platform_includes_qt_widgets platform <QWidget> fails)
# The player core knows neither the reader nor widgets; a plug-in knows only the plug-in contract.
include_probe(player_core_includes_engine player_core [["reader/engine/state/EngineState.h"]] fails)
include_probe(player_core_includes_qt_widgets player_core <QWidget> fails)
include_probe(plugin_includes_player vxippplugin [["player/core/GlobalObj.h"]] fails)
# Nothing includes tools/ or a folder of tests/ other than the test-support libraries.
include_probe(ui_includes_tools reader_ui [["tools/render-page/main.cpp"]] fails)
include_probe(ui_includes_tests reader_ui [["tests/support/engine/EngineTestHome.h"]] fails)
# The writers read the reader's format constants; the reader knows no writer, and a writer knows
# neither the tests' books nor the tools.
include_probe(writers_reach_structured writers_container [["reader/structured/container/EntryHeaderLayout.h"]] reaches)
include_probe(structured_includes_writers reader_structured [["writers/container/ContainerWriter.h"]] fails)
include_probe(codecs_includes_writers reader_codecs [["writers/ccf/CcfWriter.h"]] fails)
include_probe(writers_include_test_books writers_container [["tests/support/container/GeneratedBooks.h"]] fails)
include_probe(writers_include_fixtures writers_pictures [["tests/support/ccfgen/FixtureSet.h"]] fails)
include_probe(test_books_reach_writers testsupport_container [["writers/container/MainDocumentWriter.h"]] reaches)

# The sources: every include against cmake/include-graph.txt, including spellings the build cannot
# catch (<QtWidgets/QWidget> through Qt's common include folder, "../" paths).
get_target_property(lumen_qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER lumen_qt_core_includes INCLUDE REGEX "/QtCore$")
list(GET lumen_qt_core_includes 0 lumen_qt_core_include)
get_filename_component(lumen_qt_include ${lumen_qt_core_include} DIRECTORY)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME include_graph_check
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-includes.py
          --root ${CMAKE_SOURCE_DIR} --qt-include ${lumen_qt_include})
set_tests_properties(include_graph_check PROPERTIES LABELS "graph")
