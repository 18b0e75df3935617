# A Linux install: the program in bin/, its delivered database and address
# list in share/hongyuetai/ (copied to the user's data folder on the first
# start, see StoreLocation), a desktop entry and the icon for the desktop.
# The Windows layout is the portable folder the build makes.
if(NOT UNIX OR APPLE)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS hongyuetai RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${HYT_DELIVERED_DB} ${HYT_DELIVERED_ADDRESS_LIST}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/hongyuetai)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/hongyuetai.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${HYT_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hongyuetai)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "鸿阅台")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "鸿阅台 - a tray news reader for Chinese readers")
set(CPACK_PACKAGE_CONTACT "feedback@hongyuetai.example")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The database driver is a plugin, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
include(CPack)
