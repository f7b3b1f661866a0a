#!/usr/bin/env python3
"""How well scrivolo-text's section index matches the RFCs' own contents lists.

For every RFC file given (or every *.txt of the folders given) that has a contents list, this reads
the list with a reader of its own (entries, their numbers, the lines the list takes) and compares
it with `scrivolo-text index FILE` (the ordinary index, "before") and `scrivolo-text index --full
FILE` (the full contents, "after"), over the original text:

  recall       contents entries found in the index (numbered by number, unnumbered by title)
  numbered     the same for the numbered entries alone (appendices included)
  parent       found entries whose parent in the index is the one the contents list implies
  listed       index entries that are lines of the contents list itself (should be 0)
  extra        index entries that the contents list does not name

Usage: bench/contents_recall.py [--cli build/cli/scrivolo-text] [--misses] PATH...
"""
import argparse
import json
import os
import re
import subprocess
import sys

PAGE = r"(\d{1,4}|[ivxlc]{1,6})"
DOT_LEADER = re.compile(r"^(\s*)(.*?\S)\s*(?:\.\s?){2,}\s*" + PAGE + r"\s*$")
GAP_PAGE = re.compile(r"^(\s*)(.*?\S)\s{2,}" + PAGE + r"\s*$")
TRAILING_DOT_PAGE = re.compile(r"^(\s*)(.*?\S)\.\s*" + PAGE + r"\s*$")
FOOTER = re.compile(r"\[Page [0-9ivxlc]+\]\s*$", re.I)
HEADER = re.compile(r"^RFC ?\d+\s{2,}")
APPENDIX = re.compile(r"^(?:Appendix|APPENDIX|Annex)\s+([A-Z](?:\.\d+)*)(?=$|[\s.:,-])")
NUMBER = re.compile(r"^([A-Z](?:\.\d+)+|[A-Z](?=\.\s)|[A-Z](?=\s{2})|\d{1,3}(?:\.\d{1,3})*)\.?(?=\s|$)")
CONTENTS_TITLE = re.compile(r"^\s*(table of contents|contents)\s*$", re.I)


def key(title):
    return re.sub(r"[^a-z0-9]", "", title.lower())[:24]


def same_title(a, b):
    n = min(len(a), len(b))
    return n >= 3 and a[:n] == b[:n]


def norm(number):
    number = number.rstrip(".")
    if len(number) > 2 and number.endswith(".0"):
        number = number[:-2]
    return number


def parent_number(number, earlier):
    """The nearest earlier number (in list order) that is a proper prefix of number."""
    own = norm(number).split(".")
    for candidate in reversed(earlier):
        c = norm(candidate).split(".")
        if len(c) < len(own) and own[: len(c)] == c:
            return norm(candidate)
    return None


def split_number(text):
    text = text.strip()
    m = APPENDIX.match(text) or NUMBER.match(text)
    if not m:
        return None, text
    return m.group(1), text[m.end():].strip(" .:-\t")


def furniture_lines(lines):
    marked = set()
    for i, line in enumerate(lines):
        if "\f" in line:
            marked.add(i)
            if line.replace("\f", "").strip():
                continue  # the header shares the form feed's line
            j = i + 1
            while j < len(lines) and j <= i + 4 and not lines[j].strip():
                j += 1
            for _ in range(3):
                if j < len(lines) and lines[j].strip() and "\f" not in lines[j]:
                    marked.add(j)
                    j += 1
        elif FOOTER.search(line) or HEADER.match(line):
            marked.add(i)
    return marked


def read_contents(lines):
    """(first line, last line, entries) of the first contents list, or None. An entry is a dict
    with number (or None), title and the line it stands on."""
    furniture = furniture_lines(lines)
    for start, line in enumerate(lines):
        if not CONTENTS_TITLE.match(line):
            continue
        entries = []
        last = start
        paged = None
        pending = None  # an entry whose title wraps onto the next line
        closed = False  # a blank line came after the pending title
        for j in range(start + 1, len(lines)):
            text = lines[j].rstrip()
            if not text.strip() and pending is not None:
                closed = True  # a title that a blank line follows does not wrap onto the next line
            if not text.strip() or j in furniture:
                continue
            m = DOT_LEADER.match(text) or GAP_PAGE.match(text) or TRAILING_DOT_PAGE.match(text)
            if paged is None:
                paged = m is not None
            indent = len(text) - len(text.lstrip())
            if closed:
                # The list gave that title no page: an entry of its own if the list goes on.
                if m:
                    number, title = split_number(pending[1])
                    entries.append(dict(number=number, title=title, line=pending[0], indent=pending[2]))
                pending = None
                closed = False
            if m:
                body = m.group(2)
            elif not paged and indent > 0:
                body = text.strip()
            elif paged and indent > 0 and pending is None:
                pending = (j, text.strip(), indent)
                continue
            else:
                break
            if pending is not None:
                number, title = split_number(pending[1])
                if number is None and entries and indent > entries[-1]["indent"]:
                    pass
                entries.append(dict(number=number, title=title + " " + body.strip(), line=pending[0],
                                    indent=pending[2]))
                pending = None
                last = j
                continue
            number, title = split_number(body)
            if number is None and entries and not paged and indent > entries[-1]["indent"] + 2:
                entries[-1]["title"] += " " + title  # a wrapped title
            else:
                entries.append(dict(number=number, title=title, line=j, indent=indent))
            last = j
        if entries:
            return start, last, entries
    return None


