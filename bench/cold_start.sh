#!/usr/bin/env bash
# Cold start to a painted window, under a virtual X server of its own: starts Scrivolo, the bare Qt
# reader built with the benchmarks (scrivolo-bench-floor-app, its floor) and any program named after
# "--" on each FILE, the programs' runs interleaved round by round so that a machine that grows
# busier weighs on all of them alike. For each it reports, over the runs, the time from exec to its
# first mapped window and to painted text, and the resident memory of its whole process tree once
# the window has settled; then the memory of Scrivolo and of the floor started without a file.
#
#   bench/cold_start.sh [-n RUNS] [-p SCRIVOLO] [-f FLOOR] FILE... [-- PROGRAM [ARGS...]]
#
# Fair to every program: each has a home, settings and run-time folders of its own, made afresh in
# the work folder (nothing is written into the real home); every window has one size, 1200x850
# (Scrivolo's first start and the floor's, another program's window is resized to it when mapped);
# the text region (the window less its menu, tool and status bars) counts as settled once it has
# stayed for a second within a caret's worth of dark pixels, so a blinking caret does not hold the
# timing up; "painted" is the grab from which on the count stays within a tenth of where it settles
# (a window mapped but not yet drawn shows black). Needs Xvfb and python3; the grabs go through
# libX11 itself.
set -euo pipefail

runs=10
root="$(cd "$(dirname "$0")/.." && pwd)"
program=""
floor=""
usage() {
    sed -n '2,18p' "$0"
    exit 2
}
while getopts "n:p:f:h" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    p) program="$OPTARG" ;;
    f) floor="$OPTARG" ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
files=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
    files+=("$(realpath "$1")")
    shift
