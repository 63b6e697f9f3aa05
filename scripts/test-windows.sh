#!/usr/bin/env bash
# Tests the Windows build (scripts/build-windows.sh first) on this Linux machine under Wine:
#
#  1. the Windows test suite: ctest in build-windows, every test program run through Wine
#     (CMAKE_CROSSCOMPILING_EMULATOR), windows on the real Windows platform plug-in in an Xvfb
#     display. The real-drive suite ("hardware") runs against the simulated drive through
#     Wine's COM1, which tests the Win32 serial binding. Tests that need a POSIX
#     pseudo-terminal (the veltrane-sim and veltrane-cli program runs, the libmodbus peer, the
#     end-to-end window run) are not part of a Windows build: scripts/test.sh runs them.
#  2. the installer: silent install, then twice more over itself (one uninstall entry, a
#     user's file in %APPDATA%\Veltrane kept); the installed veltrane.exe shows its main
#     window; the installed veltrane-cli.exe reads the set of the built-in simulated drive
#     (--demo) and, through COM1, the set of veltrane-sim, the same set the Linux
#     veltrane-cli reads; the installed veltrane.exe connects with the connection dialog on
#     COM1 and reads the same set. In Chinese: the user guide installed in guide\ and
#     guide\zh_CN\; veltrane.exe --language zh_CN shows its main window in Chinese (its title,
#     menus and status bar as translations/ui_main_zh_CN.ts has them; pictures of it in
#     build-windows/veltrane-zh_CN.png, its Help menu open in veltrane-zh_CN-help.png) and
#     Help, "User Guide" opens guide\zh_CN\index.html;
#     veltrane-cli.exe in a Chinese locale prints its help in Chinese and the set and its JSON
#     byte for byte as in English.
#  3. the command line on Windows ports: COM17 reads as COM1 does; "ports" lists exactly the
#     ports Wine has, each mapped one openable ("yes"), a port another program holds "no"
#     with Windows' advice; --help gives Windows' examples and stop requests; the start-up
#     time of a serial read against a process that loads the TLS backend (figures); a write
#     on COM1,COM2,COM3 at once puts the file on each drive, and with one drive silent
#     reports it (exit 4); the time of that write against one drive's.
#  4. stopping a step test: Ctrl+C (SIGINT to the Wine process, and CTRL_C_EVENT through a
#     console), Ctrl+Break (CTRL_BREAK_EVENT to the command's process group), the session's
#     end (WM_QUERYENDSESSION and WM_ENDSESSION, from "wineboot --end-session"), Ctrl+C on a
#     write on three drives: each time the drive ends with test mode off (register 2 = 0)
#     and its old gains back. Events Wine cannot deliver are reported as skipped, with why.
#  5. serial device servers: the Linux device-server cases (ser2net in front of veltrane-sim,
#     raw TCP, RFC 2217, TLS with certificates openssl makes) run with the installed
#     veltrane-cli.exe, so Windows' own TLS (Qt's Schannel plug-in) is tried against ser2net.
#  6. the uninstaller removes the program and its entry and leaves the user's file.
#  7. the read benchmark through COM1 (figures, not judged).
#
# Every check runs and says "ok" or "FAILED" on its own; the figures (three drives against
# one, the stop times), the skipped checks and the failures are listed at the end.
#
# COM1, COM2, COM3 and COM17 are pseudo-terminals, each served by its own Linux veltrane-sim.
# Wine maps COM ports to devices through the registry values HKLM\Software\Wine\Ports "COMn"
# (a dosdevices/comN link alone is reset at each start), read when the Wine server starts; it
# also gives each /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* it finds the next free COM number,
# and lists them all in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM. The ports the tests expect are
# therefore the ones that key lists, which must include the four mapped here.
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

# fonts-noto-cjk: the Chinese faces Wine finds through fontconfig; xdotool, xprop (x11-utils)
# and import (imagemagick): the Chinese main window's title and picture.
needed=(wine wine64 xvfb fonts-wine python3 fonts-noto-cjk xdotool x11-utils imagemagick)
for p in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || {
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${needed[@]}"
    break
  }
done

# The Linux simulated drive and command line, for the ports and for the reference reads.
if [[ ! -x $linux_build/sim/veltrane-sim || ! -x $linux_build/src/cli/veltrane-cli ]]; then
  log "building the Linux veltrane-sim and veltrane-cli"
  cmake -S "$here" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRANE_WERROR=ON >/dev/null
  nice -n 19 cmake --build "$linux_build" --target veltrane-sim veltrane-cli
fi
linux_cli=$linux_build/src/cli/veltrane-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-win.XXXXXX")
declare -A sim_pids=()
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  for pid in "${sim_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [[ -n $xvfb_pid ]] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

