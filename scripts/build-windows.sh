#!/usr/bin/env bash
# Builds Veltrane for 64-bit Windows on Debian 12 and packs it as an NSIS
# installer: build-windows/Veltrane-<version>-win64.exe.
#
#   scripts/build-windows.sh            everything (Qt once, then Veltrane and the installer)
#   scripts/build-windows.sh --qt-only  only the cross-built Qt in the cache folder
#
# Debian ships no Qt for MinGW, so Qt's base module is cross-built once from
# Debian's own sources (the version of the host Qt, whose moc/rcc/uic the cross
# build uses) into a cache folder outside the repository, reused while its stamp
# matches. VELTRANE_QT_CACHE chooses that folder (default: ../cache/qt-mingw
# beside the checkout). The build runs at low priority: `nice -n 19`.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64-x86_64.cmake
cache=${VELTRANE_QT_CACHE:-$(dirname "$here")/cache/qt-mingw}
build=${VELTRANE_WIN_BUILD:-$here/build-windows}
qt_only=0
[[ ${1:-} == --qt-only ]] && qt_only=1

log() { printf '%s build-windows: %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
sudo_if() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

# The cross build must use Qt's own version of the host tools.
host_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)

# --- Debian packages ---------------------------------------------------------
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  qt6-base-dev qt6-base-dev-tools   # host moc/rcc/uic/syncqt, used through QT_HOST_PATH
  wine wine64                       # runs the Windows tests and programs here
  nsis                              # makensis, for CPack's NSIS generator
  dpkg-dev build-essential tcl      # apt-get source; gcc, tcl make sqlite3.c
  cmake ninja-build ccache
  googletest                        # GoogleTest's sources, built for Windows with the tests
  imagemagick                       # the program's .ico from its .svg
  xvfb                              # a display for the programs under Wine (test-windows.sh)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  sudo_if apt-get update -q
  sudo_if env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  host_qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
fi

# --- Qt for MinGW, once -------------------------------------------------------
qt_version=${host_qt_version%%+*}           # 6.4.2+dfsg-10 -> 6.4.2
qt_version=${qt_version#*:}
qt_prefix=$cache/qt-$qt_version-x86_64-w64-mingw32
# Only what Veltrane loads: Core, Gui, Widgets, Sql with the bundled SQLite
# driver, Network (serial device servers: tcp://, rfc2217://), the Windows
# platform plugin and styles.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_sql=ON
  -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF
  -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF
  -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF
  -DFEATURE_network=ON -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_dbus=OFF
  -DFEATURE_vulkan=OFF
  # OpenGL off needs both: INPUT_opengl is what configure's "-opengl no"
  # sets; with only FEATURE_opengl=OFF the dynamic-GL code is still chosen.
  -DINPUT_opengl=no -DFEATURE_opengl=OFF
  # Debian's tarball has the tablet-event header (wintab) removed, and the
  # feature's sources include it.
  -DFEATURE_tabletevent=OFF
  # Direct2D stays on: with it off, qwindows.dll fails to link in 6.4. Only
  # Direct2D 1.1, whose headers MinGW lacks, goes off.
  -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF
  # Debian's cross.patch builds androiddeployqt even when cross-compiling for
  # Windows, where it does not compile.
  -DFEATURE_androiddeployqt=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
)
stamp_text="qt $host_qt_version ${qt_options[*]} $(x86_64-w64-mingw32-g++-posix -dumpversion)"
stamp=$qt_prefix/veltrane-qt.stamp

if [[ -f $stamp && $(cat "$stamp") == "$stamp_text" ]]; then
  log "Qt $qt_version for MinGW found in $qt_prefix"
else
  log "building Qt $qt_version for MinGW into $qt_prefix (about 57 CPU-minutes)"
  # Debian's source packages: a deb-src entry for the same archive as the
  # binary packages.
  if ! apt-get source --print-uris -q qt6-base >/dev/null 2>&1; then
    src_list=/etc/apt/sources.list.d/veltrane-deb-src.sources
    log "enabling Debian source packages ($src_list)"
    sudo_if tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    sudo_if apt-get update -q
  fi
  mkdir -p "$cache/src"
  cd "$cache/src"
  qt_src=$(find . -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
  if [[ -z $qt_src ]]; then
    apt-get source -q "qt6-base=$host_qt_version"
    qt_src=$(find . -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)
  fi
  qt_src=$cache/src/${qt_src#./}
  # Debian's tarball lacks the bundled SQLite that the SQLite driver compiles
  # in; build the amalgamation from Debian's sqlite3 sources instead.
  if [[ ! -f $qt_src/src/3rdparty/sqlite/sqlite3.c ]]; then
    sqlite_src=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)
    if [[ -z $sqlite_src ]]; then
      apt-get source -q sqlite3
      sqlite_src=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n1)
    fi
    (cd "$sqlite_src" && { [[ -f sqlite3.c ]] || { ./configure -q && make sqlite3.c; }; })
    mkdir -p "$qt_src/src/3rdparty/sqlite"
    cp "$sqlite_src/sqlite3.c" "$sqlite_src/sqlite3.h" "$qt_src/src/3rdparty/sqlite/"
  fi
  # An interrupted build goes on where it stopped: the build folder is removed only once Qt
  # is installed.
  rm -rf "$qt_prefix"
  t0=$(date +%s)
  nice -n 19 cmake -G Ninja -S "$qt_src" -B "$cache/qt-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    "${qt_options[@]}"
  nice -n 19 cmake --build "$cache/qt-build"
  nice -n 19 cmake --install "$cache/qt-build"
  printf '%s\n' "$stamp_text" >"$stamp"
  log "Qt built in $(( ($(date +%s) - t0) / 60 )) minutes; $(du -sh "$qt_prefix" | cut -f1) installed"
  rm -rf "$cache/qt-build"
fi
((qt_only)) && exit 0

# --- Veltrane -------------------------------------------------------------------------------
# Our own CMake files with the same toolchain file; the programs, the test suite (run by
# scripts/test-windows.sh under Wine) and the read benchmark. -O2 as in the Linux build:
# GCC 12 at -O3 reports false array bounds in libstdc++'s vector copies (-Warray-bounds).
log "building Veltrane for Windows in $build"
# Debian's record of the copyrights and licences in the Qt sources, for the installer.
qt_copyright=$(ls "$cache"/src/qt6-base-"$qt_version"*/debian/copyright 2>/dev/null | head -n1 || true)
t0=$(date +%s)
nice -n 19 cmake -G Ninja -S "$here" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DVELTRANE_QT_PREFIX="$qt_prefix" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DVELTRANE_QT_COPYRIGHT="$qt_copyright" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DVELTRANE_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >"$build.configure.log"
mv "$build.configure.log" "$build/configure.log"
# Whether Qt's own Chinese texts (qtbase_zh_CN.qm) go into the programs.
grep -E '^-- qtbase_' "$build/configure.log" | sed 's/^-- //' | while IFS= read -r line; do log "$line"; done
nice -n 19 cmake --build "$build"
log "Veltrane built in $(( $(date +%s) - t0 )) s"

# --- the installer --------------------------------------------------------------------------
rm -f "$build"/Veltrane-*-win64.exe
(cd "$build" && nice -n 19 cpack -G NSIS >/dev/null)
installer=$(ls "$build"/Veltrane-*-win64.exe)
log "installer: $installer ($(du -h "$installer" | cut -f1))"
