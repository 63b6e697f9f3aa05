# The Debian package: veltrane, veltrane-cli, veltrane-sim, the menu entry and icon, and the
# command line's manual page. Each target folder installs its own files; this adds the manual
# page and the package description.
#
#   cmake --build build && (cd build && cpack -G DEB)   ->  build/veltrane_<version>_<arch>.deb
#
# A Windows build makes the NSIS installer instead (cmake/windows_installer.cmake).
include(GNUInstallDirs)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake)
  return()
endif()

if(TARGET veltrane-cli)
  # The page, with the version filled in and compressed as Debian keeps manual pages.
  configure_file(${PROJECT_SOURCE_DIR}/docs/veltrane-cli.1 ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1 @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1.gz
    COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1 > ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1.gz
    DEPENDS ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1
    VERBATIM)
  add_custom_target(veltrane_manual_pages ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/docs/veltrane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltrane")
set(CPACK_PACKAGE_CONTACT "Veltrane maintainers <veltrane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tuning and configuration tool for the QZ318-RL stepper-motor drive")
set(CPACK_PACKAGE_DESCRIPTION
    "Veltrane tunes and configures the QZ318-RL stepper-motor drive over a serial line: \
the current-loop gains with a step test, the drive's parameter set with EEPROM commit and \
factory restore, error records and offset readings. veltrane is the windowed tool, \
veltrane-cli the same operations for scripts, veltrane-sim a simulated drive on a \
pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; the parts Qt loads at run time
# (the window-system plugins, the SQLite driver of the configuration table) and the fonts are
# named here: the font packages carry the faces the windows' design fonts are drawn in on
# Linux (Liberation Sans for "MS Sans Serif", Noto Serif CJK for "宋体").
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6serialport6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-sqlite (>= 6.4), qt6-qpa-plugins (>= 6.4), fonts-liberation, fonts-noto-cjk")

include(CPack)