done
[[ ${#files[@]} -gt 0 ]] || usage
other=()
if [[ $# -gt 0 && "$1" == "--" ]]; then
    shift
    other=("$@")
fi
for build in "${SCRIVOLO_BUILD_DIR:-$root/build-release}" "$root/build"; do
    [[ -z "$program" && -x "$build/shell/scrivolo" ]] && program="$build/shell/scrivolo"
    [[ -z "$floor" && -x "$build/bench/scrivolo-bench-floor-app" ]] && floor="$build/bench/scrivolo-bench-floor-app"
done
if [[ ! -x "$program" ]]; then
    echo "cold_start.sh: no built scrivolo found; build one or name it with -p" >&2
    exit 1
fi
if [[ ! -x "$floor" ]]; then
    echo "cold_start.sh: no built scrivolo-bench-floor-app found; build the benchmarks or name it with -f" >&2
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

DISPLAY="$display" WORK="$work" QT_QPA_PLATFORM=xcb RUNS="$runs" SCRIVOLO="$program" FLOOR="$floor" \
    python3 - "${#files[@]}" "${files[@]}" "${other[@]}" <<'PYTHON'
import ctypes, ctypes.util, os, signal, statistics, subprocess, sys, time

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
x11.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
if not display:
    sys.exit("cold_start.sh: cannot open the virtual display")
root = x11.XDefaultRootWindow(display)
SCREEN_W, SCREEN_H = 1600, 1200
WINDOW_W, WINDOW_H = 1200, 850
# The furniture above and below the text: menu bar, tool bar, tab strip; status bar.
TOP_BARS, BOTTOM_BARS = 90, 30
# What a caret changes: a bar two pixels wide over a tall line, with room to spare.
CARET_PIXELS = 80
DARK = bytes(1 if b < 0x70 else 0 for b in range(256))
WORK = os.environ["WORK"]

def mapped_window():
    """The largest viewable top-level window, as (id, x, y, width, height), or None."""
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children),
                          ctypes.byref(count)):
        return None
    best = None
    for i in range(count.value):
        a = WindowAttributes()
        if x11.XGetWindowAttributes(display, children[i], ctypes.byref(a)) and a.map_state == 2:
            if a.width >= 200 and a.height >= 150 and (best is None or a.width * a.height > best[3] * best[4]):
                best = (children[i], a.x, a.y, a.width, a.height)
    if children:
        x11.XFree(children)
    return best

def text_region(window):
    _, x, y, w, h = window
    x, y = max(x, 0), max(y, 0) + TOP_BARS
    w, h = min(w, SCREEN_W - x), min(h - TOP_BARS - BOTTOM_BARS, SCREEN_H - y)
    return x, y, w, max(h, 1)

def dark_pixels(rect):
    x, y, w, h = rect
    image = x11.XGetImage(display, root, x, y, w, h, 0xFFFFFFFF, 2)
    if not image:
        return 0
    size = image.contents.bytes_per_line * image.contents.height
    data = ctypes.string_at(image.contents.data, size)
    x11.XFree(image.contents.data)
    x11.XFree(image)
    # The green byte of each pixel: text is dark on a light page.
    return data[1::4].translate(DARK).count(1)

def tree_rss_kib(pid):
    """The resident memory of pid and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    total, todo = 0, [pid]
    while todo:
        current = todo.pop()
        todo.extend(children.get(current, []))
        try:
            with open(f"/proc/{current}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total

class Program:
    def __init__(self, name, command, file_arguments=lambda f: [f], resize=False):
        self.name, self.command, self.file_arguments, self.resize = name, command, file_arguments, resize
        # A home of its own with everything the desktop's conventions put under one.
        self.home = os.path.join(WORK, "home-" + name)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/.config",
                        XDG_CACHE_HOME=f"{self.home}/.cache", XDG_DATA_HOME=f"{self.home}/.local/share",
                        XDG_STATE_HOME=f"{self.home}/.local/state", XDG_RUNTIME_DIR=f"{self.home}/run",
                        TMPDIR=f"{self.home}/tmp")
        for folder in (".config", ".cache", ".local/share", ".local/state", "run", "tmp"):
            os.makedirs(f"{self.home}/{folder}", exist_ok=True)
        os.chmod(f"{self.home}/run", 0o700)
        self.env.pop("WORK", None)

    def start(self, arguments):
        return subprocess.Popen(self.command + arguments, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

def stop(process):
    # The program and whatever it started, which share its session.
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except OSError:
        pass
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except OSError:
            pass
        process.wait()

def wait_unmapped():
    deadline = time.monotonic() + 5
    while mapped_window() is not None and time.monotonic() < deadline:
        time.sleep(0.01)

def run(program, file):
    start = time.monotonic()
    process = program.start(program.file_arguments(file))
    mapped_at, window, samples = None, None, []
    deadline = start + 20
    try:
        while time.monotonic() < deadline and process.poll() is None:
            now = time.monotonic()
            if window is None:
                window = mapped_window()
                if window is not None:
                    mapped_at = now - start
                    if program.resize and (window[3], window[4]) != (WINDOW_W, WINDOW_H):
                        x11.XMoveResizeWindow(display, window[0], 0, 0, WINDOW_W, WINDOW_H)
                        x11.XSync(display, 0)
                continue
            window = mapped_window() or window
            samples.append((time.monotonic() - start, dark_pixels(text_region(window))))
            # Settled: for a second within a caret of the last count.
            recent = [c for t, c in samples if t >= samples[-1][0] - 1.0]
            if (samples[-1][0] - mapped_at > 1.2 and recent[-1] > 0 and
                    max(recent) - min(recent) <= CARET_PIXELS):
                break
        memory = tree_rss_kib(process.pid)
    finally:
        stop(process)
        wait_unmapped()
    if mapped_at is None or not samples:
        return None
    final = samples[-1][1]
    painted = samples[0][0]
    for t, c in samples:
        if abs(c - final) > max(0.1 * final, CARET_PIXELS):
            painted = None
        elif painted is None:
            painted = t
    return mapped_at, painted, memory, (window[3], window[4])

def run_empty(program):
    process = program.start([])
    start = time.monotonic()
    try:
        while mapped_window() is None and time.monotonic() - start < 20 and process.poll() is None:
            time.sleep(0.005)
        time.sleep(1.0)
        return tree_rss_kib(process.pid)
    finally:
        stop(process)
        wait_unmapped()

ms = lambda values: f"{min(values) * 1000:5.0f} / {statistics.median(values) * 1000:5.0f} ms"
mib = lambda values: f"{min(values) / 1024:5.1f} / {statistics.median(values) / 1024:5.1f} MiB"

runs = int(os.environ["RUNS"])
count = int(sys.argv[1])
files, other = sys.argv[2:2 + count], sys.argv[2 + count:]
scrivolo = Program("scrivolo", [os.environ["SCRIVOLO"]])
# No tip of the day at start.
os.makedirs(f"{scrivolo.home}/.config/Morvenic", exist_ok=True)
with open(f"{scrivolo.home}/.config/Morvenic/Scrivolo.conf", "w") as conf:
    conf.write("[Tip]\nStartUp=1\n")
floor = Program("floor", [os.environ["FLOOR"], "--size", f"{WINDOW_W}x{WINDOW_H}"])
programs = [scrivolo, floor]
if other:
    programs.append(Program(os.path.basename(other[0]), other, resize=True))

results = {(p.name, f): [] for p in programs for f in files}
for round_number in range(runs):
    # Each round starts with another program, so that none always runs first on a cold cache.
    order = programs[round_number % len(programs):] + programs[:round_number % len(programs)]
    for file in files:
        for program in order:
            result = run(program, file)
            if result is not None:
                results[(program.name, file)].append(result)

print(f"{runs} runs each, interleaved; min / median; memory of the whole process tree")
for file in files:
    print(f"{os.path.basename(file)}, {os.path.getsize(file)} bytes")
    floor_painted = [r[1] for r in results[(floor.name, file)]]
    for program in programs:
        rs = results[(program.name, file)]
        if not rs:
            print(f"  {program.name:<24} no window appeared")
            continue
        painted = [r[1] for r in rs]
        ratio = (f"   {statistics.median(painted) / statistics.median(floor_painted):4.2f} x floor"
                 if floor_painted and program is not floor else "")
        sizes = sorted({f"{w}x{h}" for *_, (w, h) in rs})
        print(f"  {program.name:<24} {len(rs):>3}   mapped {ms([r[0] for r in rs])}   painted {ms(painted)}   "
              f"RSS {mib([r[2] for r in rs])}   {','.join(sizes)}{ratio}")

# Without a file only the memory means something; the window shows no text.
empty = {p.name: [] for p in (scrivolo, floor)}
for round_number in range(max(5, runs // 2)):
    for program in ((scrivolo, floor) if round_number % 2 == 0 else (floor, scrivolo)):
        empty[program.name].append(run_empty(program))
print("without a file")
for name, values in empty.items():
    print(f"  {name:<24} {len(values):>3}   RSS {mib(values)}")
PYTHON
