# The translations: one .ts file per source folder and language in translations/, built to
# .qm by lrelease and embedded in the programs (the veltrane_translations library, resources
# under ":/i18n"). lupdate and lrelease are the host's, from Debian's qt6-l10n-tools, also in
# the Windows cross build (QT_HOST_PATH=/usr; its toolchain finds programs on the host).
#
# A folder's texts belong to one context named after the folder: its path below src/ with "/"
# as "_" ("ui/main" -> "ui_main"), or the folder itself outside src/ ("sim").

set(VELTRANE_LANGUAGES zh_CN)

set(_veltrane_qt_host_bin)
if(QT_HOST_PATH)
  list(APPEND _veltrane_qt_host_bin ${QT_HOST_PATH}/lib/qt6/bin ${QT_HOST_PATH}/bin)
endif()
list(APPEND _veltrane_qt_host_bin /usr/lib/qt6/bin)
find_program(VELTRANE_LUPDATE NAMES lupdate lupdate-qt6 HINTS ${_veltrane_qt_host_bin} REQUIRED)
find_program(VELTRANE_LRELEASE NAMES lrelease lrelease-qt6 HINTS ${_veltrane_qt_host_bin} REQUIRED)

# How lupdate reads the sources; the update targets and the completeness test use the same.
# No source locations: a file's lines moving is no change of its texts.
set(VELTRANE_LUPDATE_OPTIONS -silent -locations none -tr-function-alias translate+=translated)

# The context (and the .ts files' stem) of a folder given relative to the repository.
function(veltrane_translation_context folder out)
  string(REGEX REPLACE "^src/" "" name "${folder}")
  string(REPLACE "/" "_" name "${name}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()
