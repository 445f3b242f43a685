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