LABEL = re.compile(r"^(?:--\s*|[A-Z][A-Za-z]{0,15}:\s+)")
IDENTIFIER = re.compile(r"^[A-Za-z][A-Za-z0-9-]*[a-z][A-Z][A-Za-z0-9-]*(?=\s|$)")


def title_matches(want, entry_title):
    """An unnumbered contents entry's title against an index entry's: the same title, also behind a
    comment mark or a one-word label ("-- The System Group", "Title: A Guide"), or the same
    identifier that both open with ("jmJobIndex (Int32(1..))" and "jmJobIndex OBJECT-TYPE")."""
    if same_title(key(want), key(entry_title)):
        return True
    bare = LABEL.sub("", entry_title.strip(), count=1)
    if bare != entry_title.strip() and key(bare) and key(bare) == key(want):
        return True
    a, b = IDENTIFIER.match(want.strip()), IDENTIFIER.match(entry_title.strip())
    return bool(a and b and a.group(0) == b.group(0))


def run_index(cli, path, full):
    args = [cli, "index"] + (["--full"] if full else []) + [path]
    out = subprocess.run(args, capture_output=True, check=True).stdout
    sections = json.loads(out)["sections"]
    result = []
    for s in sections:
        number = s.get("number")
        if number is None:
            number, title = split_number(s["text"])
        else:
            title = split_number(s["text"])[1] if number else s["text"].strip()
        result.append(dict(line=s["line"], number=number or None, title=title, parent=s["parent"]))
    return result


def compare(entries, first, last, index):
    found = numbered = numbered_found = parent_right = 0
    misses = []
    used = set()
    by_number = {}
    for i, e in enumerate(index):
        if e["number"] and not first <= e["line"] <= last:
            by_number.setdefault(norm(e["number"]), []).append(i)
    earlier = []
    for c in entries:
        hit = None
        if c["number"]:
            numbered += 1
            for i in by_number.get(norm(c["number"]), []):
                if i not in used:
                    hit = i
                    break
            if hit is None:
                # The body's heading may go without the number the list gives it ("8. Security
                # Considerations" listed, "Security Considerations" the heading): the index has
                # the entry when it has that unnumbered heading.
                want = key(c["title"])
                for i, e in enumerate(index):
                    if (i not in used and not e["number"] and not first <= e["line"] <= last and want
                            and want == key(e["title"])):
                        hit = i
                        break
            expected = parent_number(c["number"], earlier)
            earlier.append(c["number"])
        else:
            for i, e in enumerate(index):
                if i not in used and not first <= e["line"] <= last and title_matches(c["title"], e["title"]):
                    hit = i
                    break
            expected = None
        if hit is None:
            misses.append(c)
            continue
        used.add(hit)
        found += 1
        if c["number"]:
            numbered_found += 1
        p = index[hit]["parent"]
        actual = norm(index[p]["number"]) if p >= 0 and index[p]["number"] else None
        if p >= 0 and not index[p]["number"]:
            actual = "(unnumbered)"
        if actual == expected:
            parent_right += 1
        else:
            misses.append(dict(c, parent=(expected, actual)))
    listed = sum(1 for e in index if first <= e["line"] <= last)
    extra = len(index) - len(used) - listed
    return dict(entries=len(entries), found=found, numbered=numbered, numbered_found=numbered_found,
                parent_right=parent_right, listed=listed, extra=extra, misses=misses)


def files_of(paths):
    for p in paths:
        if os.path.isdir(p):
            for name in sorted(os.listdir(p)):
                if name.endswith(".txt"):
                    yield os.path.join(p, name)
        else:
            yield p


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "cli",
                                                      "scrivolo-text"))
    parser.add_argument("--misses", action="store_true", help="list every entry not found")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    totals = {mode: dict(entries=0, found=0, numbered=0, numbered_found=0, parent_right=0, listed=0, extra=0,
                         files_listed=0)
              for mode in ("before", "after")}
    lists = 0
    for path in files_of(args.paths):
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").replace("\r", "").split("\n")
        contents = read_contents(lines)
        if contents is None:
            continue
        lists += 1
        first, last, entries = contents
        for mode in ("before", "after"):
            r = compare(entries, first, last, run_index(args.cli, path, mode == "after"))
            t = totals[mode]
            for k in ("entries", "found", "numbered", "numbered_found", "parent_right", "listed", "extra"):
                t[k] += r[k]
            t["files_listed"] += 1 if r["listed"] else 0
            if args.misses and mode == "after":
                for m in r["misses"]:
                    what = "parent %s, found under %s" % m["parent"] if "parent" in m else "missing"
                    print("%s: line %d: %s %s: %s" % (os.path.basename(path), m["line"] + 1,
                                                       m["number"] or "-", m["title"][:50], what))

    def pct(a, b):
        return 100.0 * a / b if b else 100.0

    print("%d contents lists" % lists)
    for mode, t in totals.items():
        print("%-6s recall %6.2f %% (%d/%d)  numbered %6.2f %% (%d/%d)  parent right %6.2f %% (%d/%d)  "
              "contents lines %d (in %d RFCs)  extra %d" %
              (mode, pct(t["found"], t["entries"]), t["found"], t["entries"],
               pct(t["numbered_found"], t["numbered"]), t["numbered_found"], t["numbered"],
               pct(t["parent_right"], t["found"]), t["parent_right"], t["found"], t["listed"],
               t["files_listed"], t["extra"]))


if __name__ == "__main__":
    sys.exit(main())
