#!/usr/bin/env bash
# Builds Tessarin and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
program="$root/build/app/tessarin"
if [ -x "$program" ]; then
    exec "$program" "$@"
fi
echo "Built the libraries and tests; the program itself is not part of this build yet."
