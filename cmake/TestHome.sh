#!/bin/sh
# Runs one test program (the command given) with a home, settings, cache, data and runtime folder of its own,
# removed when it ends, so that nothing a test does (Qt's file-dialog state included) lands in the user's home.
home="$(mktemp -d "${TMPDIR:-/tmp}/tessarin-test-home.XXXXXX")" || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
export XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR" || exit 1
"$@"
