#!/usr/bin/env bash
# Cold start to a painted window, under a virtual X server of its own: starts a program on FILE N
# times and reports, over the runs, the time from exec to its first mapped window and to painted
# text (the screen grab from which on the window's dark pixels stay within a tenth of the count
# they settle on), and the resident memory once it has settled. Scrivolo runs with a settings folder of its
# own and also without a file (at least five runs, the resident memory's min / median once the
# window has shown for a second); any other program named after "--" runs the same way, so that a
# reader can compare.
#
#   bench/cold_start.sh [-n RUNS] [-p SCRIVOLO] FILE [-- PROGRAM [ARGS...]]
#
# Needs Xvfb and python3; the grabs go through libX11 itself.
set -euo pipefail

runs=10
root="$(cd "$(dirname "$0")/.." && pwd)"
program=""
while getopts "n:p:h" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    p) program="$OPTARG" ;;
    *)
        sed -n '2,12p' "$0"
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
if [[ $# -lt 1 ]]; then
    sed -n '2,12p' "$0"
    exit 2
fi
file="$(realpath "$1")"
shift
other=()
if [[ $# -gt 0 && "$1" == "--" ]]; then
    shift
    other=("$@")
fi
if [[ -z "$program" ]]; then
    for candidate in "${SCRIVOLO_BUILD_DIR:-$root/build-release}/shell/scrivolo" "$root/build/shell/scrivolo"; do
        if [[ -x "$candidate" ]]; then
            program="$candidate"
            break
        fi
    done
fi
if [[ ! -x "$program" ]]; then
    echo "cold_start.sh: no built scrivolo found; build one or name it with -p" >&2
    exit 1
fi
for tool in Xvfb python3; do
    command -v "$tool" >/dev/null || { echo "cold_start.sh: $tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display number that nobody uses.
display=""
for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        display=":$n"
        break
    fi
done
[[ -n "$display" ]] || { echo "cold_start.sh: no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
    sleep 0.05
done

# Scrivolo's settings and run-time files stay in the work folder; no tip of the day at start.
mkdir -p "$work/config/Morvenic" "$work/run" "$work/tmp"
printf '[Tip]\nStartUp=1\n' >"$work/config/Morvenic/Scrivolo.conf"
chmod 700 "$work/run"

DISPLAY="$display" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
    QT_QPA_PLATFORM=xcb RUNS="$runs" FILE="$file" SCRIVOLO="$program" \
    python3 - "${other[@]}" <<'PYTHON'
import ctypes, ctypes.util, os, statistics, subprocess, sys, time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]

x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
x11.XGetImage.restype = ctypes.POINTER(Image)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
if not display:
    sys.exit("cold_start.sh: cannot open the virtual display")
root = x11.XDefaultRootWindow(display)
SCREEN_W, SCREEN_H = 1600, 1200
DARK = bytes(1 if b < 0x70 else 0 for b in range(256))

def mapped_window():
    """The largest viewable top-level window, as (x, y, width, height), or None."""
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children),
                          ctypes.byref(count)):
        return None
    best = None
    for i in range(count.value):
        a = WindowAttributes()
        if x11.XGetWindowAttributes(display, children[i], ctypes.byref(a)) and a.map_state == 2:
            if a.width >= 200 and a.height >= 150 and (best is None or a.width * a.height > best[2] * best[3]):
                best = (a.x, a.y, a.width, a.height)
    if children:
        x11.XFree(children)
    return best

def dark_pixels(rect):
    x, y, w, h = rect
    x, y = max(x, 0), max(y, 0)
    w, h = min(w, SCREEN_W - x), min(h, SCREEN_H - y)
    image = x11.XGetImage(display, root, x, y, w, h, 0xFFFFFFFF, 2)
    if not image:
        return 0
    size = image.contents.bytes_per_line * image.contents.height
    data = ctypes.string_at(image.contents.data, size)
    x11.XFree(image.contents.data)
    x11.XFree(image)
    # The green byte of each pixel: text is dark on a light page.
    return data[1::4].translate(DARK).count(1)

def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

def run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped_at, rect, samples = None, None, []
    deadline = start + 20
    try:
        while time.monotonic() < deadline and process.poll() is None:
            now = time.monotonic()
            if rect is None:
                rect = mapped_window()
                if rect is not None:
                    mapped_at = now - start
                continue
            rect = mapped_window() or rect
            samples.append((time.monotonic() - start, dark_pixels(rect)))
            # Settled: the same count for a second.
            recent = [c for t, c in samples if t >= samples[-1][0] - 1.0]
            if samples[-1][0] - mapped_at > 1.5 and len(set(recent)) == 1 and recent[0] > 0:
                break
        memory = rss_kib(process.pid)
    finally:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if mapped_at is None or not samples:
        return None
    # Painted: from the grab on after which the count stays within a tenth of where it settles (a
    # window mapped but not yet drawn shows black).
    final = samples[-1][1]
    painted = samples[0][0]
    for t, c in samples:
        if abs(c - final) > 0.1 * final:
            painted = None
        elif painted is None:
            painted = t
    return mapped_at, painted, memory

def report(name, command, runs):
    results = [r for r in (run(command) for _ in range(runs)) if r is not None]
    if not results:
        print(f"{name}: no window appeared")
        return
    ms = lambda values: f"{min(values) * 1000:6.0f} / {statistics.median(values) * 1000:6.0f} ms"
    print(f"{name:<34} {len(results):>4}   mapped {ms([r[0] for r in results])}   "
          f"painted {ms([r[1] for r in results])}   RSS {statistics.median([r[2] for r in results]) / 1024:5.1f} MiB")

runs = int(os.environ["RUNS"])
file = os.environ["FILE"]
scrivolo = os.environ["SCRIVOLO"]
print(f"{os.path.basename(file)}, {os.path.getsize(file)} bytes, {runs} runs, min / median")
report("scrivolo", [scrivolo, file], runs)
other = sys.argv[1:]
if other:
    report(os.path.basename(other[0]), other + [file], runs)
# Without a file only the memory means something; the window shows no text.
results = []
for _ in range(max(5, runs // 3)):
    process = subprocess.Popen([scrivolo], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    while mapped_window() is None and time.monotonic() - start < 20 and process.poll() is None:
        pass
    time.sleep(1.0)
    results.append(rss_kib(process.pid))
    process.terminate()
    process.wait()
print(f"{'scrivolo without a file':<34} {len(results):>4}   RSS {min(results) / 1024:5.1f} / "
      f"{statistics.median(results) / 1024:5.1f} MiB")
PYTHON
