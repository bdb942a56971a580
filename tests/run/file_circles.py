#!/usr/bin/env python3
"""Finds the circles in the graph of the program's files.

Reads lines of the forms
    include FILE TARGET    FILE includes TARGET (paths such as viewer/keys.cpp, viewer/viewer.h)
    defines NODE SYMBOL    NODE's object file defines SYMBOL
    uses NODE SYMBOL       NODE's object file leaves SYMBOL undefined
where a header and its source are one node (viewer/keys.h and viewer/keys.cpp are viewer/keys).
A use of a symbol is an edge to the node that defines it. Prints every group of nodes that reach
each other (the strongly connected components), with the edges that tie them, and exits 1 if
there is one; exits 0 if the graph is a one-way chain.
"""
import os
import shutil
import subprocess
import sys
from collections import defaultdict


def node_of(path):
    return os.path.splitext(path)[0]


def read_graph(lines):
    edges = defaultdict(dict)  # from -> to -> [reasons]
    nodes = set()
    definers = defaultdict(set)
    uses = []
    for line in lines:
        kind, _, rest = line.rstrip("\n").partition(" ")
        first, _, second = rest.partition(" ")
        if not kind or not first or not second:
            continue
        if kind == "include":
            a, b = node_of(first), node_of(second)
            nodes.update((a, b))
            if a != b:
                edges[a].setdefault(b, []).append("includes " + second)
        elif kind == "defines":
            nodes.add(first)
            definers[second].add(first)
        elif kind == "uses":
            nodes.add(first)
            uses.append((first, second))
        else:
            raise SystemExit("file_circles: unknown line: " + line.rstrip("\n"))
    for user, symbol in uses:
        for definer in sorted(definers.get(symbol, ())):
            if definer != user:
                edges[user].setdefault(definer, []).append("uses " + symbol)
    return nodes, edges


def strongly_connected(nodes, edges):
    """Tarjan's components, iteratively; each component's nodes sorted, components in order."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(nodes):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, {}))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges.get(succ, {})))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
    return sorted(found)


def demangled(symbols):
    """The symbols' C++ names, by c++filt where there is one."""
    symbols = sorted(set(symbols))
    if not symbols or not shutil.which("c++filt"):
        return {s: s for s in symbols}
    out = subprocess.run(["c++filt"], input="\n".join(symbols) + "\n", capture_output=True, text=True).stdout
    names = out.split("\n")
    return {s: (names[i] if i < len(names) and names[i] else s) for i, s in enumerate(symbols)}


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") if len(sys.argv) > 1 else sys.stdin as f:
        nodes, edges = read_graph(f)
    circles = [c for c in strongly_connected(nodes, edges) if len(c) > 1]
    for c in circles:
        print("FAIL: %d files call or include each other in a circle: %s" % (len(c), " ".join(c)))
        members = set(c)
        ties = [(a, b, edges[a][b][:4]) for a in c for b in sorted(edges.get(a, {})) if b in members]
        names = demangled(r[5:] for _, _, reasons in ties for r in reasons if r.startswith("uses "))
        for a, b, reasons in ties:
            shown = [("uses " + names[r[5:]]) if r.startswith("uses ") else r for r in reasons[:3]]
            more = ", ..." if len(edges[a][b]) > 3 else ""
            print("  %s -> %s: %s%s" % (a, b, "; ".join(shown), more))
    edge_count = sum(len(t) for t in edges.values())
    if circles:
        print("%d circles among %d files (%d edges)" % (len(circles), len(nodes), edge_count))
        return 1
    print("no circle among %d files (%d edges)" % (len(nodes), edge_count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
