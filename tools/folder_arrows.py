#!/usr/bin/env python3
"""Lists which folders' files include which folders' headers, and the cycles among folders.

An include is resolved by the project's own header files: first beside the including file, then
any header of the tree whose path ends with the included name (one in the including file's folder
first). Includes of no project header (the system's, the libraries') are left out.

With --check the exit status is 1 when a file of a low folder (engine/, effects/) includes a
header of a high one (config/, display/, ui/), or when a low folder is in a cycle of folders.
--except FILE leaves one file's includes out of the check (they are still listed).
"""

import argparse
import os
import re
import sys
from collections import defaultdict

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")
HEADER_ENDINGS = (".h", ".hpp")
LOW = ("engine", "effects")
HIGH = ("config", "display", "ui")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def source_files(root):
    for top, dirs, files in os.walk(root):
        # Build trees and hidden folders (.git) hold no sources of the project's own.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build")
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def folder_of(path, depth):
    parts = path.split("/")[:-1]
    return "/".join(parts[:depth]) if parts else "."


def resolve(including, name, headers):
    """The project headers an include names: usually one, none for a library's."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if beside in headers:
        return [beside]
    found = [h for h in headers if h == name or h.endswith("/" + name)]
    if len(found) > 1:
        own = [h for h in found if folder_of(h, 1) == folder_of(including, 1)]
        if own:
            return own[:1]
    return found


def read_includes(root, files, headers):
    """(including file, included header) for every include of a project header."""
    pairs = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            for header in resolve(path, name, headers):
                pairs.append((path, header))
    return pairs


def arrows_of(pairs, depth, skipped=()):
    arrows = defaultdict(list)
    for path, header in pairs:
        if path in skipped:
            continue
        source, target = folder_of(path, depth), folder_of(header, depth)
        if source != target:
            arrows[(source, target)].append((path, header))
    return arrows


def cycles_of(arrows):
    """The strongly connected groups of more than one folder (Tarjan's algorithm)."""
    graph = defaultdict(set)
    for source, target in arrows:
        graph[source].add(target)
        graph.setdefault(target, set())
    index, low, on_stack, stack, groups = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def top(folder):
    return folder.split("/")[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="the tree to read (default: this script's project)")
    parser.add_argument("--depth", type=int, default=1,
                        help="path components that name a folder (2 tells engine/io from engine)")
    parser.add_argument("--check", action="store_true",
                        help="exit 1 when engine/ or effects/ include config/, display/ or ui/, or sit in a cycle")
    parser.add_argument("--except", dest="excepted", action="append", default=[], metavar="FILE",
                        help="a file (path from the root) whose includes the check leaves out")
    parser.add_argument("--quiet", action="store_true", help="print only what the check finds")
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    files = list(source_files(root))
    headers = {f for f in files if f.endswith(HEADER_ENDINGS)}
    for path in args.excepted:
        if path not in files:
            print("folder_arrows: --except %s: no such source file" % path, file=sys.stderr)
            return 2
    pairs = read_includes(root, files, headers)
    arrows = arrows_of(pairs, args.depth)

    if not args.quiet:
        for (source, target), found in sorted(arrows.items()):
            files_there = sorted({p for p, _ in found})
            marked = " (excepted: %s)" % ", ".join(p for p in files_there if p in args.excepted) \
                if any(p in args.excepted for p in files_there) else ""
            print("%s -> %s: %d includes in %d files, e.g. %s includes %s%s"
                  % (source, target, len(found), len(files_there), found[0][0], found[0][1], marked))
        groups = cycles_of(arrows)
        print("cycles: " + ("; ".join(" ".join(g) for g in groups) if groups else "none"))

    if not args.check:
        return 0
    checked = arrows_of(pairs, args.depth, set(args.excepted))
    faults = []
    for (source, target), found in sorted(checked.items()):
        if top(source) in LOW and top(target) in HIGH:
            for path, header in found:
                faults.append("%s includes %s: %s/ must not include %s/" % (path, header, top(source), top(target)))
    for group in cycles_of(checked):
        if any(top(f) in LOW for f in group):
            faults.append("folder cycle with %s: %s" % ("/".join(f for f in group if top(f) in LOW), " ".join(group)))
    for fault in faults:
        print("folder_arrows: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
