# A Linux install: the program in bin/, its delivered database and address
# list in share/hongyuetai/ (copied to the user's data folder on the first
# start, see StoreLocation), a desktop entry, the icon and the AppStream
# metainfo for the desktop, the manual pages, the copyright and changelog.
# The Windows layout is the portable folder the build makes.
if(NOT UNIX OR APPLE)
  return()
endif()
include(GNUInstallDirs)

set(linux ${CMAKE_SOURCE_DIR}/packaging/linux)
set(HYT_APPSTREAM_ID example.hongyuetai.hongyuetai)

# The changelog and the manual pages are installed gzipped; the build makes
# them with the program, so whatever built the program can install it.
set(packed ${CMAKE_BINARY_DIR}/packaging)
set(packed_files)
foreach(pair "changelog|changelog.gz" "man/hongyuetai.1|man/man1/hongyuetai.1.gz"
             "man/zh_CN/hongyuetai.1|man/zh_CN/man1/hongyuetai.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(
    OUTPUT ${packed}/${to}
    COMMAND ${CMAKE_COMMAND} -DFROM=${linux}/${from} -DTO=${packed}/${to} -P ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${linux}/${from} ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    COMMENT "Compressing ${from}"
    VERBATIM)
  list(APPEND packed_files ${packed}/${to})
endforeach()
add_custom_target(packed_documents ALL DEPENDS ${packed_files})
add_dependencies(hongyuetai program_icons packed_documents)

# Qt's own words in Chinese (its dialogs' buttons, a text box's menu), beside
# the program in translations/ and in share/hongyuetai/translations: Debian's
# qt6-translations-l10n has the catalogue (scripts/deps.sh installs it).
set(qt_translations "")
if(TARGET Qt6::qtpaths)
  get_target_property(qtpaths Qt6::qtpaths IMPORTED_LOCATION)
  execute_process(COMMAND ${qtpaths} --query QT_INSTALL_TRANSLATIONS
                  OUTPUT_VARIABLE qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
find_file(HYT_QT_CHINESE_CATALOGUE qtbase_zh_CN.qm PATHS ${qt_translations} /usr/share/qt6/translations NO_DEFAULT_PATH)
if(HYT_QT_CHINESE_CATALOGUE)
  set(catalogue ${CMAKE_BINARY_DIR}/translations/qtbase_zh_CN.qm)
  add_custom_command(
    OUTPUT ${catalogue}
    COMMAND ${CMAKE_COMMAND} -E copy ${HYT_QT_CHINESE_CATALOGUE} ${catalogue}
    DEPENDS ${HYT_QT_CHINESE_CATALOGUE}
    COMMENT "Copying Qt's Chinese catalogue"
    VERBATIM)
  add_custom_target(qt_chinese_catalogue ALL DEPENDS ${catalogue})
  add_dependencies(hongyuetai qt_chinese_catalogue)
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_DATADIR}/hongyuetai/translations)
else()
  message(WARNING "qtbase_zh_CN.qm not found (Debian: qt6-translations-l10n): Qt's own words stay in English")
endif()

install(TARGETS hongyuetai RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${HYT_DELIVERED_DB} ${HYT_DELIVERED_ADDRESS_LIST}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/hongyuetai)
install(FILES ${linux}/hongyuetai.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux}/${HYT_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${HYT_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${packed}/man/man1/hongyuetai.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packed}/man/zh_CN/man1/hongyuetai.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
install(FILES ${linux}/copyright ${packed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hongyuetai)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "鸿阅台 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray news reader for people who read Chinese")
set(CPACK_PACKAGE_DESCRIPTION [=[
鸿阅台 (Hongyuetai) lives in the notification area and reads the news
sources you keep: RSS 2.0, RSS 1.0, Atom and JSON Feed feeds, or keywords
that become a news search. About every four minutes it fetches the sources
you ticked, stores every new item in a local SQLite database, blinks its tray
icon and lists the new titles in a small popup; a double click opens one in
the web browser.

A history window finds old items by title, source or date. Feeds in GBK,
GB18030, Big5, UTF-8 and UTF-16 are read correctly, feed lists move in and
out as OPML, and the desktop entry offers the reader for feed: links and
feed files.

The windows are in Chinese and need a Chinese font.]=])
set(CPACK_PACKAGE_CONTACT "鸿阅台 developers <dev@hongyuetai.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://hongyuetai.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The database driver is a plugin, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# Every label is Chinese: without a CJK font it is a row of boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
include(CPack)
