#!/usr/bin/env bash
# Tests the Windows build (scripts/build-windows.sh first) on this Linux machine under Wine:
#
#  1. the Windows test suite: ctest in build-windows, every test program run through Wine
#     (CMAKE_CROSSCOMPILING_EMULATOR), windows on the real Windows platform plug-in in an Xvfb
#     display. The real-drive suite ("hardware") runs against the simulated drive through
#     Wine's COM1, which tests the Win32 serial binding. Tests that need a POSIX
#     pseudo-terminal (the veltrane-sim and veltrane-cli program runs, the libmodbus peer, the
#     end-to-end window run) are not part of a Windows build: scripts/test.sh runs them.
#  2. the installer: silent install; the installed veltrane.exe shows its main window; the
#     installed veltrane-cli.exe reads the set of the built-in simulated drive (--demo) and,
#     through COM1, the set of veltrane-sim, the same set the Linux veltrane-cli reads; the
#     installed veltrane.exe connects with the connection dialog on COM1 and reads the same
#     set; the uninstaller removes it all.
#  3. the read benchmark through COM1 (figures, not judged).
#
# COM1 is a pseudo-terminal served by the Linux veltrane-sim. Wine maps COM ports to devices
# through the registry value HKLM\Software\Wine\Ports "COM1" (a dosdevices/com1 link alone is
# reset at each start), read when the Wine server starts.
#
# The Wine prefix is build-windows/wine (VELTRANE_WINEPREFIX); the Linux programs come from
# build/ (the normal build, made here if missing). Exit code 0 when everything passed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_WIN_BUILD:-$here/build-windows}
linux_build=$here/build
log() { printf '%s test-windows: %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "FAILED: $*"; exit 1; }

[[ -f $build/CMakeCache.txt ]] || die "no Windows build in $build: run scripts/build-windows.sh"
qt_prefix=$(sed -n 's/^VELTRANE_QT_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
installer=$(ls "$build"/Veltrane-*-win64.exe 2>/dev/null | head -n1 || true)
[[ -n $installer ]] || die "no installer in $build: run scripts/build-windows.sh"

for p in wine wine64 xvfb fonts-wine; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || {
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q wine wine64 xvfb fonts-wine
    break
  }
done

# The Linux simulated drive and command line, for COM1 and for the reference read.
if [[ ! -x $linux_build/sim/veltrane-sim || ! -x $linux_build/src/cli/veltrane-cli ]]; then
  log "building the Linux veltrane-sim and veltrane-cli"
  cmake -S "$here" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANE_WERROR=ON >/dev/null
  nice -n 19 cmake --build "$linux_build" --target veltrane-sim veltrane-cli
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-win.XXXXXX")
sim_pid=
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $sim_pid ]] && { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }
  [[ -n $xvfb_pid ]] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

# A display for the windows: Xvfb on the first free display number.
if [[ -z ${DISPLAY:-} ]]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || die "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
fi

export WINEPREFIX=${VELTRANE_WINEPREFIX:-$build/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: their install dialogs would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  log "making the Wine prefix $WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Windows keeps its own faces (Tahoma, "MS Sans Serif", ...) in its Fonts folder. Wine 8.0 as
# Debian installs it does not offer programs the faces of its fonts-wine package, so Qt would
# draw every window in the first face fontconfig lists, a serif: put them where Windows has
# them. Neither "Microsoft Sans Serif" nor "宋体" (SimSun) is among them; without those the
# caption checks skip, saying so.
fonts=$WINEPREFIX/drive_c/windows/Fonts
for face in /usr/share/wine/fonts/*; do
  [[ -f $fonts/$(basename "$face") ]] || cp "$face" "$fonts/"
done

# The simulated drive on a pseudo-terminal, reached at the stable path $work/tty.
coproc SIM { exec "$linux_build/sim/veltrane-sim" --link "$work/tty"; }
sim_pid=$SIM_PID
read -r -t 10 sim_device <&"${SIM[0]}" || die "veltrane-sim did not start"
log "veltrane-sim on $sim_device ($work/tty) is COM1"
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$work/tty" /f >/dev/null
wineserver -k 2>/dev/null || true  # the mapping is read when the server starts
wineserver -w
wineserver -p 600 2>>"$work/wineserver.log"  # one server for all the runs below
# The first program of a fresh server starts Wine's own processes (services, device
# drivers), which keep its standard output open: start them here with nothing to hold, so
# that no pipeline below waits for them.
wine cmd /c exit >/dev/null 2>&1 </dev/null

# Windows paths for the test programs: Qt's libraries and plug-ins, the compiler's run time.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
build_path="$(winpath "$qt_prefix/bin");$(winpath "$runtime_dir");$(winpath "$pthread_dir")"

failures=()

# --- 1. the Windows test suite ------------------------------------------------------------
log "the Windows test suite under Wine"
t0=$(date +%s)
# Wine hands no QT_* variable to Windows programs (ctest's QT_QPA_PLATFORM=offscreen of
# the Linux run does not reach them): the window tests run on the Windows platform, and Qt
# finds its plug-ins beside its own libraries.
if ! WINEPATH="$build_path" VELTRANE_TEST_PORT=COM1 VELTRANE_TEST_WRITE=1 \
     ctest --test-dir "$build" -V --timeout 300 >"$work/ctest.log" 2>&1; then
  failures+=("ctest")
  cat "$work/ctest.log"
else
  # Everything the test programs printed is in the log; here only ctest's own lines.
  grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|Total Test time' "$work/ctest.log"
fi
grep -q '100% tests passed' "$work/ctest.log" || failures+=("ctest")
# Each of the real-drive tests that ran (none is skipped with VELTRANE_TEST_PORT set).
hardware_ran=$(grep -cE '\[ +OK \] RealDrive\.' "$work/ctest.log" || true)
((hardware_ran >= 4)) || failures+=("hardware suite through COM1 ran $hardware_ran tests")
# The GoogleTest count, and each skipped test with its reason (faces Wine lacks, ...).
awk '/^[0-9]+: \[  PASSED  \]/ {p += $5} /^[0-9]+: \[  SKIPPED \] [0-9]+ test/ {s += $5}
     END {printf "-- %d GoogleTest tests passed, %d skipped\n", p, s}' "$work/ctest.log"
awk '/^[0-9]+: .*: Skipped$/ {getline reason; sub(/^[0-9]+: /, "", reason); next_is_name = 1; next}
     next_is_name && /\[  SKIPPED \]/ {sub(/^[0-9]+: \[  SKIPPED \] /, ""); sub(/ \(.*/, "");
     printf "   skipped %s: %s\n", $0, reason; next_is_name = 0}' "$work/ctest.log"
