# cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=<folder> -DVERSION=<x.y.z> -P LintDebianPackage.cmake
# Makes the Debian package and holds it to what a distribution checks:
# lintian without errors or warnings, a valid AppStream metainfo and desktop
# entry, and one version in the package, its changelog and its metainfo.
foreach(tool lintian appstreamcli desktop-file-validate)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("SKIPPED: ${tool} is missing (scripts/deps.sh installs it)")
    return()
  endif()
endforeach()

function(run_check)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed:\n${log}")
  endif()
  # What passed may still say something: informational tags, hints.
  message("${log}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/MakeDebianPackage.cmake)
hyt_make_debian_package("${OUT}" package)
run_check(${found_lintian} --fail-on error,warning --display-info --tag-display-limit 0 ${package})

set(root "${OUT}/root")
execute_process(COMMAND dpkg-deb -x ${package} ${root} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dpkg-deb cannot unpack ${package}")
endif()
file(GLOB metainfo "${root}/usr/share/metainfo/*.metainfo.xml")
file(GLOB entries "${root}/usr/share/applications/*.desktop")
if(NOT metainfo OR NOT entries)
  message(FATAL_ERROR "the package lacks its metainfo (${metainfo}) or desktop entry (${entries})")
endif()
run_check(${found_appstreamcli} validate --no-net ${metainfo})
# The tree as well: the metainfo's launchable is the desktop entry it ships.
run_check(${found_appstreamcli} validate-tree --no-net ${root})
run_check(${found_desktop-file-validate} ${entries})

execute_process(COMMAND dpkg-deb --field ${package} Version OUTPUT_VARIABLE packaged OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND gzip -dc ${root}/usr/share/doc/hongyuetai/changelog.gz OUTPUT_VARIABLE changelog)
file(READ ${metainfo} releases)
string(REGEX MATCH "^hongyuetai \\(([^)]+)\\)" top_entry "${changelog}")
set(changelog_version "${CMAKE_MATCH_1}")
string(REGEX MATCH "<release version=\"([^\"]+)\"" newest_release "${releases}")
set(release_version "${CMAKE_MATCH_1}")
if(NOT packaged STREQUAL VERSION OR NOT changelog_version STREQUAL VERSION OR NOT release_version STREQUAL VERSION)
  message(FATAL_ERROR "one version everywhere: project ${VERSION}, package ${packaged}, "
                      "changelog ${changelog_version}, metainfo release ${release_version}")
endif()
file(REMOVE_RECURSE "${OUT}")
