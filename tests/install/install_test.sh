#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree: the programs, their data, the
# desktop entry, the metainfo, the icons and the manual pages; then runs the installed programs from
# a folder away from the build tree, and the desktop and AppStream validators where they exist.
# Usage: install_test.sh BUILD_DIR APP_ID [gui]
set -euo pipefail
build="$1"
app_id="$2"
gui="${3:-}"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() {
    echo "install test: $*" >&2
    exit 1
}

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >"$stage/install.log" ||
    fail "cmake --install failed: $(cat "$stage/install.log")"
root="$stage/root/usr"

# A manual page is installed compressed where the build had gzip.
man_page() {
    local page="$root/share/man/man1/$1.1"
    if [ -e "$page.gz" ]; then echo "$page.gz"; else echo "$page"; fi
}
pages=(scrivolo-text)
expected=(bin/scrivolo-text)
if [ -n "$gui" ]; then
    pages+=(scrivolo)
    expected+=(bin/scrivolo
        share/scrivolo/tips.txt share/scrivolo/rfc_help.html share/scrivolo/tutorial.htm
        share/scrivolo/scrivolo-guide.txt
        "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
        share/icons/hicolor/scalable/apps/scrivolo.svg)
    for size in 16 24 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/scrivolo.png")
    done
fi
for file in "${expected[@]}"; do
    [ -s "$root/$file" ] || fail "missing or empty: $file"
done
for page in "${pages[@]}"; do
    [ -s "$(man_page "$page")" ] || fail "missing or empty: manual page $page"
done
# Every picture that the tutorial shows is installed beside it.
if [ -n "$gui" ]; then
    for image in $(grep -o 'src="[^"]*"' "$root/share/scrivolo/tutorial.htm" | sed 's/src="\(.*\)"/\1/'); do
        [ -s "$root/share/scrivolo/$image" ] || fail "tutorial picture not installed: $image"
    done
fi
# Nothing of the tests, the benchmarks or the fuzzer.
unexpected="$(cd "$stage/root" && find . -type f | grep -Ei 'test|bench|fuzz|gtest|\.a$|\.h$' || true)"
[ -z "$unexpected" ] || fail "installed but not part of the program: $unexpected"

# The installed programs, run where no build tree is.
work="$stage/work"
mkdir -p "$work"
cd "$work"
{
    printf 'Network Working Group                                          A. Writer\n'
    printf 'Request for Comments: 9999                                  Example Works\n\n'
    printf '1.  Introduction\n\n   Text of the introduction.\n\n'
    printf '1.1.  Terms\n\n   Text of the terms.\n\n'
    printf '2.  Protocol\n\n   Text of the protocol.\n'
} >rfc.txt
outline="$("$root/bin/scrivolo-text" outline rfc.txt)" || fail "scrivolo-text outline failed"
case "$outline" in
*"1.  Introduction"*"  1.1.  Terms"*"2.  Protocol"*) ;;
*) fail "unexpected outline: $outline" ;;
esac
grep -q '^scrivolo-text [0-9]' <<<"$("$root/bin/scrivolo-text" --version)" || fail "scrivolo-text --version"
grep -q '\\-\\-version' <<<"$(zcat -f "$(man_page scrivolo-text)")" || fail "scrivolo-text.1 lacks --version"

if [ -n "$gui" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/bin/scrivolo" --print-to-pdf out.pdf rfc.txt ||
        fail "scrivolo --print-to-pdf failed"
    [ "$(head -c 5 out.pdf)" = "%PDF-" ] || fail "no PDF written"
    grep -q '^scrivolo [0-9].* (build ' <<<"$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/scrivolo" --version)" ||
        fail "scrivolo --version"
    grep -q -- '--print-to-pdf' <<<"$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/scrivolo" --help)" ||
        fail "scrivolo --help"
    page_text="$(zcat -f "$(man_page scrivolo)")"
    for option in --help --version --print-to-pdf --mode; do
        grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" <<<"$page_text" ||
            fail "scrivolo.1 lacks $option"
    done

    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop-file-validate"
    else
        echo "desktop-file-validate not installed: skipped" >&2
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml" >"$stage/as.log" 2>&1 ||
            fail "appstreamcli validate: $(cat "$stage/as.log")"
    else
        echo "appstreamcli not installed: skipped" >&2
    fi
fi
if command -v man >/dev/null; then
    for page in "$root"/share/man/man1/*; do
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)"
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
fi
echo "install test: $(cd "$stage/root" && find . -type f | wc -l) files installed and checked"
