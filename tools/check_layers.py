#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a folder above its own.

The folders of src/ are layers, lowest first; a file may include headers of
its own folder and of the folders below it. A lower layer that must call a
higher one owns a seam for it: a record of routine pointers defined in the
lower layer, which the modules fill at start-up in ConnectModules
(modules/Modules.cpp). The dispatch table alone is constant data declared in
interp/Dispatch.h and defined by the modules. This check reads includes only;
the README's Layout names every seam.
"""
import os
import re
import sys

LAYERS = ["platform", "value", "lang", "display", "names", "msg", "compile",
          "screen", "interp", "modules", "app"]

# Includes that run up, each with the reason; the check fails on any other,
# and on a listed one that no longer exists, so the list only shrinks.
KNOWN = set()

def main(root):
    rank = {name: i for i, name in enumerate(LAYERS)}
    src = os.path.join(root, "src")
    include = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"', re.M)
    faults = []
    seen = set()
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in rank:
            faults.append(f"src/{folder}/: a folder without a layer (add it to LAYERS)")
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                with open(file, encoding="latin-1") as f:
                    text = f.read()
                for m in include.finditer(text):
                    target = m.group(1)
                    line = text.count("\n", 0, m.start()) + 1
                    rel = os.path.relpath(file, root)
                    if target not in rank:
                        faults.append(f"{rel}:{line}: includes {m.group(0).split()[-1]}, a folder without a layer")
                    elif rank[target] > rank[folder]:
                        if (rel, target) in KNOWN:
                            seen.add((rel, target))
                        else:
                            faults.append(f"{rel}:{line}: {folder}/ includes {target}/, a layer above it")
    for rel, target in sorted(KNOWN - seen):
        faults.append(f"{rel}: no longer includes {target}/: take it off the KNOWN list")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order: " + " < ".join(LAYERS))
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
