# Each library is reached only through its own include root: a folder in the
# build tree holding one forwarding header per header the library lists, as
# <folder>/<Header>.h. A file sees its own library's headers and those of the
# libraries it links, nothing else, so a core file cannot include a window's
# header and one window folder cannot include a sibling's.
set(HYT_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include CACHE INTERNAL "")
set_property(GLOBAL PROPERTY HYT_LAYERED_TARGETS "")

# hyt_include_root(target [PRIVATE]): PRIVATE for an executable, whose
# headers nobody else includes.
function(hyt_include_root target)
  cmake_parse_arguments(R "PRIVATE" "" "" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${HYT_INCLUDE_ROOTS}/${target})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      get_filename_component(name ${source} NAME)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      # CONFIGURE writes only when the text changes: no rebuild on every configure.
      file(CONFIGURE OUTPUT ${root}/${folder}/${name}
           CONTENT "#include \"${path}\"\n" @ONLY)
    endif()
  endforeach()
  if(R_PRIVATE)
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_property(GLOBAL APPEND PROPERTY HYT_LAYERED_TARGETS ${target})
endfunction()

# Writes, per layered target, the files to check and the include folders its
# compiler sees; tests/CheckIncludes.cmake reads them.
function(hyt_write_include_manifest file)
  get_property(targets GLOBAL PROPERTY HYT_LAYERED_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(files "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(h|cpp)$")
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        list(APPEND files ${path})
      endif()
    endforeach()
    list(JOIN files "|" files)
    string(APPEND text "${target}\tFILES\t${files}\n")
    string(APPEND text "${target}\tDIRS\t$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,|>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()
