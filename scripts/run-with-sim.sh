#!/usr/bin/env bash
# Starts Veltrane with the simulated drive behind COM1. Builds nothing: run it after
# building the targets veltrane and veltrane-sim into build/ (./scripts/run.sh does both).
#
# When VELTRANE_COM1 is already set (a real drive), the simulated drive is not started.
# Otherwise veltrane-sim serves the drive on a pseudo-terminal, linked at a fresh path under
# /tmp, VELTRANE_COM1 points there, and the simulated drive stops when Veltrane exits.
# Options are passed to veltrane-sim (for example --fault silent); see veltrane-sim --help.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VELTRANE_BUILD_DIR:-build}
app="$build/src/app/veltrane"
sim="$build/sim/veltrane-sim"

if [[ ! -x "$app" ]]; then
    echo "run-with-sim: $app is missing; build the target veltrane first" >&2
    exit 1
fi

if [[ -n "${VELTRANE_COM1:-}" ]]; then
    exec "$app"
fi

if [[ ! -x "$sim" ]]; then
    echo "run-with-sim: $sim is missing; build the target veltrane-sim first" >&2
    exit 1
fi

workdir=$(mktemp -d /tmp/veltrane-sim.XXXXXX)
link="$workdir/tty"
sim_pid=
cleanup() {
    if [[ -n "$sim_pid" ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first line veltrane-sim prints is its device; reading it also waits until it is up.
coproc SIM { exec "$sim" --link "$link" "$@"; }
sim_pid=$SIM_PID
if ! read -r -t 10 device <&"${SIM[0]}"; then
    echo "run-with-sim: veltrane-sim did not start" >&2
    exit 1
fi
echo "run-with-sim: simulated QZ318-RL on $device, COM1 -> $link" >&2

VELTRANE_COM1="$link" "$app"
