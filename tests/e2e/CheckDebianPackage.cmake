# cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=<folder> -P CheckDebianPackage.cmake
# Makes the Debian package from the install and checks what it holds.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${OUT}" RESULT_VARIABLE made OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB packages "${OUT}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUT}, found: ${packages}")
endif()
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents RESULT_VARIABLE listed)
execute_process(COMMAND dpkg-deb --field ${packages} Depends OUTPUT_VARIABLE depends)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${packages}")
endif()
foreach(path
    ./usr/bin/hongyuetai
    ./usr/share/hongyuetai/rss.mdb
    "./usr/share/hongyuetai/rss源地址.txt"
    ./usr/share/applications/hongyuetai.desktop
    ./usr/share/icons/hicolor/48x48/apps/hongyuetai.png)
  string(FIND "${contents}" "${path}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
foreach(dependency libqt6widgets6 libqt6sql6-sqlite libsqlite3-0)
  string(FIND "${depends}" "${dependency}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package does not depend on ${dependency}: ${depends}")
  endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
