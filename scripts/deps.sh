#!/usr/bin/env bash
# Installs the Debian 12 packages that Scrivolo builds, tests and fuzzes with, when any is missing.
# Safe to run again: it does nothing once everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libbenchmark-dev fonts-liberation libsqlite3-dev
          zlib1g-dev clang clang-format libfuzzer-14-dev libclang-rt-14-dev xvfb xauth poppler-utils
          desktop-file-utils appstream dpkg-dev)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
