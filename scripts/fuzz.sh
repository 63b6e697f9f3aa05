#!/usr/bin/env bash
# Explores with every fuzzer: each runs SECONDS (default 600) from a random seed, starting
# from its kept corpus and regressions. Inputs that reach code the kept corpus does not are
# merged into fuzz/corpus/<target>/ (commit them: test.sh replays the kept corpus with a
# fixed seed on every run). Findings land in build-fuzz/findings/<date>/<target>/, and the
# script says how to keep one as a regression case. Exits 1 when there is a finding.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]   (each fuzzer runs SECONDS, default 600)" >&2
    exit 2
fi
./scripts/setup.sh
source scripts/build-env.sh

echo "== fuzzer build =="
build_fuzzers
stamp=$(date +%Y%m%d-%H%M%S)
found=()
for name in "${fuzz_targets[@]}"; do
    corpus=fuzz/corpus/$name
    explored=build-fuzz/explore/$name
    findings=build-fuzz/findings/$stamp/$name
    rm -rf "$explored"
    mkdir -p "$corpus" "$explored" "$findings"
    echo "== fuzzer $name: $seconds s from a random seed =="
    status=0
    run_fuzzer "$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$explored" "$corpus" "${fuzz_regressions[$name]}" || status=$?
    # Keep what reaches new code, also after a finding (the inputs before it are good ones).
    before=$(find "$corpus" -type f | wc -l)
    run_fuzzer "$name" -merge=1 "$corpus" "$explored" >"build-fuzz/explore/$name.merge.log" 2>&1
    after=$(find "$corpus" -type f | wc -l)
    echo "fuzzer $name: $((after - before)) new inputs kept in $corpus/ ($after in all)"
    if [[ $status -ne 0 || -n $(ls -A "$findings") ]]; then
        found+=("$name")
        fuzz_finding_help "$name" "$findings"
    fi
done
if [[ ${#found[@]} -gt 0 ]]; then
    echo "fuzz.sh: findings from ${found[*]}"
    exit 1
fi
echo "fuzz.sh: no findings in $seconds s per fuzzer; commit the new inputs of fuzz/corpus/ if any"
