#!/usr/bin/env bash
# Builds the whole project with the address and undefined-behaviour
# sanitizers into ./build-asan and runs every test under them: the database
# suites once on SQLite and once on a throw-away PostgreSQL cluster, as
# test.sh does. Not part of the regular run: it takes several times as long.
# Any sanitizer report fails the test it came from. Leaks inside the system
# libraries (fonts, drivers, the toolkit's one-time caches) are listed in
# scripts/lsan.supp; a leak in our own code is mended, not listed.
# Arguments go to ctest (e.g. -R core_ to run some suites only).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${PLUMAVEX_JOBS:-4}
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
SAN="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS="$SAN -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j"$JOBS"

source scripts/pgcluster.sh
# The web engine behind the launcher's web panel frees some of its own objects
# with a smaller size than it made them with; that check is off.
export ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-asan
ctest --output-on-failure -j"$JOBS" --timeout 1500 "$@"
