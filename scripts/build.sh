#!/usr/bin/env bash
# Installs what is missing, then configures and builds Tessarin.
# Usage: scripts/build.sh [build-dir] [extra CMake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build"
