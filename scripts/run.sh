#!/usr/bin/env bash
# Installs what is missing, builds, and starts Scrivolo on the given RFC files
# (with none: on the user guide that comes with it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# Only the two programs and what they need: the tests and benchmarks are the test command's.
SCRIVOLO_TARGETS="scrivolo scrivolo-text" "$root/scripts/build.sh" >/dev/null
build="${SCRIVOLO_BUILD_DIR:-$root/build}"
if [ $# -eq 0 ]; then
    set -- "$root/docs/scrivolo-guide.txt"
fi
program="$build/shell/scrivolo"
if [ ! -x "$program" ]; then
    # Without the window program, print the outline of each file.
    for f in "$@"; do "$build/cli/scrivolo-text" outline "$f"; done
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "No display found: starting Scrivolo under a virtual X server (xvfb-run)." >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$program" "$@"
fi
exec "$program" "$@"
