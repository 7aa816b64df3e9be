# The font library is compiled into the target itself so that libFuzzer's coverage instrumentation
# reaches it (it needs nothing but the standard library).
lumen_add_fuzz(tecfont SOURCES ${CMAKE_SOURCE_DIR}/fuzz/tecfont_fuzz.cpp ${CMAKE_SOURCE_DIR}/reader/engine/fonts/TecFont.cpp)
foreach(target tecfont tecfont_replay)
  if(TARGET ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endforeach()
