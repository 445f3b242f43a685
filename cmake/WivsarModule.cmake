# wivsar_add_module(NAME <program code> SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir])
# A module library: <dir>/<program code>.so (no "lib" prefix), loaded by the shell at run
# time. Built on the module base; finds the shared core one folder up. Only EksekusiModul
# is exported, so every library keeps its own module-wide values.
include_guard(GLOBAL)

function(wivsar_add_module)
  cmake_parse_arguments(M "" "NAME;OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT M_OUTPUT_DIRECTORY)
    set(M_OUTPUT_DIRECTORY ${WIVSAR_BIN_DIR}/dll)
  endif()
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(${M_NAME} PRIVATE wivsar_module_base ${M_LIBS})
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${M_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/.." INSTALL_RPATH "$ORIGIN/..")
endfunction()

# wivsar_add_module_windows(NAME <program code> LIBS ...)
# A module whose windows and data live in the static library <program code>_windows (every
# source of the calling folder but <program code>.cpp), so that tests and benchmarks drive
# exactly the code the module library runs; <program code>.cpp holds the export.
function(wivsar_add_module_windows)
  cmake_parse_arguments(M "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/${M_NAME}\\.cpp$")
  add_library(${M_NAME}_windows STATIC ${sources})
  target_include_directories(${M_NAME}_windows PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${M_NAME}_windows PUBLIC ${M_LIBS})
  set_target_properties(${M_NAME}_windows PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  wivsar_add_module(NAME ${M_NAME} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${M_NAME}.cpp
                    LIBS ${M_NAME}_windows)
endfunction()
