#!/usr/bin/env bash
# Builds Tessarin and runs every test. With CI set, runs them all again under
# AddressSanitizer and UndefinedBehaviorSanitizer in a second build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if [ -n "${CI:-}" ]; then
    # -O1 keeps the sanitizer build quick on two cores; the benchmarks are not needed there.
    bash "$root/scripts/build.sh" "$root/build-asan" -DTESSARIN_SANITIZE=ON -DTESSARIN_BUILD_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
fi
