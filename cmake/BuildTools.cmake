# hyt_build_tool(name SOURCES file... LIBS lib...): a program the build runs.
# A cross build cannot run its own, so it takes the build machine's from
# HYT_HOST_TOOLS; custom commands name the target either way.
function(hyt_build_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${HYT_HOST_TOOLS}/${name})
  else()
    add_executable(${name} ${T_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
  endif()
endfunction()
