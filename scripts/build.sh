#!/usr/bin/env bash
# Configures and builds Scrivolo into build/ (or $SCRIVOLO_BUILD_DIR), with $SCRIVOLO_JOBS jobs (all
# cores by default). Extra arguments go to cmake. $SCRIVOLO_TARGETS, when set, names the targets to
# build (separated by spaces) in place of everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SCRIVOLO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for target in ${SCRIVOLO_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "${SCRIVOLO_JOBS:-$(nproc)}" "${targets[@]}"
