#!/usr/bin/env python3
"""Checks which folders of the sources include which.

The module (driver/) depends only on the interface and the address space; the host and the
front ends reach the module only through interface/; the previewer shares nothing with either.
Within driver/ and host/, no folder includes a folder that includes it back.

Usage: include_layering.py SOURCE_DIR. Prints one line per fault and exits 1 when there is any.
"""

import re
import sys
from pathlib import Path

# The top-level folders whose code each top-level folder may include.
ALLOWED = {
    "platform": {"platform"},
    "interface": {"interface", "platform"},
    "driver": {"driver", "interface", "platform"},
    "host": {"host", "interface", "platform"},
    "preview": {"preview"},
    "cli": {"cli", "host", "interface", "platform", "preview"},
    "cups": {"cups", "host", "interface", "platform", "preview"},
    "app": {"app", "host", "interface", "platform", "preview"},
}

WHY = {
    "driver": "the module depends only on interface/ and platform/",
    "interface": "the interface is headers on platform/ alone",
    "platform": "the address space depends on nothing of ours",
}


def why_refused(top, target_top):
    if target_top == "driver":
        return "outside the module, driver/ is reached only through interface/"
    if "preview" in (top, target_top):
        return "the previewer shares no code with the module or the host"
    return WHY.get(top, f"{top}/ does not build on {target_top}/")


# Top-level folders whose subfolders are layers: none may include one that includes it back.
LAYERED = ("driver", "host")

SOURCE_SUFFIXES = {".cpp", ".hpp", ".h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def resolve(root, source, name):
    """The included file as a path relative to root, or None for one outside the tree."""
    for base in (root, source.parent):
        candidate = (base / name).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root.resolve())
            except ValueError:
                return None
    return None


def includes(root):
    """(source, line number, included path) for every quoted include of the checked folders."""
    for top in sorted(ALLOWED):
        folder = root / top
        if not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match:
                    target = resolve(root, source, match.group(1))
                    if target is not None:
                        yield source.relative_to(root), number, target


def layer(path):
    """The folder a file belongs to for the cycle check: driver/raster, host/job, ..."""
    parts = path.parts
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def find_cycle(edges, start):
    """A path of layers from start back to start, or None."""
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for after in sorted(edges.get(node, {})):
            if after == start:
                return paths[node] + [start]
            if after not in paths:
                paths[after] = paths[node] + [after]
                queue.append(after)
    return None


def check(root):
    faults = []
    edges = {}  # layer -> {included layer: (file, line)}
    for source, number, target in includes(root):
        top, target_top = source.parts[0], target.parts[0]
        if target_top not in ALLOWED[top]:
            faults.append(f"{source}:{number}: includes {target}: {why_refused(top, target_top)}")
        if top == target_top and top in LAYERED:
            here, there = layer(source), layer(target)
            if here != there:
                edges.setdefault(here, {}).setdefault(there, (source, number))
    reported = set()
    for start in sorted(edges):
        if start in reported:
            continue
        cycle = find_cycle(edges, start)
        if cycle is None:
            continue
        reported.update(cycle)
        steps = [
            f"{a} includes {b} ({edges[a][b][0]}:{edges[a][b][1]})" for a, b in zip(cycle, cycle[1:])
        ]
        faults.append("folders include each other: " + ", ".join(steps))
    return faults


def main(argv):
    if len(argv) != 2:
        print("usage: include_layering.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = Path(argv[1])
    if not (root / "driver").is_dir():
        print(f"include_layering.py: {root} holds no driver/ folder", file=sys.stderr)
        return 2
    faults = check(root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
