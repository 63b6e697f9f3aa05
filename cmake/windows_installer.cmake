# The Windows installer (cpack -G NSIS, run by scripts/build-windows.sh):
#   build-windows/Veltrane-<version>-win64.exe
# It installs veltrane.exe and veltrane-cli.exe with the Qt libraries and plug-ins they load,
# the compiler's run-time libraries and their licences into one folder (Program
# Files\Veltrane), adds the Start-menu entries and an uninstaller, and removes an earlier
# version first. /S installs silently.

# Qt's libraries, and the plug-ins the programs load at run time: the Windows platform (every
# window), the Vista style (the native look), the SQLite driver (the configuration table), the
# Schannel TLS backend (device servers behind TLS: Windows' own TLS, no OpenSSL to ship).
# Pictures are BMP and PNG, which Qt Gui reads itself.
set(VELTRANE_QT_RUNTIME
    $<TARGET_FILE:Qt6::Core>
    $<TARGET_FILE:Qt6::Gui>
    $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:Qt6::Network>
    $<TARGET_FILE:Qt6::Sql>)
install(FILES ${VELTRANE_QT_RUNTIME} DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:Qt6::QSQLiteDriverPlugin> DESTINATION sqldrivers)
install(FILES $<TARGET_FILE:Qt6::QSchannelBackendPlugin> DESTINATION tls)

# The run time of the MinGW compiler, which Qt's libraries and ours link.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is (got '${path}')")
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

# The licences of what comes with our programs, in licenses\ beside them; the installer's
# licence page shows the notice that names them. Debian keeps each record on the build
# machine: the common licence texts, the MinGW-w64 compiler's and run time's copyright
# files, and the copyright file of the Qt sources that scripts/build-windows.sh built from.
set(VELTRANE_QT_COPYRIGHT "" CACHE FILEPATH
    "Debian's copyright file of the qt6-base sources the Windows Qt was built from")
set(licence_files
    "/usr/share/common-licenses/LGPL-3|LGPL-3.txt"
    "/usr/share/common-licenses/GPL-3|GPL-3.txt"
    "/usr/share/doc/gcc-mingw-w64-base/copyright|gcc-mingw-w64.txt"
    "/usr/share/doc/mingw-w64-common/copyright|mingw-w64.txt"
    "${VELTRANE_QT_COPYRIGHT}|qt6-base.txt")
foreach(entry ${licence_files})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 name)
  if(NOT EXISTS "${source}" OR IS_DIRECTORY "${source}")
    message(FATAL_ERROR "The installer's ${name} comes from '${source}', which is missing"
                        " (VELTRANE_QT_COPYRIGHT names Qt's)")
  endif()
  install(FILES "${source}" DESTINATION licenses RENAME ${name})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-notices.txt DESTINATION licenses
        RENAME NOTICE.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/docs/windows-notices.txt)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Veltrane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Veltrane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tuning and configuration tool for the QZ318-RL stepper-motor drive")
set(CPACK_PACKAGE_FILE_NAME "Veltrane-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Veltrane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Veltrane)
set(CPACK_STRIP_FILES ON)
# The Start-menu entries "Veltrane" for veltrane.exe and "Uninstall Veltrane" (below).
set(CPACK_PACKAGE_EXECUTABLES "veltrane;Veltrane")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Veltrane)
set(CPACK_NSIS_DISPLAY_NAME Veltrane)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/src/app/veltrane.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/src/app/veltrane.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME veltrane.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer: makensis's default target is a 32-bit (x86) installer, which needs a
# 32-bit Windows (or 32-bit Wine) to run, and would install into Program Files (x86).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")

# CPack's NSIS template names the uninstaller's Start-menu entry "Uninstall", which among a
# user's programs says nothing of what it removes; ours is "Uninstall Veltrane", as the guide
# names it. CPack looks for its template in CMAKE_MODULE_PATH first: ours is CMake's own with
# that entry renamed, where the installer makes it and where the uninstaller removes it.
set(VELTRANE_UNINSTALL_ENTRY "Uninstall Veltrane")
file(READ "${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in" nsis_template)
string(REPLACE "\\Uninstall.lnk\"" "\\${VELTRANE_UNINSTALL_ENTRY}.lnk\"" renamed
       "${nsis_template}")
string(FIND "${renamed}" "\\Uninstall.lnk" left)
string(FIND "${renamed}" "\\${VELTRANE_UNINSTALL_ENTRY}.lnk\"" made)
if(NOT left EQUAL -1 OR made EQUAL -1)
  message(FATAL_ERROR "CMake's NSIS template (${CMAKE_ROOT}/Modules/Internal/CPack/"
                      "NSIS.template.in) no longer makes the entry Uninstall.lnk as expected")
endif()
file(WRITE "${PROJECT_BINARY_DIR}/cpack-nsis/NSIS.template.in" "${renamed}")
list(PREPEND CMAKE_MODULE_PATH "${PROJECT_BINARY_DIR}/cpack-nsis")

include(CPack)
