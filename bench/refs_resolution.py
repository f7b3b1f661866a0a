#!/usr/bin/env python3
"""Where the live references of RFC texts land, by `scrivolo-text refs --resolve FILE`.

For every RFC file given (or every *.txt of the folders given) this counts, over the original text:

  resolve      the share of section, appendix and citation references that land somewhere (a line
               of the text, or another document)
  wrong        section and appendix references that land on a line of the text although the words
               around them name another document ("[OSPF] Section 10.5", "Section 4 of RFC 8446",
               "Section 4.e of the Trust Legal Provisions"), read by this script's own patterns
  no-entry     live "[TAG]" citations for which the text has no entry line ("[TAG]" or "TAG" at the
               start of a line, then a space or the line end), by this script's own reading

A scrivolo-text that lacks --resolve (an older build) is measured by the rules its viewer followed:
a section at the first heading of the section index with its number, an appendix at the first line
starting with "Appendix X" or "X.N", a citation at the last line starting with "[TAG]" and two
spaces or the line end.

Usage: bench/refs_resolution.py [--cli build/cli/scrivolo-text] [--per-file] PATH...
"""
import argparse
import json
import os
import re
import subprocess
import sys

OTHER_BEFORE = re.compile(r"(\[[A-Za-z0-9][^\[\]\s]*\]|\bRFC[ -]?\d{1,5})\s*,?\s*$")
LIST = r"(?:\s*(?:,|and|or|through|-)\s*(?:[A-Z]|\d+)(?:\.\d+)*)*"
OTHER_AFTER = re.compile(
    r"^" + LIST + r",?\s+(?:(?:of|in)\s+(?:\[[A-Za-z0-9][^\[\]\s]*\]|RFC[ -]?\d{1,5})"
    r"|of\s+the\s+(?!present\b|current\b|following\b|same\b|above\b|previous\b|next\b)[A-Z])"
)
OTHER_SCHEME = re.compile(r"^\.[a-z]\b")


def run(cli, *args):
    return subprocess.run([cli, *args], capture_output=True, stdin=subprocess.DEVNULL)


def files_of(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith(".txt") and name.lower().startswith(("rfc", "draft")):
                    yield os.path.join(path, name)
        else:
            yield path


def entry_lines(lines):
    """Tags that have an entry line: bracketed, or a first word followed by two spaces."""
    bracketed = re.compile(r"^ {0,8}\[([^\[\]\s]+)\](?:\s|$)")
    plain = re.compile(r"^ {0,8}(RFC[ -]\d+|[A-Za-z0-9][A-Za-z0-9._/-]*)\s\s")
    tags = set()
    for line in lines:
        m = bracketed.match(line)
        if m:
            tags.add(m.group(1))
            continue
        m = plain.match(line)
        if m:
            tags.add(re.sub(r"^RFC[ -]", "RFC", m.group(1)))
    return tags


def legacy_landing(ref, lines, sections):
    kind, target = ref["kind"], ref["target"]
    if kind == "section":
        for line, text in sections:
            if re.match(re.escape(target) + r"(?:\s|\.(?![A-Za-z0-9])|$)", text):
                return {"line": line}
        return None
    if kind == "appendix":
        titled = re.compile(r"^Appendix " + re.escape(target) + r"(?:\s|\.(?![A-Za-z0-9])|$)")
        sub = re.compile(r"^" + re.escape(target) + r"(?:\s|\.(?![A-Za-z0-9])|$)") if len(target) > 1 else None
        for i, text in enumerate(lines):
            if titled.match(text) or (sub and sub.match(text)):
                return {"line": i}
        return None
    if kind == "citation":
        tag = target.split("#")[0]
        entry = re.compile(r"^ {0,8}" + re.escape("[" + tag + "]") + r"(?:\s*$|\s\s)")
        found = None
        for i, text in enumerate(lines):
            if entry.match(text):
                found = i
        return {"line": found} if found is not None else None
    return {"document": target}


def measure(cli, path, resolve_supported):
    text = run(cli, "original", path).stdout.decode("utf-8", "replace")
    lines = [l.rstrip("\r") for l in text.split("\n")]
    if resolve_supported:
        out = run(cli, "refs", "--resolve", path).stdout.decode("utf-8", "replace")
        refs = [json.loads(l) for l in out.splitlines() if l.strip()]
    else:
        out = run(cli, "refs", path).stdout.decode("utf-8", "replace")
        refs = [json.loads(l) for l in out.splitlines() if l.strip()]
        index = json.loads(run(cli, "index", path).stdout.decode("utf-8", "replace"))
        sections = [(s["line"], s["text"]) for s in index["sections"]]
        for ref in refs:
            ref["resolved"] = legacy_landing(ref, lines, sections)
    tags = entry_lines(lines)
    counts = {k: [0, 0] for k in ("section", "appendix", "citation")}
    wrong, no_entry = [], []
    for ref in refs:
        kind = ref["kind"]
        if kind not in counts:
            continue
        counts[kind][0] += 1
        landing = ref.get("resolved")
        if landing is not None:
            counts[kind][1] += 1
        if kind == "citation":
            tag = ref["target"].split("#")[0]
            if tag not in tags and re.sub(r"^RFC-", "RFC", tag) not in tags:
                no_entry.append(ref)
            continue
        if landing is None or "line" not in landing:
            continue
        line, column, length = ref["line"], ref["column"], ref["length"]
        here = lines[line] if line < len(lines) else ""
        following = here[column + length:] + " " + (lines[line + 1].strip() if line + 1 < len(lines) else "")
        if OTHER_BEFORE.search(here[:column]) or OTHER_AFTER.match(following) or OTHER_SCHEME.match(following):
            wrong.append(ref)
    return counts, wrong, no_entry


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/cli/scrivolo-text")
    parser.add_argument("--per-file", action="store_true", help="one line per file as well")
    parser.add_argument("--show", action="store_true", help="print the wrong and entry-less references")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    probe = run(args.cli, "refs", "--resolve", "-")
    resolve_supported = probe.returncode != 2
    total = {k: [0, 0] for k in ("section", "appendix", "citation")}
    wrong_total = no_entry_total = files = 0
    for path in files_of(args.paths):
        counts, wrong, no_entry = measure(args.cli, path, resolve_supported)
        files += 1
        for k in total:
            total[k][0] += counts[k][0]
            total[k][1] += counts[k][1]
        wrong_total += len(wrong)
        no_entry_total += len(no_entry)
        if args.per_file:
            print(os.path.basename(path), json.dumps(counts), len(wrong), len(no_entry))
        if args.show:
            for ref in wrong:
                print("  wrong", os.path.basename(path), json.dumps(ref))
            for ref in no_entry:
                print("  no-entry", os.path.basename(path), json.dumps(ref))
    mode = "--resolve" if resolve_supported else "the older viewer's rules"
    print(f"{files} files, {mode}")
    for k, (live, resolved) in total.items():
        share = 100.0 * resolved / live if live else 0.0
        print(f"  {k:9} {live:7} live, {resolved:7} resolve ({share:.1f} %)")
    print(f"  wrong     {wrong_total:7} land in this document although their words name another")
    print(f"  no-entry  {no_entry_total:7} [TAG]s live without an entry")


if __name__ == "__main__":
    sys.exit(main())
