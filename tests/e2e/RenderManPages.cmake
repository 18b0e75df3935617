# cmake -DMANPATH=<the build's man tree> -P RenderManPages.cmake
# The manual pages as the README has a reader open them, under C.UTF-8 (a
# locale every system has): each renders without a warning, in its language.
foreach(case "-L;zh_CN|名称" "|NAME")
  string(REPLACE "|" ";" case "${case}")
  list(GET case -1 heading)
  list(REMOVE_AT case -1)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANGUAGE LANG=C.UTF-8 MANPATH=${MANPATH} MANPAGER=cat
            MANWIDTH=80 man ${case} hongyuetai
    OUTPUT_VARIABLE shown ERROR_VARIABLE warned RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT warned STREQUAL "")
    message(FATAL_ERROR "man ${case} hongyuetai: exit ${code}\n${warned}")
  endif()
  if(NOT shown MATCHES "\n${heading}\n")
    message(FATAL_ERROR "man ${case} hongyuetai shows no ${heading}:\n${shown}")
  endif()
endforeach()
