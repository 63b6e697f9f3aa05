#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways:
#   1. the normal build, warnings as errors;
#   2. the AddressSanitizer + UndefinedBehaviorSanitizer build;
#   3. the reply, parameter-file and telnet fuzzers (clang, libFuzzer, sanitizers on), each
#      over its kept corpus and regressions and then for a fixed number of inputs from a fixed
#      seed, so that every machine and every run comes to the same verdict.
# Each step ends with its wall and CPU time. Exploring with random seeds is scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
source scripts/build-env.sh
export QT_QPA_PLATFORM=offscreen

build_normal() {
    cmake -S . -B build "${test_tree_options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs"
}
build_sanitizer() {
    cmake -S . -B build-asan "${test_tree_options[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF >/dev/null
    cmake --build build-asan -j "$jobs"
}

echo "== build =="
timed "build" build_normal
echo "== test =="
timed "test" ctest --test-dir build --output-on-failure -j "$test_jobs" --timeout 300
count_tests build

echo "== sanitizer build =="
timed "sanitizer build" build_sanitizer
echo "== sanitizer test =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
    timed "sanitizer test" ctest --test-dir build-asan --output-on-failure -j "$test_jobs" --timeout 600
count_tests build-asan

echo "== fuzzer build =="
timed "fuzzer build" build_fuzzers
for name in "${fuzz_targets[@]}"; do
    runs=${fuzz_runs[$name]}
    echo "== fuzzer $name: kept corpus, regressions and $runs inputs from seed 1 =="
    fresh=build-fuzz/runs/$name
    findings=build-fuzz/findings/$name
    rm -rf "$fresh" "$findings"
    mkdir -p "$fresh" "$findings"
    if ! timed "fuzzer $name" run_fuzzer "$name" -seed=1 -reload=0 -runs="$runs" \
        -artifact_prefix="$findings/" "$fresh" "fuzz/corpus/$name" "${fuzz_regressions[$name]}"; then
        fuzz_finding_help "$name" "$findings"
        exit 1
    fi
done
echo "test.sh: the builds, the tests and the fuzzers passed"
