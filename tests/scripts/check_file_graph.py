#!/usr/bin/env python3
"""Fails when the program's files include one another in a circle.

A file and its header are one unit (scene/Scene.h and scene/Scene.cpp); a unit uses another
when one of its files includes a header of the other. The units must form no circle: each
uses only units that do not use it back, directly or through others, so every part can be
read, tested and changed from the bottom up. Prints each circle found, its units in order.
"""
import os
import re
import sys

# The folders above the system's layers. platform/ and assets/ are each a facade over
# implementations that speak the facade's own types (Platform.cpp over Backend.h, the texture
# loader over its readers), which this unit-by-unit view would count as circles.
FOLDERS = ["timing", "math", "state", "camera", "scene", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def units(root):
    graph = {}
    for folder in FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root)
                unit = os.path.splitext(path)[0]
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                used = graph.setdefault(unit, set())
                for included in INCLUDE.findall(text):
                    other = os.path.splitext(included)[0]
                    if other != unit and os.path.exists(os.path.join(root, included)):
                        used.add(other)
    return graph


def circles(graph):
    """The strongly connected components of more than one unit (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in graph:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    graph = units(root)
    if len(graph) < 20:
        print(f"only {len(graph)} units under {root}: is the root right?")
        return 1
    found = circles(graph)
    for component in found:
        print("these files use one another in a circle: " + ", ".join(component))
    if not found:
        print(f"{len(graph)} units, no circle")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
