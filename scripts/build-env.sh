# Sourced by test.sh and fuzz.sh (from the repository root): how the test trees are
# configured, and the fuzz targets with their inputs.

jobs=$(nproc)
# Tests run as a few processes per test program, and most of their time is spent waiting on
# the simulated drive's real timing, not on a core: ctest runs four per core.
test_jobs=$((jobs * 4))

# Settings every test tree shares: the compiler cache and a quicker linker where the
# machine has them, line tables as the only debug information (enough for the sanitizers'
# and a debugger's stack traces, a fraction of the compile and link time), and unity builds:
# each target's files are compiled sixteen at a time as one, so that the headers and the
# templates they share are compiled once per batch, not once per file (a third of the CPU
# time of a whole build). Code that compiles alone must compile in a batch too: no two files
# of a target may define the same name in an anonymous namespace.
test_tree_options=(-G Ninja -DVELTRANE_WERROR=ON
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_DEBUG=-g1"
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
if command -v ccache >/dev/null; then
    test_tree_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths are hashed relative to the clone, so another clone (CI's) reuses the cache; the
    # precompiled headers are cached as well.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi
if command -v ld.lld >/dev/null; then
    test_tree_options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
elif command -v ld.gold >/dev/null; then
    test_tree_options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold)
fi

# What ctest's last run in a tree ran, counted in GoogleTest tests (ctest counts programs and
# their shards): "-- 713 GoogleTest tests passed, 4 skipped".
count_tests() {
    local log=$1/Testing/Temporary/LastTest.log
    awk '/^\[  PASSED  \]/ {p += $4} /^\[  SKIPPED \] [0-9]+ test/ {s += $4}
         END {printf "-- %d GoogleTest tests passed, %d skipped\n", p, s}' "$log"
}

# Runs a command and then prints its wall and CPU time, for the figures in the README.
timed() {
    local TIMEFORMAT="-- $1: %0R s wall, %0U s user + %0S s sys"
    shift
    time "$@"
}

# The fuzz targets: their executable, longest input, regression folder and the number of
# inputs test.sh runs with its fixed seed. Each keeps its corpus in fuzz/corpus/<name>/.
fuzz_targets=(reply parameter_files telnet)
declare -A fuzz_binary=([reply]=veltrane_fuzz_reply
                        [parameter_files]=veltrane_fuzz_parameter_files
                        [telnet]=veltrane_fuzz_telnet)
declare -A fuzz_max_len=([reply]=512 [parameter_files]=4096 [telnet]=1024)
declare -A fuzz_regressions=([reply]=fuzz/regressions
                             [parameter_files]=fuzz/parameter_file_regressions
                             [telnet]=fuzz/telnet_regressions)
declare -A fuzz_runs=([reply]=${VELTRANE_FUZZ_RUNS:-300000}
                      [parameter_files]=${VELTRANE_FUZZ_RUNS:-100000}
                      [telnet]=${VELTRANE_FUZZ_RUNS:-200000})

build_fuzzers() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz "${test_tree_options[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_FUZZ=ON -DVELTRANE_SANITIZE=ON \
        -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target "${fuzz_binary[@]}"
}

# run_fuzzer NAME ARGS...: the target with the given libFuzzer arguments. With a fixed seed
# (and -reload=0: no rereading of the corpus folder each second) a run is repeatable only
# when nothing else varies between runs: the address-space layout (libFuzzer's table of
# compared values is indexed by code address) and Qt's hash seed.
run_fuzzer() {
    local name=$1
    shift
    local norandom=()
    if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
    ASAN_OPTIONS=quarantine_size_mb=64 QT_HASH_SEED=0 "${norandom[@]}" \
        "./build-fuzz/fuzz/${fuzz_binary[$name]}" -max_len="${fuzz_max_len[$name]}" "$@"
}

# How to turn what a fuzzer found into a regression case.
fuzz_finding_help() {
    local name=$1 findings=$2
    echo "fuzzer $name: findings in $findings/:"
    ls -1 "$findings"
    cat <<EOF
To keep one as a regression case (replayed by every test run from then on):
  cp $findings/<file> ${fuzz_regressions[$name]}/<what_it_holds>
  ./build-fuzz/fuzz/${fuzz_binary[$name]} ${fuzz_regressions[$name]}/<what_it_holds>   # reproduces it
then fix the code (or the target's check) until ./scripts/test.sh passes.
EOF
}
