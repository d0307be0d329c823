#!/usr/bin/env bash
# Installs the Debian 12 packages that Tessarin needs to build and test, only those missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    libcrypto++-dev libcrypto++-utils librhash-dev libxxhash-dev libssl-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
    libgtest-dev libgmock-dev libbenchmark-dev
    # independent tools that produce the expected values the tests embed, and the bench comparisons
    openssl rhash xxhash python3 python3-cryptography btrfs-progs xfsprogs
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    # A minimal Debian has no sudo: say what to run rather than stop at "sudo: command not found".
    if ! command -v sudo >/dev/null 2>&1; then
        cat >&2 <<EOF
Installing the missing packages needs root, and sudo is not installed. Either run only this line as root:
    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}
and then this command again as yourself; or, as root, install sudo (apt-get install sudo) and add yourself to
the sudo group (adduser $(id -un) sudo), log in again and run this command again.
EOF
        exit 1
    fi
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
