#!/usr/bin/env bash
# The install step as an ordinary user meets it, with one package missing: without sudo it says what to run as
# root and does not claim to install; with sudo it says "Installing:" and installs through sudo.
# Usage: InstallDepsTest.sh <scripts/install-deps.sh>
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/out"
chmod 777 "$work/out"
# A copy that the other user can read wherever the checkout is.
script="$work/install-deps.sh"
cp "$1" "$script"
chmod 644 "$script"
for tool in cat grep id; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Every package is installed but xxhash.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for last; do :; done
[ "$last" = xxhash ] || printf 'install ok installed'
FAKE
chmod 755 "$work/bin/dpkg-query"

# As an ordinary user: root drops to nobody (uid 65534), anyone else runs as themselves.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() { # path-folder...; prints nothing, leaves out/stdout, out/stderr and out/status
    local path="$1"
    set +e
    "${as_user[@]}" env -i PATH="$path" HOME="$work/out" /bin/bash "$script" >"$work/out/stdout" 2>"$work/out/stderr"
    echo $? >"$work/out/status"
    set -e
}
failures=0
check() { # description, command...
    local what="$1"
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        echo "--- stdout:"; cat "$work/out/stdout"; echo "--- stderr:"; cat "$work/out/stderr"
        failures=$((failures + 1))
    fi
}

run "$work/bin"
check "without sudo it stops with status 1" grep -qx 1 "$work/out/status"
check "without sudo it does not say it installs" bash -c "! grep -q 'Installing:' '$work/out/stdout' '$work/out/stderr'"
check "without sudo it prints the line to run as root" \
    grep -qF "apt-get update && apt-get install -y --no-install-recommends xxhash" "$work/out/stderr"

# A sudo that only records what it was asked to run.
cat >"$work/bin/sudo" <<FAKE
#!/bin/bash
echo "\$*" >>"$work/out/sudo.log"
FAKE
chmod 755 "$work/bin/sudo"
run "$work/bin"
check "with sudo it ends with status 0" grep -qx 0 "$work/out/status"
check "with sudo it says what it installs" grep -qx "Installing: xxhash" "$work/out/stdout"
check "with sudo it installs the missing package through sudo" \
    grep -qx "apt-get install -y -q --no-install-recommends xxhash" "$work/out/sudo.log"

[ "$failures" -eq 0 ]
