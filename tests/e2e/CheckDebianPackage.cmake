# cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DOUT=<folder> -P CheckDebianPackage.cmake
# Makes the Debian package from the install and checks what it holds.
include(${CMAKE_CURRENT_LIST_DIR}/MakeDebianPackage.cmake)
hyt_make_debian_package("${OUT}" packages)
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE contents RESULT_VARIABLE listed)
execute_process(COMMAND dpkg-deb --field ${packages} Depends OUTPUT_VARIABLE depends)
execute_process(COMMAND dpkg-deb --field ${packages} Recommends OUTPUT_VARIABLE recommends)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${packages}")
endif()
foreach(path
    ./usr/bin/hongyuetai
    ./usr/share/hongyuetai/rss.mdb
    "./usr/share/hongyuetai/rss源地址.txt"
    ./usr/share/hongyuetai/translations/qtbase_zh_CN.qm
    ./usr/share/applications/hongyuetai.desktop
    ./usr/share/metainfo/example.hongyuetai.hongyuetai.metainfo.xml
    ./usr/share/icons/hicolor/48x48/apps/hongyuetai.png
    ./usr/share/man/man1/hongyuetai.1.gz
    ./usr/share/man/zh_CN/man1/hongyuetai.1.gz
    ./usr/share/doc/hongyuetai/copyright
    ./usr/share/doc/hongyuetai/changelog.gz)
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
# Every label is Chinese: the package asks for a font that has the glyphs.
if(NOT recommends MATCHES "^fonts-noto-cjk \\| fonts-wqy-microhei \\| fonts-wqy-zenhei\n$")
  message(FATAL_ERROR "the package recommends no Chinese font: ${recommends}")
endif()
file(REMOVE_RECURSE "${OUT}")