log "test suite: $(( $(date +%s) - t0 )) s"

# --- 2. the installer ---------------------------------------------------------------------
log "installing $(basename "$installer") silently"
# wine returns when the installer has ended. (Not "wineserver -w": the server started above
# stays up for ten minutes after its last program, and -w waits for it to end.)
wine "$installer" /S
dir=$WINEPREFIX/drive_c/Program\ Files/Veltrane
for f in veltrane.exe veltrane-cli.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
         Qt6Network.dll Qt6Sql.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
         licenses/NOTICE.txt licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base.txt \
         licenses/gcc-mingw-w64.txt licenses/mingw-w64.txt; do
  [[ -f $dir/$f ]] || failures+=("installed $f missing")
done
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Veltrane
[[ -f $menu/Veltrane.lnk ]] || failures+=("Start-menu entry missing")
[[ -f $menu/Uninstall.lnk ]] || failures+=("Start-menu uninstall entry missing")

# The installed programs run with no WINEPATH: what they load must be installed.
installed='C:\Program Files\Veltrane'
run_installed() { env -u WINEPATH wine "$@"; }

VELTRANE_STARTUP_PROBE=1 run_installed "$installed\\veltrane.exe" >"$work/shown.out" 2>"$work/shown.err" || true
shown=$(tr -d '\r' <"$work/shown.out")
[[ $shown == *"veltrane: shown"* ]] || failures+=("veltrane.exe showed no main window: $shown $(cat "$work/shown.err")")

"$linux_build/src/cli/veltrane-cli" --demo read >"$work/demo.linux"
run_installed "$installed\\veltrane-cli.exe" --demo read >"$work/demo.raw" ||
  failures+=("veltrane-cli.exe --demo read failed")
tr -d '\r' <"$work/demo.raw" >"$work/demo.windows"
cmp -s "$work/demo.linux" "$work/demo.windows" || failures+=("veltrane-cli.exe --demo read differs from Linux")
[[ $(wc -l <"$work/demo.windows") -eq 16 ]] || failures+=("veltrane-cli.exe --demo read printed no set")
log "veltrane-cli.exe --demo read:"; sed 's/^/    /' "$work/demo.windows" >&2

"$linux_build/src/cli/veltrane-cli" --port "$work/tty" read >"$work/com1.linux"
run_installed "$installed\\veltrane-cli.exe" --port COM1 read >"$work/com1.raw" ||
  failures+=("veltrane-cli.exe --port COM1 read failed")
tr -d '\r' <"$work/com1.raw" >"$work/com1.windows"
cmp -s "$work/com1.linux" "$work/com1.windows" || failures+=("veltrane-cli.exe --port COM1 read differs from Linux")
[[ $(wc -l <"$work/com1.windows") -eq 16 ]] || failures+=("veltrane-cli.exe --port COM1 read printed no set")

# The window program: "Connect To Drive", "Open" on COM1 in the connection dialog, the read
# of the set, every parameter as name=value on stdout.
if VELTRANE_AUTOCONNECT=1 run_installed "$installed\\veltrane.exe" >"$work/window.raw" \
     2>"$work/window.err"; then
  tr -d '\r' <"$work/window.raw" >"$work/window.out"
  # "Proportional Gain = 1000 " and "Proportional Gain=1000": the same numbers in order.
  if ! diff <(sed 's/.*= *//; s/ *$//' "$work/com1.linux") \
            <(sed 's/.*=//' "$work/window.out" | head -n 16) >/dev/null; then
    failures+=("veltrane.exe read a different set through COM1")
  fi
else
  failures+=("veltrane.exe could not read through COM1: $(cat "$work/window.err")")
fi
log "veltrane.exe through the connection dialog on COM1:"; sed 's/^/    /' "$work/window.out" >&2

log "uninstalling"
wine "$installed\\Uninstall.exe" /S "_?=$installed"
# wine has been seen to return before the uninstaller has removed everything: give it time.
for _ in $(seq 60); do [[ -e $dir/veltrane.exe || -e $menu ]] || break; sleep 0.5; done
[[ ! -e $dir/veltrane.exe && ! -e $menu ]] || failures+=("the uninstaller left files")

# --- 3. the read benchmark through COM1 ---------------------------------------------------
bench_exe=$build/bench/link/veltrane_read_set_bench.exe
if [[ -f $bench_exe ]]; then
  log "the read benchmark through COM1"
  WINEPATH="$build_path" VELTRANE_BENCH_PORT=COM1 wine "$bench_exe" >"$work/bench.out" ||
    failures+=("the read benchmark failed")
  tr -d '\r' <"$work/bench.out"
fi

if ((${#failures[@]})); then
  printf 'test-windows: FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
log "all passed"
