#!/usr/bin/env bash
# Runs the real-drive suite against veltrane-sim on a pseudo-terminal, through the same
# variables an engineer sets for a drive, so the suite is known to work before anyone has one.
#   run_against_sim.sh VELTRANE_SIM HARDWARE_TESTS [gtest options]
set -euo pipefail
sim=$1
tests=$2
shift 2

workdir=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-hw.XXXXXX")
sim_pid=
cleanup() {
    if [[ -n "$sim_pid" ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT

# The first line veltrane-sim prints is its device; reading it also waits until it is up.
coproc SIM { exec "$sim" --link "$workdir/tty"; }
sim_pid=$SIM_PID
if ! read -r -t 10 device <&"${SIM[0]}"; then
    echo "run_against_sim: veltrane-sim did not start" >&2
    exit 1
fi

VELTRANE_TEST_PORT="$workdir/tty" VELTRANE_TEST_WRITE=1 \
    "$tests" "$@"