# --- checks, figures, skips ---------------------------------------------------------------
failures=()
skips=()
figures=()
ok() { log "ok: $*"; }
fail() { failures+=("$*"); log "FAILED: $*"; }
skip() { skips+=("$*"); log "skipped: $*"; }
figure() { figures+=("$*"); log "figure: $*"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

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

# --- the simulated drives -------------------------------------------------------------------
# Drive n on a pseudo-terminal reached at the stable path $work/ttyn, every frame it gets in
# $work/simn.log. A drive started again on the same path is the same COM port to Wine (the
# path is opened when a program opens the port).
sim_ports=(1 2 3 17)
start_sim() {  # N [veltrane-sim options]
  local n=$1
  shift
  rm -f "$work/sim$n.out" "$work/tty$n"
  "$linux_build/sim/veltrane-sim" --link "$work/tty$n" --steady --log "$@" \
    >"$work/sim$n.out" 2>"$work/sim$n.log" &
  sim_pids[$n]=$!
  for _ in $(seq 100); do
    [[ -s $work/sim$n.out && -e $work/tty$n ]] && return 0
    sleep 0.1
  done
  die "veltrane-sim for COM$n did not start: $(cat "$work/sim$n.log")"
}
stop_sim() {  # N
  local pid=${sim_pids[$1]:-}
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset "sim_pids[$1]"
}
# The requests drive N received, oldest first, as function, register and value in hex
# ("01 06 00 02 00 00": register 2 = 0).
requests() { sed -n 's/.*tool -> drive: //p' "$work/sim$1.log" | cut -c1-17; }
write_hex() { printf '01 06 %02X %02X %02X %02X' $(($1 >> 8)) $(($1 & 255)) $(($2 >> 8)) $(($2 & 255)); }
# Waits until drive N has received the request (hex, as requests prints it); false after S s.
wait_for_request() {  # N HEX SECONDS
  local end=$(( $(now_ms) + $3 * 1000 ))
  until grep -q "tool -> drive: $2" "$work/sim$1.log"; do
    (( $(now_ms) < end )) || return 1
    sleep 0.05
  done
}

wine reg delete 'HKLM\Software\Wine\Ports' /f >/dev/null 2>&1 || true
for n in "${sim_ports[@]}"; do
  start_sim "$n"
  log "veltrane-sim on $(head -n1 "$work/sim$n.out") ($work/tty$n) is COM$n"
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$work/tty$n" /f >/dev/null
done
wineserver -k 2>/dev/null || true  # the mapping is read when the server starts
wineserver -w
wineserver -p 600 2>>"$work/wineserver.log"  # one server for all the runs below
# The first program of a fresh server starts Wine's own processes (services, device
# drivers), which keep its standard output open: start them here with nothing to hold, so
# that no pipeline below waits for them.
wine cmd /c exit >/dev/null 2>&1 </dev/null

# The ports Wine has: our four, and any serial device of this machine it found itself.
wine reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>/dev/null | tr -d '\r' |
  awk '$2 == "REG_SZ" {print $3}' | sort -uV >"$work/serialcomm"
for n in "${sim_ports[@]}"; do
  if ! grep -qx "COM$n" "$work/serialcomm"; then
    fail "Wine does not list COM$n in HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM"
  elif [[ $(readlink "$WINEPREFIX/dosdevices/com$n") != "$work/tty$n" ]]; then
    fail "Wine's COM$n is $(readlink "$WINEPREFIX/dosdevices/com$n"), not $work/tty$n"
  fi
done
for port in $(cat "$work/serialcomm"); do
  grep -qx "$port" <<<"$(printf '%s\n' "${sim_ports[@]/#/COM}")" ||
    log "Wine also has $port: $(readlink "$WINEPREFIX/dosdevices/${port,,}" || echo '?')"
done
log "the system's ports (SERIALCOMM): $(tr '\n' ' ' <"$work/serialcomm")"

# Windows paths for the test programs: Qt's libraries and plug-ins, the compiler's run time.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
build_path="$(winpath "$qt_prefix/bin");$(winpath "$runtime_dir");$(winpath "$pthread_dir")"

# The factory set, read by the Linux command line (every drive starts with it).
"$linux_cli" --port "$work/tty1" read >"$work/com1.linux"

# --- 1. the Windows test suite ------------------------------------------------------------
log "the Windows test suite under Wine"
t0=$(date +%s)
# Wine hands no QT_* variable to Windows programs (ctest's QT_QPA_PLATFORM=offscreen of
# the Linux run does not reach them): the window tests run on the Windows platform, and Qt
# finds its plug-ins beside its own libraries.
if ! WINEPATH="$build_path" VELTRANE_TEST_PORT=COM1 VELTRANE_TEST_WRITE=1 \
     ctest --test-dir "$build" -V --timeout 300 >"$work/ctest.log" 2>&1; then
  fail "ctest"
  cat "$work/ctest.log"
else
  # Everything the test programs printed is in the log; here only ctest's own lines.
  grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|Total Test time' "$work/ctest.log"
fi
grep -q '100% tests passed' "$work/ctest.log" || fail "ctest: not all tests passed"
# Each of the real-drive tests that ran (none is skipped with VELTRANE_TEST_PORT set).
hardware_ran=$(grep -cE '\[ +OK \] RealDrive\.' "$work/ctest.log" || true)
((hardware_ran >= 4)) || fail "hardware suite through COM1 ran $hardware_ran tests"
# The GoogleTest count, and each skipped test with its reason (faces Wine lacks, ...).
awk '/^[0-9]+: \[  PASSED  \]/ {p += $5} /^[0-9]+: \[  SKIPPED \] [0-9]+ test/ {s += $5}
     END {printf "-- %d GoogleTest tests passed, %d skipped\n", p, s}' "$work/ctest.log"
awk '/^[0-9]+: .*: Skipped$/ {getline reason; sub(/^[0-9]+: /, "", reason); next_is_name = 1; next}
     next_is_name && /\[  SKIPPED \]/ {sub(/^[0-9]+: \[  SKIPPED \] /, ""); sub(/ \(.*/, "");
     printf "   skipped %s: %s\n", $0, reason; next_is_name = 0}' "$work/ctest.log"
log "test suite: $(( $(date +%s) - t0 )) s"

# --- 2. the installer ---------------------------------------------------------------------
dir=$WINEPREFIX/drive_c/Program\ Files/Veltrane
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Veltrane
installed='C:\Program Files\Veltrane'
cli_exe="$installed\\veltrane-cli.exe"
# The installed programs run with no WINEPATH: what they load must be installed.
run_installed() { env -u WINEPATH wine "$@"; }

check_installed_files() {  # LABEL
  local f missing=()
  for f in veltrane.exe veltrane-cli.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
           Qt6Network.dll Qt6Sql.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
           sqldrivers/qsqlite.dll tls/qschannelbackend.dll libstdc++-6.dll libgcc_s_seh-1.dll \
           libwinpthread-1.dll \
           licenses/NOTICE.txt licenses/LGPL-3.txt licenses/GPL-3.txt licenses/qt6-base.txt \
           licenses/gcc-mingw-w64.txt licenses/mingw-w64.txt; do
    [[ -f $dir/$f ]] || missing+=("$f")
  done
  ((${#missing[@]} == 0)) || fail "$1: installed files missing: ${missing[*]}"
  # The Start menu has "Veltrane" and "Uninstall Veltrane", the entries the guide's install
  # page names, and nothing else.
  local entries
  entries=$(cd "$menu" 2>/dev/null && ls -1 | sort | tr '\n' '|')
  if [[ $entries == "Uninstall Veltrane.lnk|Veltrane.lnk|" ]]; then
    ok "$1: Start-menu entries \"Veltrane\" and \"Uninstall Veltrane\""
  else
    fail "$1: Start-menu entries are ${entries:-none}, expected Uninstall Veltrane.lnk|Veltrane.lnk|"
  fi
  for entry in Veltrane "Uninstall Veltrane"; do
    grep -q "\"$entry\"" "$here/docs/guide/install.md" ||
      fail "$1: the guide's install page does not name the Start-menu entry \"$entry\""
  done
}
# Veltrane's entries among the programs Windows lists for removal, in both registry views.
uninstall_entries() {
  local key
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
             'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' || true
  done | awk '/^HKEY_/ {key = $0} /^ +DisplayName +REG_/ && /Veltrane/ {print key}' | sort -u
}
check_uninstall_entries() {  # LABEL EXPECTED_COUNT
  local entries count
  entries=$(uninstall_entries)
  count=$(grep -c . <<<"$entries" || true)
  if ((count == $2)); then
    ok "$1: $count uninstall entries ${entries:+($entries)}"
  else
    fail "$1: $count uninstall entries, expected $2: ${entries//$'\n'/; }"
  fi
}

log "installing $(basename "$installer") silently"
# wine returns when the installer has ended. (Not "wineserver -w": the server started above
# stays up for ten minutes after its last program, and -w waits for it to end.)
wine "$installer" /S
check_installed_files "install"
check_uninstall_entries "install" 1

# A user's file beside the program's own data (%APPDATA%\Veltrane): no install, reinstall
# or uninstall may touch it.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')")
user_file=$appdata/Veltrane/user-notes.txt
mkdir -p "$(dirname "$user_file")"
printf 'drive 7: kp 1500 ki 250, checked %s\r\n' "$(date -u +%FT%TZ)" >"$user_file"
cp "$user_file" "$work/user-notes.expected"
check_user_file() {  # LABEL
  if cmp -s "$user_file" "$work/user-notes.expected"; then
    ok "$1: the user's file in %APPDATA%\\Veltrane is kept"
  else
    fail "$1: the user's file $user_file was changed or removed"
  fi
}

for again in 1 2; do
  log "installing over the installed program ($again)"
  wine "$installer" /S
  check_installed_files "install over itself ($again)"
  check_uninstall_entries "install over itself ($again)" 1
  check_user_file "install over itself ($again)"
done

VELTRANE_STARTUP_PROBE=1 run_installed "$installed\\veltrane.exe" >"$work/shown.out" 2>"$work/shown.err" || true
shown=$(tr -d '\r' <"$work/shown.out")
[[ $shown == *"veltrane: shown"* ]] || fail "veltrane.exe showed no main window: $shown $(cat "$work/shown.err")"

"$linux_cli" --demo read >"$work/demo.linux"
run_installed "$cli_exe" --demo read >"$work/demo.raw" ||
  fail "veltrane-cli.exe --demo read failed"
tr -d '\r' <"$work/demo.raw" >"$work/demo.windows"
cmp -s "$work/demo.linux" "$work/demo.windows" || fail "veltrane-cli.exe --demo read differs from Linux"
[[ $(wc -l <"$work/demo.windows") -eq 16 ]] || fail "veltrane-cli.exe --demo read printed no set"
log "veltrane-cli.exe --demo read:"; sed 's/^/    /' "$work/demo.windows" >&2

read_port() {  # COMn: the installed veltrane-cli.exe reads the set; true when it is Linux's
  local rc=0
  run_installed "$cli_exe" --port "$1" read >"$work/$1.raw" 2>"$work/$1.err" || rc=$?
  tr -d '\r' <"$work/$1.raw" >"$work/$1.windows"
  if ((rc != 0)); then
    fail "veltrane-cli.exe --port $1 read: exit code $rc: $(tr -d '\r' <"$work/$1.err")"
  elif ! cmp -s "$work/com1.linux" "$work/$1.windows"; then
    fail "veltrane-cli.exe --port $1 read printed another set than Linux reads: $(diff "$work/com1.linux" "$work/$1.windows" | tr '\n' ' ')"
  else
    ok "veltrane-cli.exe --port $1 read prints the set Linux reads"
  fi
}
read_port COM1

# The window program: "Connect To Drive", "Open" on COM1 in the connection dialog, the read
# of the set, every parameter as name=value on stdout.
if VELTRANE_AUTOCONNECT=1 run_installed "$installed\\veltrane.exe" >"$work/window.raw" \
     2>"$work/window.err"; then
  tr -d '\r' <"$work/window.raw" >"$work/window.out"
  # "Proportional Gain = 1000 " and "Proportional Gain=1000": the same numbers in order.
  if ! diff <(sed 's/.*= *//; s/ *$//' "$work/com1.linux") \
            <(sed 's/.*=//' "$work/window.out" | head -n 16) >/dev/null; then
    fail "veltrane.exe read a different set through COM1"
  fi
  log "veltrane.exe through the connection dialog on COM1:"; sed 's/^/    /' "$work/window.out" >&2
else
  fail "veltrane.exe could not read through COM1: $(cat "$work/window.err")"
fi

# --- the installed programs in Chinese ------------------------------------------------------
# What the program must show for a text: its Chinese in the folder's .ts file.
ts_chinese() {  # CONTEXT SOURCE
  python3 - "$here/translations/$1_zh_CN.ts" "$2" <<'EOF'
import sys, xml.etree.ElementTree as ET
for message in ET.parse(sys.argv[1]).getroot().iter("message"):
    translation = message.find("translation")
    if message.findtext("source") == sys.argv[2] and translation is not None \
            and translation.get("type") != "unfinished":
        print(translation.text)
        break
EOF
}
has_cjk() { python3 -c 'import sys; sys.exit(not any("\u4e00" <= c <= "\u9fff" for c in sys.stdin.read()))'; }

# The user guide in both languages beside the programs: every page the build made, and the
# Chinese ones in guide\zh_CN\ (<html lang="zh-CN">).
guide_build=$build/docs/guide
if [[ ! -f $guide_build/zh_CN/index.html ]]; then
  fail "the build made no Chinese user guide ($guide_build/zh_CN/index.html; cmark-gfm missing?)"
elif ! diff -rq "$guide_build" "$dir/guide" >"$work/guide.diff" 2>&1; then
  fail "the installed user guide is not the one the build made: $(head -n3 "$work/guide.diff" | tr '\n' ' ')"
elif ! grep -q '<html lang="zh-CN">' "$dir/guide/zh_CN/index.html" ||
     ! grep -q '<html lang="en">' "$dir/guide/index.html"; then
  fail "the installed guide\\zh_CN\\index.html or guide\\index.html is not in its language"
else
  ok "the user guide is installed in guide\\ ($(ls "$dir/guide"/*.html | wc -l) pages) and guide\\zh_CN\\ ($(ls "$dir/guide/zh_CN"/*.html | wc -l) pages)"
fi

# The main window in each language (VELTRANE_STARTUP_PROBE reports its title, menus, status
# bar and the page Help, "User Guide" opens). Started from a folder outside the build tree,
# so that the guide found is the installed one.
probe_window() {  # NAME [veltrane.exe options]: the report in $work/probe-NAME.out
  local name=$1
  shift
  (cd "$work" && VELTRANE_STARTUP_PROBE=1 run_installed "$installed\\veltrane.exe" "$@" \
     >"$work/probe-$name.raw" 2>"$work/probe-$name.err") || true
  tr -d '\r' <"$work/probe-$name.raw" >"$work/probe-$name.out"
}
probe_line() { sed -n "s/^veltrane: $2: //p" "$work/probe-$1.out"; }
probe_window en --language en
probe_window zh --language zh_CN
log "veltrane.exe --language zh_CN:"; sed 's/^/    /' "$work/probe-zh.out" >&2
title_zh=$(ts_chinese ui_main "Veltrane for QZ318-RL")
file_zh=$(ts_chinese ui_main File)
help_zh=$(ts_chinese ui_main Help)
status_zh=$(ts_chinese ui_main "Not connected")
guide_zh=$(ts_chinese ui_main "User Guide")
if [[ -z $title_zh || -z $file_zh || -z $help_zh || -z $status_zh || -z $guide_zh ]]; then
  fail "translations/ui_main_zh_CN.ts lacks the Chinese of the main window's title, File, Help, Not connected or User Guide"
fi
if [[ $(probe_line en title) == "Veltrane for QZ318-RL" && $(probe_line en menus) == *"File"* &&
      $(probe_line en "status bar") == "Not connected" ]]; then
  ok "veltrane.exe --language en: the main window in English"
else
  fail "veltrane.exe --language en: the main window is not in English: $(tr '\n' ' ' <"$work/probe-en.out") $(tr -d '\r' <"$work/probe-en.err")"
fi
menus=$(probe_line zh menus)
if [[ $(probe_line zh title) == "$title_zh" && $menus == *"$file_zh(&F)"* &&
      $menus == *"$help_zh(&H)"* && $menus != *File* && $menus != *Help* &&
      $(probe_line zh "status bar") == "$status_zh" ]]; then
  ok "veltrane.exe --language zh_CN: the main window in Chinese (\"$title_zh\", menus $menus)"
else
  fail "veltrane.exe --language zh_CN: the main window is not in Chinese: $(tr '\n' ' ' <"$work/probe-zh.out") $(tr -d '\r' <"$work/probe-zh.err")"
fi
# Help, "User Guide": the page of the run's language, from the installed guide.
guide_en=$(probe_line en "user guide")
guide_zh_line=$(probe_line zh "user guide")
if [[ $guide_en == *" -> $installed\\guide\\index.html" ]]; then
  ok "veltrane.exe in English: Help, User Guide opens $installed\\guide\\index.html"
else
  fail "veltrane.exe in English: Help, User Guide opens \"${guide_en:-nothing}\", not $installed\\guide\\index.html"
fi
if [[ $guide_zh_line == "$guide_zh"*" -> $installed\\guide\\zh_CN\\index.html" ]]; then
  ok "veltrane.exe in Chinese: Help, $guide_zh_line"
else
  fail "veltrane.exe in Chinese: Help, User Guide is \"${guide_zh_line:-nothing}\", not $guide_zh -> $installed\\guide\\zh_CN\\index.html"
fi

# A picture of the Chinese main window for a human to look at: $build/veltrane-zh_CN.png
# (the X display's root; the Chinese comes from the host's CJK faces through fontconfig).
shot=$build/veltrane-zh_CN.png
rm -f "$shot"
(cd "$work" && exec env -u WINEPATH wine "$installed\\veltrane.exe" --language zh_CN) \
  >"$work/shot.out" 2>"$work/shot.err" &
shot_pid=$!
shot_window=
for _ in $(seq 150); do
  shot_window=$(xdotool search --onlyvisible --name 'QZ318-RL' 2>/dev/null | head -n1 || true)
  [[ -n $shot_window ]] && break
  sleep 0.2
done
if [[ -z $shot_window ]]; then
  fail "veltrane.exe --language zh_CN: no main window on the display $DISPLAY"
else
  sleep 2  # painted
  shown_title=$(xprop -id "$shot_window" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME([^)]*) = "\(.*\)"$/\1/p')
  if [[ $shown_title == "$title_zh" ]]; then
    ok "veltrane.exe --language zh_CN: the window system shows the title \"$shown_title\""
  else
    fail "veltrane.exe --language zh_CN: the window system shows the title \"$shown_title\", not \"$title_zh\""
  fi
  if import -window root "$shot" 2>"$work/import.err"; then
    log "the Chinese main window: $shot"
  else
    fail "no picture of the Chinese main window: $(cat "$work/import.err")"
  fi
  # And with its Help menu open (Alt+H, the menu's access key): "User Guide" and "About".
  rm -f "${shot%.png}-help.png"
  xdotool key --window "$shot_window" alt+h 2>/dev/null || true
  sleep 1
  if import -window root "${shot%.png}-help.png" 2>"$work/import.err"; then
    log "the Chinese main window's Help menu: ${shot%.png}-help.png"
  else
    fail "no picture of the Chinese Help menu: $(cat "$work/import.err")"
  fi
fi
kill "$shot_pid" 2>/dev/null || true
wait "$shot_pid" 2>/dev/null || true

# --- 3. the command line on Windows ports -----------------------------------------------------
# A port past COM12.
read_port COM17

# "ports" lists exactly the ports the system has: no COM4..COM12 that nothing answers.
rc=0
run_installed "$cli_exe" ports >"$work/ports.raw" 2>"$work/ports.err" || rc=$?
tr -d '\r' <"$work/ports.raw" >"$work/ports.out"
log "veltrane-cli.exe ports:"; sed 's/^/    /' "$work/ports.out" >&2
grep -oE '\bCOM[0-9]+\b' "$work/ports.out" | sort -uV >"$work/ports.listed" || true
if ((rc != 0)); then
  fail "veltrane-cli.exe ports: exit code $rc: $(cat "$work/ports.err")"
elif cmp -s "$work/ports.listed" "$work/serialcomm"; then
  ok "veltrane-cli.exe ports lists exactly the system's ports: $(tr '\n' ' ' <"$work/serialcomm")"
else
  fail "veltrane-cli.exe ports lists $(tr '\n' ' ' <"$work/ports.listed")but the system has $(tr '\n' ' ' <"$work/serialcomm")"
fi

# Each mapped port is there and may be opened ("yes"); none of the system's ports is "no such
# device" (the system's list, not the file system, says what is there).
for n in "${sim_ports[@]}"; do
  access=$(awk -v port="COM$n" '$2 == port {print $NF}' "$work/ports.out")
  if [[ $access == yes ]]; then
    ok "veltrane-cli.exe ports: COM$n may be opened"
  else
    fail "veltrane-cli.exe ports: COM$n has access \"${access:-(not listed)}\", expected yes"
  fi
done
if grep -q 'no such device' "$work/ports.out"; then
  fail "veltrane-cli.exe ports calls a port the system lists \"no such device\""
fi
# A port another program holds: Windows gives a COM port to one program at a time, so it is
# "no", with the advice for Windows (close that program), nothing about Linux groups. Wine
# opens a serial port for a second program as well (its serial driver does not refuse the
# share); there the case is skipped, saying so.
hold_out=$work/hold.csv
# (env and wine exec the program: $! is the Windows process, which SIGINT stops.)
env -u WINEPATH wine "$cli_exe" --port COM3 watch --interval 200 >"$hold_out" 2>"$work/hold.err" &
hold_pid=$!
for _ in $(seq 100); do [[ -s $hold_out ]] && break; sleep 0.1; done
rc=0
run_installed "$cli_exe" ports >"$work/held-ports.raw" 2>"$work/held-ports.err" || rc=$?
kill -INT "$hold_pid" 2>/dev/null || true
wait "$hold_pid" 2>/dev/null || true
tr -d '\r' <"$work/held-ports.raw" >"$work/held-ports.out"
held_err=$(tr -d '\r' <"$work/held-ports.err")
access=$(awk '$2 == "COM3" {print $NF}' "$work/held-ports.out")
if [[ ! -s $hold_out ]]; then
  fail "veltrane-cli.exe --port COM3 watch did not start: $(cat "$work/hold.err")"
elif [[ $rc -eq 0 && $access == yes ]]; then
  skip "ports with COM3 held by another program: Wine opened it for ports too (\"yes\"); Windows refuses a second open (ERROR_ACCESS_DENIED), which ports shows as \"no\""
elif [[ $rc -ne 0 || $access != no ]]; then
  fail "veltrane-cli.exe ports with COM3 held by another program: exit code $rc, COM3 \"$access\""
elif [[ $held_err != *"close the program that has it open"* || $held_err == *dialout* ]]; then
  fail "veltrane-cli.exe ports: the advice for a held port is not Windows': $held_err"
else
  ok "veltrane-cli.exe ports: COM3 held by another program is \"no\", with Windows' advice"
fi

# --help and help COMMAND: Windows' examples and stop requests, nothing of Linux.
run_installed "$cli_exe" --help 2>&1 | tr -d '\r' >"$work/help.out" || true
run_installed "$cli_exe" help commit 2>&1 | tr -d '\r' >>"$work/help.out" || true
help_fails=()
for text in "veltrane-cli --port COM3 write drive.txt" "veltrane-cli --port COM3 commit" \
            "Ctrl+C, Ctrl+Break, closing the console window" 'guide\index.html beside the programs'; do
  if ! grep -qF -- "$text" "$work/help.out"; then help_fails+=("lacks \"$text\""); fi
done
for text in /dev/tty SIGHUP dialout "man veltrane-cli" /usr/share; do
  if grep -qF -- "$text" "$work/help.out"; then help_fails+=("has \"$text\""); fi
done
if ((${#help_fails[@]} == 0)); then
  ok "veltrane-cli.exe --help gives Windows' examples and advice"
else
  fail "veltrane-cli.exe --help: ${help_fails[*]}"
fi

# What a command costs to start: a serial read through COM1 (no TLS backend loaded), and the
# same process start with an open that fails at once on a closed loopback port, raw TCP (no
# TLS) and behind TLS (the TLS backend loaded for it). Median of five each, figures only.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
startup_ms() {  # ARGS...: the median wall time of five runs, in ms
  local runs=() i t0
  for i in 1 2 3 4 5; do
    t0=$(now_ms)
    run_installed "$cli_exe" "$@" >/dev/null 2>&1 || true
    runs+=($(( $(now_ms) - t0 )))
  done
  echo "$(median "${runs[@]}") (${runs[*]})"
}
serial_start=$(startup_ms --port COM1 --fast read)
raw_start=$(startup_ms --port "tcp://127.0.0.1:$closed_port" read)
tls_start=$(startup_ms --port "tcp+tls://127.0.0.1:$closed_port" read)
figure "start-up: serial --fast read through COM1 ${serial_start%% *} ms (runs ${serial_start#* }); a refused open, raw TCP ${raw_start%% *} ms (runs ${raw_start#* }), behind TLS ${tls_start%% *} ms (runs ${tls_start#* })"

# A write on three drives at once. The set to write: the factory set with other gains, so
# that a drive that missed the write shows it.
set_file() {  # FILE KP KI
  sed "s/^Proportional Gain = .*/Proportional Gain = $2 /; s/^Integral Gain = .*/Integral Gain = $3 /" \
    "$work/com1.linux" >"$1"
}
set_file "$work/set-a.txt" 1500 250
set_file "$work/set-b.txt" 1600 260
# Drive N holds the set in FILE: read by the Linux command line, straight from the drive.
check_drive_holds() {  # LABEL N FILE
  local rc=0
  "$linux_cli" --port "$work/tty$2" --fast read >"$work/held$2.txt" 2>"$work/held$2.err" || rc=$?
  if ((rc != 0)); then
    fail "$1: COM$2 could not be read back: $(cat "$work/held$2.err")"
  elif diff <(sed 's/ *$//' "$3") <(sed 's/ *$//' "$work/held$2.txt") >"$work/held$2.diff"; then
    ok "$1: COM$2 holds the file's values"
  else
    fail "$1: COM$2 holds other values than the file: $(grep '^[<>]' "$work/held$2.diff" | tr '\n' ' ')"
  fi
}
# The report's record per drive: port, result, exit code, the values (name=value;...), the
# message.
report_rows() {  # REPORT.json
  python3 - "$1" <<'EOF'
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
for drive in report["drives"]:
    values = ";".join("%s=%g" % (v["name"], v["value"]) for v in drive["values"])
    # "-" for an empty field: read splits at tabs, and runs of tabs count as one.
    print("\t".join([drive["port"], drive["result"], str(drive["exit_code"]), values or "-",
                     drive["message"] or "-"]))
EOF
}
# name=value;... of a parameter file, as report_rows gives the values.
file_values() { sed 's/ *= */=/; s/ *$//' "$1" | python3 -c '
import sys
print(";".join("%s=%g" % (n, float(v)) for n, v in (l.rstrip("\n").split("=", 1) for l in sys.stdin)))'; }
fleet_write() {  # PORTS FILE REPORT [more options]: the exit code in $fleet_rc
  local ports=$1 file=$2 report=$3
  shift 3
  fleet_rc=0
  run_installed "$cli_exe" --port "$ports" "$@" write "$(winpath "$file")" \
    --report "$(winpath "$report")" >"$work/fleet.out" 2>"$work/fleet.err" || fleet_rc=$?
  tr -d '\r' <"$work/fleet.err" >"$work/fleet.err.txt"
}

log "write on COM1,COM2,COM3, all three answering"
fleet_write COM1,COM2,COM3 "$work/set-a.txt" "$work/line-a.json" --fast
sed 's/^/    /' "$work/fleet.err.txt" >&2
if ((fleet_rc != 0)); then
  fail "write on three drives: exit code $fleet_rc, expected 0"
else
  ok "write on three drives: exit code 0"
fi
grep -q 'write on 3 drives: 3 done' "$work/fleet.err.txt" ||
  fail "write on three drives: no \"write on 3 drives: 3 done\" line"
for n in 1 2 3; do check_drive_holds "write on three drives" "$n" "$work/set-a.txt"; done
if [[ -f $work/line-a.json ]]; then
  report_rows "$work/line-a.json" >"$work/line-a.rows"
  expected_values=$(file_values "$work/set-a.txt")
  for port in COM1 COM2 COM3; do
    result= code= values= message=
    IFS=$'\t' read -r _ result code values message < <(grep "^$port"$'\t' "$work/line-a.rows") || true
    if [[ ${result:-} == done && ${code:-} == 0 && ${values:-} == "$expected_values" ]]; then
      ok "write on three drives: the report has $port done with the file's values"
    else
      fail "write on three drives: the report's $port is '${result:-missing} ${code:-} ${message:-}', values '${values:-}'"
    fi
  done
else
  fail "write on three drives: no report written"
fi

# read -o DIR on three drives: each drive's set in DIR\COMn-set.txt ("COM1.txt" would be the
# port COM1 itself), as the Linux veltrane-cli reads it from that drive.
log "read -o DIR on COM1,COM2,COM3"
rm -rf "$work/sets"
mkdir -p "$work/sets"
rc=0
run_installed "$cli_exe" --port COM1,COM2,COM3 --fast read -o "$(winpath "$work/sets")" \
  >"$work/sets.out" 2>"$work/sets.err" || rc=$?
if ((rc == 0)); then ok "read -o DIR on three drives: exit code 0"; else
  fail "read -o DIR on three drives: exit code $rc: $(tr -d '\r' <"$work/sets.err" | tail -n2)"; fi
for n in 1 2 3; do
  "$linux_cli" --port "$work/tty$n" read >"$work/sets/linux$n.txt"
  if [[ -f $work/sets/COM$n-set.txt ]] &&
     cmp -s <(tr -d '\r' <"$work/sets/COM$n-set.txt") "$work/sets/linux$n.txt"; then
    ok "read -o DIR on three drives: COM$n-set.txt holds COM$n's set"
  else
    fail "read -o DIR on three drives: COM$n-set.txt is missing or not COM$n's set ($(ls "$work/sets" | tr '\n' ' '))"
  fi
done

log "write on COM1,COM2,COM3, COM3 silent"
stop_sim 3
start_sim 3 --fault silent
fleet_write COM1,COM2,COM3 "$work/set-b.txt" "$work/line-b.json" --fast
sed 's/^/    /' "$work/fleet.err.txt" >&2
((fleet_rc == 4)) && ok "write with COM3 silent: exit code 4" ||
  fail "write with COM3 silent: exit code $fleet_rc, expected 4"
grep -q 'write on 3 drives: 2 done, 1 silent' "$work/fleet.err.txt" ||
  fail "write with COM3 silent: no \"write on 3 drives: 2 done, 1 silent\" line"
grep -qE '^COM3 .*silent \(exit 4\): .*did not answer' "$work/fleet.err.txt" ||
  fail "write with COM3 silent: no line \"COM3 ... silent (exit 4): ... did not answer\""
for n in 1 2; do check_drive_holds "write with COM3 silent" "$n" "$work/set-b.txt"; done
if [[ -f $work/line-b.json ]]; then
  report_rows "$work/line-b.json" >"$work/line-b.rows"
  expected_values=$(file_values "$work/set-b.txt")
  for port in COM1 COM2 COM3; do
    result= code= values= message=
    IFS=$'\t' read -r _ result code values message < <(grep "^$port"$'\t' "$work/line-b.rows") || true
    if [[ $port == COM3 ]]; then
      if [[ ${result:-} == silent && ${code:-} == 4 && ${values:-} == - &&
            ${message:-} == *"the drive did not answer"* ]]; then
        ok "write with COM3 silent: the report has COM3 silent (4): $message"
      else
        fail "write with COM3 silent: the report's COM3 is '${result:-missing} ${code:-} ${message:-}'"
      fi
    elif [[ ${result:-} == done && ${code:-} == 0 && ${values:-} == "$expected_values" ]]; then
      ok "write with COM3 silent: the report has $port done with the file's values"
    else
      fail "write with COM3 silent: the report's $port is '${result:-missing} ${code:-} ${message:-}'"
    fi
  done
  python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1]))["exit_code"] != 4)' \
    "$work/line-b.json" || fail "write with COM3 silent: the report's exit code is not 4"
else
  fail "write with COM3 silent: no report written"
fi
stop_sim 3
start_sim 3

# The figure: three drives against one, each the median of three writes. The one drive is
# written by the plain command and through the many-drives front end (--report), which is
# one Windows process more: under Wine a program's start (Qt's libraries) costs about 0.3 s.
for timing in fast drive; do
  options=()
  [[ $timing == fast ]] && options=(--fast)
  one=()
  one_line=()
  three=()
  for run in 1 2 3; do
    set_file "$work/set-t.txt" $((1000 + run)) 200
    t0=$(now_ms)
    rc=0
    run_installed "$cli_exe" --port COM1 "${options[@]}" write "$(winpath "$work/set-t.txt")" \
      >/dev/null 2>"$work/time.err" || rc=$?
    one+=($(( $(now_ms) - t0 )))
    ((rc == 0)) || fail "timed write on COM1 ($timing timing): exit code $rc: $(cat "$work/time.err")"
    t0=$(now_ms)
    fleet_write COM1 "$work/set-t.txt" "$work/line-t1.json" "${options[@]}"
    one_line+=($(( $(now_ms) - t0 )))
    ((fleet_rc == 0)) || fail "timed write on COM1 with a report ($timing timing): exit code $fleet_rc"
    t0=$(now_ms)
    fleet_write COM1,COM2,COM3 "$work/set-t.txt" "$work/line-t.json" "${options[@]}"
    three+=($(( $(now_ms) - t0 )))
    ((fleet_rc == 0)) || fail "timed write on three drives ($timing timing): exit code $fleet_rc"
  done
  m1=$(median "${one[@]}")
  m1l=$(median "${one_line[@]}")
  m3=$(median "${three[@]}")
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
  figure "$(printf 'write, %s timing: three drives %d ms, one drive %d ms: %s x (goal at most 1.3 x); one drive with a report %d ms: three drives %s x that (runs %s / %s / %s ms)' \
    "$timing" "$m3" "$m1" "$(ratio "$m3" "$m1")" "$m1l" "$(ratio "$m3" "$m1l")" \
    "${three[*]}" "${one[*]}" "${one_line[*]}")"
done

# --- 4. stopping a step test ------------------------------------------------------------------
# Each case: a fresh drive on COM1 (its gains P 1000, I 200), the installed veltrane-cli.exe
# runs "step --kp 1200 --ki 300 --amps 2", and once the drive has its first write (register
# 0 = 1200; the test, about a second, is still to come) the event arrives. The drive must
# then have run the test, and its last three requests put test mode off and the old gains
# back; the command says so on standard error.
step_args=(--port COM1 step --kp 1200 --ki 300 --amps 2)
step_gain=$(write_hex 0 1200)
check_step_stopped() {  # LABEL EXPECTED_EXIT (or -) EXIT ERRFILE
  local label=$1 reqs n
  mapfile -t reqs < <(requests 1)
  n=${#reqs[@]}
  if ((n < 3)); then
    fail "$label: the drive got only $n requests"
    return
  fi
  local last3="${reqs[n - 3]} | ${reqs[n - 2]} | ${reqs[n - 1]}"
  local want="$(write_hex 2 0) | $(write_hex 0 1000) | $(write_hex 1 200)"
  local good=1
  grep -qx "$(write_hex 2 1)" <<<"$(printf '%s\n' "${reqs[@]}")" ||
    { fail "$label: the step test never started on the drive (no register 2 = 1)"; good=0; }
  [[ $last3 == "$want" ]] ||
    { fail "$label: the drive's last requests are [$last3], not test mode off and the old gains [$want]"; good=0; }
  [[ $2 == - || $3 == "$2" ]] || { fail "$label: exit code $3, expected $2"; good=0; }
  tr -d '\r' <"$4" >"$4.lf"
  if [[ $2 != - ]] && ! grep -q 'the old gains (P 1000, I 200) are back on the drive' "$4.lf"; then
    fail "$label: standard error does not say the old gains are back: $(tail -n 2 "$4.lf")"
    good=0
  fi
  if ((good)); then ok "$label: test mode off, the old gains back (exit code $3)"; fi
}
fresh_com1() { stop_sim 1; start_sim 1; }

# A step on a fresh COM1, run in the background and stopped by the command given once the
# drive has its new gain; the drive must be left as it was, with exit code 1 (stopped).
# $cli_pid is the Windows process of the step while the command runs.
stop_background_step() {
  local label=$1 name=$2
  shift 2
  fresh_com1
  # (env and wine exec the program: $! is the Windows process.)
  env -u WINEPATH wine "$cli_exe" "${step_args[@]}" >"$work/$name.out" 2>"$work/$name.err" &
  cli_pid=$!
  if ! wait_for_request 1 "$step_gain" 30; then
    kill "$cli_pid" 2>/dev/null || true
    wait "$cli_pid" 2>/dev/null || true
    fail "$label: the step never wrote register 0: $(tr -d '\r' <"$work/$name.err")"
    return
  fi
  local t0 rc=0
  t0=$(now_ms)
  "$@"
  wait "$cli_pid" || rc=$?
  figure "$label: ended $(( $(now_ms) - t0 )) ms after the stop was sent"
  check_step_stopped "$label" 1 "$rc" "$work/$name.err"
}

# d. Ctrl+C as the Unix side sends it: SIGINT to the Wine process, which Wine turns into
# CTRL_C_EVENT for the program's console handlers.
send_sigint() { kill -INT "$cli_pid"; }
stop_background_step "Ctrl+C (SIGINT) during step" sigint send_sigint

# f. Console control events, sent as a console sends them, by veltrane-console-event
# (tests/windows/console_event.cpp): Ctrl+C to the console's processes, Ctrl+Break to the
# command's process group.
console_event=$build/tests/windows/veltrane-console-event.exe
for event in ctrl-c break; do
  label="console $( [[ $event == break ]] && echo Ctrl+Break || echo Ctrl+C ) during step"
  if [[ ! -f $console_event ]]; then
    fail "$label: $console_event is missing (build-windows.sh builds it)"
    continue
  fi
  fresh_com1
  rc=0
  wine "$console_event" "--$event" --after-file-text "$(winpath "$work/sim1.log")" \
    "tool -> drive: $step_gain" -- "$cli_exe" "${step_args[@]}" \
    >"$work/$event.out" 2>"$work/$event.err" || rc=$?
  tr -d '\r' <"$work/$event.err" >"$work/$event.err.txt"
  if ((rc == 120)) && grep -q 'GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT' "$work/$event.err.txt"; then
    # Wine 8's server propagates CTRL_C_EVENT only (server/console.c,
    # propagate_console_signal: any other event is STATUS_NOT_IMPLEMENTED, which
    # GenerateConsoleCtrlEvent reports as ERROR_INVALID_HANDLE).
    skip "$label: Wine cannot deliver CTRL_BREAK_EVENT: $(grep -m1 'GenerateConsoleCtrlEvent' "$work/$event.err.txt")"
    continue
  fi
  ms=$(sed -n 's/^console-event: exit code [0-9]*, \([0-9]*\) ms after the event$/\1/p' "$work/$event.err.txt")
  [[ -n $ms ]] && figure "$label: ended $ms ms after the event"
  check_step_stopped "$label" 1 "$rc" "$work/$event.err.txt"
done

# g. The session's end: "wineboot --end-session" sends WM_QUERYENDSESSION and then
# WM_ENDSESSION (lParam 0: a shutdown) to every top-level window, hidden ones too, one
# process at a time, and ends the process (TerminateProcess, exit code 0) once its
# WM_ENDSESSION has returned: the program must have stopped safely by then, and ended itself
# with its own exit code (1, stopped) for a script to see what happened.
end_session() {
  wine wineboot --end-session >"$work/wineboot.out" 2>&1 || log "wineboot --end-session: exit code $?"
}
stop_background_step "session end (wineboot --end-session: WM_QUERYENDSESSION/WM_ENDSESSION) during step" \
  endsession end_session
# Found with tests/windows/session_end_probe.cpp under Wine 8: what Wine never delivers.
skip "console window closed during step: Wine sends no CTRL_CLOSE_EVENT; when the console's conhost ends, the server ends every process attached to it at once (server/thread.c: kill_console_processes, exit code 0)"
skip "CTRL_LOGOFF_EVENT / CTRL_SHUTDOWN_EVENT during step: nothing in Wine 8 generates them (wineboot --end-session sends window messages only)"

# Ctrl+C on a write on three drives, as SIGINT to the Wine process of the front end and as
# CTRL_C_EVENT to the console it shares with the drives' commands: every drive's run ends,
# the report is still written, the exit code is 1 (stopped). Fresh drives each time, so that
# their logs hold this write only.
check_fleet_stopped() {  # LABEL EXIT REPORT
  local label=$1 n stopped
  if (($2 == 1)); then ok "$label: exit code 1"; else fail "$label: exit code $2, expected 1 (stopped)"; fi
  if [[ -f $3 ]]; then
    report_rows "$3" >"$3.rows"
    stopped=$(awk -F'\t' '$3 == 1' "$3.rows" | wc -l)
    if ((stopped == 3)); then
      ok "$label: the report has the three drives stopped"
    else
      fail "$label: the report has $stopped of 3 drives stopped: $(cut -f1-3,5 "$3.rows" | tr '\t\n' ' ;')"
    fi
  else
    fail "$label: no report written"
  fi
  # No drive got its EEPROM commit: the runs ended before the end of the write.
  for n in 1 2 3; do
    requests "$n" >"$work/requests$n"
    if grep -qx "$(write_hex 12 1)" "$work/requests$n"; then
      fail "$label: COM$n was written to the end and committed to EEPROM"
    fi
  done
}
fleet_stop_args=(--port COM1,COM2,COM3 write "$(winpath "$work/set-a.txt")")
first_write=$(write_hex 0 1500)
for way in sigint console; do
  for n in 1 2 3; do
    stop_sim "$n"
    start_sim "$n"
  done
  rc=0
  report=$work/line-stop-$way.json
  if [[ $way == sigint ]]; then
    label="Ctrl+C (SIGINT) during a write on three drives"
    env -u WINEPATH wine "$cli_exe" "${fleet_stop_args[@]}" --report "$(winpath "$report")" \
      >"$work/fleet-stop.out" 2>"$work/fleet-stop.err" &
    cli_pid=$!
    if ! wait_for_request 1 "$first_write" 30; then
      kill "$cli_pid" 2>/dev/null || true
      wait "$cli_pid" 2>/dev/null || true
      fail "$label: COM1 never got register 0 = 1500"
      continue
    fi
    t0=$(now_ms)
    kill -INT "$cli_pid"
    wait "$cli_pid" || rc=$?
    figure "$label: ended $(( $(now_ms) - t0 )) ms after the signal"
  else
    label="console Ctrl+C during a write on three drives"
    if [[ ! -f $console_event ]]; then
      fail "$label: $console_event is missing"
      continue
    fi
    wine "$console_event" --ctrl-c --after-file-text "$(winpath "$work/sim1.log")" \
      "tool -> drive: $first_write" -- "$cli_exe" "${fleet_stop_args[@]}" \
      --report "$(winpath "$report")" >"$work/fleet-stop.out" 2>"$work/fleet-stop.err" || rc=$?
    ms=$(tr -d '\r' <"$work/fleet-stop.err" |
         sed -n 's/^console-event: exit code [0-9]*, \([0-9]*\) ms after the event$/\1/p')
    [[ -n $ms ]] && figure "$label: ended $ms ms after the event"
  fi
  check_fleet_stopped "$label" "$rc" "$report"
done

# --- 5. device servers: raw TCP, RFC 2217 and TLS ------------------------------------------
# The Linux device-server suite (ser2net on 127.0.0.1 in front of veltrane-sim, certificates
# made there by openssl) with the installed veltrane-cli.exe in place of the Linux one
# (VELTRANE_TEST_CLI): the same cases through the Windows network port and through Windows'
# own TLS, Qt's Schannel plug-in that the installer ships. The windows program's cases
# (DeviceServer.TheWindows*) start the Linux veltrane and are left to the Linux run. What the
# Windows build cannot show under Wine is skipped with the reason.
device_tests=$linux_build/tests/device_server/veltrane_device_server_tests
if ! command -v ser2net >/dev/null || ! command -v openssl >/dev/null; then
  fail "device servers: ser2net and openssl are needed (scripts/setup.sh installs them)"
else
  [[ -x $device_tests ]] || nice -n 19 cmake --build "$linux_build" --target veltrane_device_server_tests
  log "device servers through the installed veltrane-cli.exe (ser2net, TLS: Schannel)"
  rc=0
  env -u WINEPATH VELTRANE_TEST_CLI="wine \"$dir/veltrane-cli.exe\"" \
    "$device_tests" --gtest_filter='DeviceServer.*:DeviceServerTls.*:-DeviceServer.TheWindows*' \
    >"$work/device-server.log" 2>&1 || rc=$?
  grep -E '^\[ +(OK|FAILED|SKIPPED) +\] [A-Za-z]+\.' "$work/device-server.log" | sort -u
  if ((rc == 0)); then
    ok "device servers: $(grep -c '^\[       OK \]' "$work/device-server.log") cases passed with the Windows command line"
  else
    fail "device servers with the Windows command line (see below)"
    grep -v '^Expected: true' "$work/device-server.log" | grep -A12 'Failure' | head -80
  fi
  # The skips say what Wine lacks; each is listed with its reason.
  awk '/: Skipped$/ {getline why; reason = why; next} /^\[  SKIPPED \] [A-Za-z]/ && reason != "" {
       sub(/^\[  SKIPPED \] /, ""); sub(/ \(.*/, ""); print $0 ": " reason; reason = ""}' \
    "$work/device-server.log" >"$work/device-server.skips"
  while IFS= read -r line; do skip "device servers: $line"; done <"$work/device-server.skips"

  # What TLS costs on Windows: the set read with --fast by the installed veltrane-cli.exe
  # through ser2net, raw TCP against TLS with a CA file (Wine's start is in both), three runs
  # each, a figure, not judged.
  tls=$work/tls
  mkdir -p "$tls"
  free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
  if (cd "$tls" &&
      openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key \
        -out ca.crt -days 30 -subj "/CN=Plant Test CA" &&
      openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key \
        -out server.csr -subj /CN=127.0.0.1 &&
      printf 'subjectAltName=IP:127.0.0.1\n' >ip.ext &&
      openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial \
        -out server.crt -days 30 -extfile ip.ext) >"$work/openssl.log" 2>&1; then
    start_sim 5
    raw_port=$(free_port)
    tls_port=$(free_port)
    for kind in raw tls; do
      if [[ $kind == raw ]]; then port=$raw_port accepter=tcp
      # CA=: the server sends its authority's certificate with its own. Under Wine the
      # CA file alone is not enough (see docs/development.md, "Windows").
      else port=$tls_port accepter="ssl(key=$tls/server.key,cert=$tls/server.crt,CA=$tls/ca.crt),tcp"; fi
      printf 'connection: &%s\n  accepter: %s,127.0.0.1,%s\n  connector: serialdev,%s,38400n82,local\n  options:\n    mdns: false\n' \
        "$kind" "$accepter" "$port" "$work/tty5"
    done >"$tls/ser2net.yaml"
    ser2net -n -u -c "$tls/ser2net.yaml" -P "$tls/ser2net.pid" >"$tls/ser2net.log" 2>&1 &
    ser2net_pid=$!
    for _ in $(seq 100); do
      ss -ltn | grep -q ":$tls_port " && ss -ltn | grep -q ":$raw_port " && break
      sleep 0.1
    done
    declare -A took=()
    for run in 1 2 3; do
      for kind in raw tls; do
        if [[ $kind == raw ]]; then args=(--port "tcp://127.0.0.1:$raw_port")
        else args=(--port "tcp+tls://127.0.0.1:$tls_port" --tls-ca "$(winpath "$tls/ca.crt")"); fi
        t0=$(now_ms)
        if env -u WINEPATH wine "$dir/veltrane-cli.exe" "${args[@]}" --fast read \
             >"$work/$kind.read" 2>"$work/$kind.err" && cmp -s <(tr -d '\r' <"$work/$kind.read") "$work/com1.linux"; then
          took[$kind]+="$(( $(now_ms) - t0 )) "
        else
          fail "device servers: the $kind read by veltrane-cli.exe: $(tr -d '\r' <"$work/$kind.err" | grep -v '^GnuTLS error' | head -n3)"
        fi
      done
    done
    kill "$ser2net_pid" 2>/dev/null || true
    wait "$ser2net_pid" 2>/dev/null || true
    stop_sim 5
    if [[ -n ${took[raw]:-} && -n ${took[tls]:-} ]]; then
      raw_ms=$(median ${took[raw]})
      tls_ms=$(median ${took[tls]})
      figure "device server, --fast read by veltrane-cli.exe: TLS $tls_ms ms, raw TCP $raw_ms ms: $(awk -v a="$tls_ms" -v b="$raw_ms" 'BEGIN {printf "%.2f", a / b}') x (runs TLS ${took[tls]}/ raw ${took[raw]})"
    fi
  else
    fail "device servers: openssl did not make the certificates: $(tail -n3 "$work/openssl.log")"
  fi
fi

# The command line speaks the user's language: on Windows the display language
# (GetUserPreferredUILanguages, which QLocale::system() reads); under Wine that comes from the
# Unix locale of the Wine process, LC_ALL here. Its --help in Chinese; what scripts read, the
# set and its JSON, byte for byte the English.
# (env: the shell itself has no such locale and would say so on standard error.)
zh_cli() { env -u WINEPATH LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 wine "$cli_exe" "$@"; }
zh_cli --help 2>&1 | tr -d '\r' >"$work/help-zh.out" || true
usage_zh=$(ts_chinese cli "Usage: veltrane-cli [options] command [arguments]")
examples_zh=$(ts_chinese cli "Examples:")
help_zh_fails=()
[[ -n $usage_zh && $(head -n1 "$work/help-zh.out") == "$usage_zh" ]] ||
  help_zh_fails+=("its first line is \"$(head -n1 "$work/help-zh.out")\", not \"$usage_zh\"")
[[ -n $examples_zh ]] && grep -qxF -- "$examples_zh" "$work/help-zh.out" ||
  help_zh_fails+=("no line \"$examples_zh\"")
grep -qF -- "veltrane-cli --port COM3 write drive.txt" "$work/help-zh.out" ||
  help_zh_fails+=("lacks Windows' example \"veltrane-cli --port COM3 write drive.txt\"")
grep -q '^Usage:' "$work/help-zh.out" && help_zh_fails+=("has the English \"Usage:\"")
if ((${#help_zh_fails[@]} == 0)); then
  ok "veltrane-cli.exe --help in the Chinese locale (LC_ALL=zh_CN.UTF-8): in Chinese, $(wc -l <"$work/help-zh.out") lines"
else
  fail "veltrane-cli.exe --help in the Chinese locale: ${help_zh_fails[*]}"
fi
for args in "--demo read" "--demo read --json" "--port COM1 read --json"; do
  rc_en=0 rc_zh=0
  run_installed "$cli_exe" $args >"$work/same-en.out" 2>/dev/null || rc_en=$?
  zh_cli $args >"$work/same-zh.out" 2>/dev/null || rc_zh=$?
  if ((rc_en != 0 || rc_zh != 0)); then
    fail "veltrane-cli.exe $args: exit codes $rc_en (English) and $rc_zh (Chinese locale)"
  elif [[ ! -s $work/same-en.out ]]; then
    fail "veltrane-cli.exe $args printed nothing"
  elif cmp -s "$work/same-en.out" "$work/same-zh.out"; then
    ok "veltrane-cli.exe $args: the same $(wc -c <"$work/same-en.out") bytes in the Chinese locale as in English"
  else
    fail "veltrane-cli.exe $args: other bytes in the Chinese locale: $(cmp "$work/same-en.out" "$work/same-zh.out")"
  fi
done
# --- 6. the uninstaller -------------------------------------------------------------------
log "uninstalling"
wine "$installed\\Uninstall.exe" /S "_?=$installed"
# wine has been seen to return before the uninstaller has removed everything: give it time.
for _ in $(seq 60); do [[ -e $dir/veltrane.exe || -e $menu ]] || break; sleep 0.5; done
[[ ! -e $dir/veltrane.exe && ! -e $menu ]] || fail "the uninstaller left files"
check_uninstall_entries "uninstall" 0
check_user_file "uninstall"
rm -f "$user_file"

# --- 7. the read benchmark through COM1 ---------------------------------------------------
bench_exe=$build/bench/link/veltrane_read_set_bench.exe
if [[ -f $bench_exe ]]; then
  log "the read benchmark through COM1"
  fresh_com1
  WINEPATH="$build_path" VELTRANE_BENCH_PORT=COM1 wine "$bench_exe" >"$work/bench.out" ||
    fail "the read benchmark failed"
  tr -d '\r' <"$work/bench.out"
fi

echo
echo "== figures"
printf '   %s\n' "${figures[@]}"
if ((${#skips[@]})); then
  echo "== skipped (what Wine cannot deliver)"
  printf '   %s\n' "${skips[@]}"
fi
if ((${#failures[@]})); then
  echo "== FAILED (${#failures[@]})"
  printf '   %s\n' "${failures[@]}"
  exit 1
fi
log "all passed"
