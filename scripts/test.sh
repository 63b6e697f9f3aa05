#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways:
#   1. the normal build, warnings as errors;
#   2. the AddressSanitizer + UndefinedBehaviorSanitizer build;
#   3. the reply fuzzer and the parameter-file fuzzer (clang, libFuzzer) for a bounded time,
#      sanitizers on.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${VELTRANE_FUZZ_SECONDS:-30}
file_fuzz_seconds=${VELTRANE_FILE_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen

echo "== build and test =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== sanitizer build and test =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANE_WERROR=ON \
      -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== reply fuzzer, ${fuzz_seconds} s =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELTRANE_FUZZ=ON -DVELTRANE_SANITIZE=ON -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target veltrane_fuzz_reply
mkdir -p build-fuzz/corpus build-fuzz/findings
cp fuzz/regressions/* build-fuzz/corpus/
ASAN_OPTIONS=quarantine_size_mb=64 ./build-fuzz/fuzz/veltrane_fuzz_reply -max_total_time="$fuzz_seconds" -max_len=512 \
    -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus
echo "fuzzer: no findings in ${fuzz_seconds} s (copy any file of build-fuzz/findings/ to fuzz/regressions/ to keep it)"

echo "== parameter-file fuzzer, ${file_fuzz_seconds} s =="
cmake --build build-fuzz -j "$jobs" --target veltrane_fuzz_parameter_files
mkdir -p build-fuzz/file-corpus build-fuzz/file-findings
cp fuzz/parameter_file_regressions/* build-fuzz/file-corpus/
ASAN_OPTIONS=quarantine_size_mb=64 ./build-fuzz/fuzz/veltrane_fuzz_parameter_files \
    -max_total_time="$file_fuzz_seconds" -max_len=4096 \
    -artifact_prefix=build-fuzz/file-findings/ build-fuzz/file-corpus
echo "fuzzer: no findings in ${file_fuzz_seconds} s (copy any file of build-fuzz/file-findings/ to fuzz/parameter_file_regressions/ to keep it)"
