#!/usr/bin/python3
"""Checks that dependencies run one way, from the top layers down.

Two checks:
  includes  every '#include "folder/..."' of a source file names its own
            folder or a folder of a lower layer;
  symbols   no static library of the build refers to a symbol that only a
            library of its own or a higher layer (other than itself) defines.

Usage: check_layers.py [--source DIR] [--build DIR]
Without --build only the include lines are checked. Exit code 0 when both
hold, 1 with one line per violation otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

# Folders in layer order. Folders of one rank are siblings and never use one
# another; a folder not listed here is an error until it is given a place.
LAYERS = [
    ["platform"],
    ["base"],
    ["mail/mime"],
    ["mail/store"],
    ["mail/net"],
    ["web"],
    ["login", "page", "receive", "send"],
    ["modules", "host"],
]

# Static libraries and the folder whose layer they belong to (a library made
# of several folders takes the highest of them).
LIBRARIES = {
    "qn_platform": "platform",
    "qn_base": "base",
    "qn_mime": "mail/mime",
    "qn_mailstore": "mail/net",
    "qn_web": "web",
    "qn_login": "login",
    "qn_page": "page",
    "qn_receive": "receive",
    "qn_send": "send",
}

# Trees outside the layers: tests, benchmarks and build output may use any
# layer.
UNCHECKED = ("tests", "bench", "install", "scripts")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_of(folder):
    for rank, names in enumerate(LAYERS):
        if folder in names:
            return rank
    return None


def folder_of(path):
    """The layered folder a relative path lies in: the longest listed prefix."""
    best = None
    for names in LAYERS:
        for name in names:
            if path == name or path.startswith(name + "/"):
                if best is None or len(name) > len(best):
                    best = name
    return best


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in UNCHECKED or top.startswith(".") or top.startswith("build"):
            continue
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp", ".hpp", ".cc")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check_includes(root):
    problems = []
    for path in source_files(root):
        own = folder_of(path)
        if own is None:
            problems.append(f"{path}: its folder has no place in the layer order")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                target = folder_of(m.group(1))
                if target is None or target == own:
                    continue
                if rank_of(target) >= rank_of(own):
                    problems.append(
                        f'{path}:{number}: includes "{m.group(1)}" of a layer not below {own}')
    return problems


def nm_symbols(library):
    """The mangled names (they hold no blanks) a library needs and defines."""
    out = subprocess.run(["nm", "--format=posix", library],
                         capture_output=True, text=True, check=True).stdout
    needed, defined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue  # an archive member's heading
        name, kind = fields[0], fields[1]
        if kind == "U":
            needed.add(name)
        elif kind.isupper():  # lower-case kinds are local to their object
            defined.add(name)
    return needed, defined


def demangle(symbol):
    result = subprocess.run(["c++filt", symbol], capture_output=True, text=True)
    return result.stdout.strip() or symbol


def check_symbols(build):
    libraries = {}
    problems = []
    for name, folder in LIBRARIES.items():
        path = os.path.join(build, f"lib{name}.a")
        if os.path.exists(path):
            libraries[name] = (rank_of(folder), path)
        else:
            # A library that moved or was renamed would switch the check off.
            problems.append(f"{path}: not built")
    symbols = {name: nm_symbols(path) for name, (_, path) in libraries.items()}
    defined = {name: symbols[name][1] for name in symbols}
    for name, (rank, path) in sorted(libraries.items()):
        needed = symbols[name][0] - defined[name]
        for symbol in sorted(needed):
            lower = any(symbol in defined[other] for other, (r, _) in libraries.items()
                        if r < rank)
            if lower:
                continue
            owners = [other for other, (r, _) in libraries.items()
                      if other != name and r >= rank and symbol in defined[other]]
            if owners:
                problems.append(f"lib{name}.a needs {demangle(symbol)}, defined only in "
                                + ", ".join(f"lib{o}.a" for o in sorted(owners)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--source", default=os.path.dirname(here))
    parser.add_argument("--build")
    args = parser.parse_args()
    problems = check_includes(args.source)
    if args.build:
        problems += check_symbols(args.build)
    for line in problems:
        print(line)
    checked = "include lines" + (" and library symbols" if args.build else "")
    if problems:
        print(f"layering: {len(problems)} violation(s) in the {checked}")
        return 1
    print(f"layering: the {checked} run one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
