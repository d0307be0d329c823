#!/usr/bin/env bash
# Builds Tessarin and starts it (the program is build/app/tessarin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
exec "$root/build/app/tessarin" "$@"
