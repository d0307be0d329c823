#!/usr/bin/env bash
# Builds Tessarin and runs every test. With CI set, runs them all again under
# AddressSanitizer and UndefinedBehaviorSanitizer in a second build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

# Each test program has a home folder of its own (tests/support/OwnHome.cpp). The suite runs with an empty
# stand-in for the user's home, which must still be empty at the end: a test that writes there is found here.
watched_home="$(mktemp -d "${TMPDIR:-/tmp}/tessarin-watched-home.XXXXXX")"
trap 'rm -rf "$watched_home"' EXIT
# CTest counts a skipped test but does not show why; each skip's own words are in its log.
say_skips() {
    local log="$build/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    awk '/^\[ RUN      \] /{name=$4}
         /: Skipped$/{grab=1; reason=""; next}
         /^\[  SKIPPED \] .*\(/{if (grab) print "  " name ": " (reason == "" ? "(no reason given)" : reason); grab=0; next}
         grab && NF {reason = reason (reason == "" ? "" : " ") $0}' "$log" >"$build/skipped.txt"
    if [ -s "$build/skipped.txt" ]; then
        echo "Skipped, and why:"
        cat "$build/skipped.txt"
    fi
}
run_tests() {
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$watched_home" "$@" \
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
    say_skips
    if [ -n "$(ls -A "$watched_home")" ]; then
        echo "The tests in $build wrote into the home folder:" >&2
        find "$watched_home" -mindepth 1 | sed "s|^$watched_home|~|" >&2
        exit 1
    fi
}

build="$root/build"
bash "$root/scripts/build.sh" "$build"
run_tests

if [ -n "${CI:-}" ]; then
    # -O1 keeps the sanitizer build quick on two cores; the benchmarks are not needed there.
    build="$root/build-asan"
    bash "$root/scripts/build.sh" "$build" -DTESSARIN_SANITIZE=ON -DTESSARIN_BUILD_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
    run_tests ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
