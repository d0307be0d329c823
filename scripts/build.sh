#!/usr/bin/env bash
# Installs what is missing, then configures (the first time, or with CMake arguments given) and builds Tessarin.
# Usage: scripts/build.sh [build-dir] [extra CMake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true

bash "$root/scripts/install-deps.sh"
# An existing build folder reconfigures itself when a CMakeLists.txt changes; no need to run CMake each time.
if [ ! -f "$build/CMakeCache.txt" ] || [ $# -gt 0 ]; then
    cmake -S "$root" -B "$build" -G Ninja "$@"
fi
cmake --build "$build"
