#!/usr/bin/env python3
"""Writes the sample files of this folder: an ultrametric tree of 30 species
grown by a coalescent with a fixed seed (tree.nwk), its matrix of patristic
distances (dist.txt), 100 simulations of a trait evolving by Brownian motion
along it (data.txt, and values.csv with the species named), and the answers
that analyse them in six distance classes (answers.txt)."""
import random

SPECIES = 30
SIMULATIONS = 100
rng = random.Random(20261222)

# Coalescent: merge random pairs of lineages, waiting exponential times.
nodes = {i: {"height": 0.0, "children": []} for i in range(SPECIES)}
lineages = list(range(SPECIES))
height = 0.0
next_id = SPECIES
while len(lineages) > 1:
    k = len(lineages)
    height += rng.expovariate(k * (k - 1) / 2)
    a, b = rng.sample(lineages, 2)
    lineages.remove(a)
    lineages.remove(b)
    nodes[next_id] = {"height": height, "children": [a, b]}
    lineages.append(next_id)
    next_id += 1
root = lineages[0]
scale = 1.0 / nodes[root]["height"]  # the root at height 1

def leaves(node):
    if not nodes[node]["children"]:
        return [node]
    return [leaf for child in nodes[node]["children"] for leaf in leaves(child)]

distance = [[0.0] * SPECIES for _ in range(SPECIES)]
for node, info in nodes.items():
    if len(info["children"]) == 2:
        left, right = (leaves(c) for c in info["children"])
        for i in left:
            for j in right:
                distance[i][j] = distance[j][i] = 2 * info["height"] * scale

with open("dist.txt", "w", newline="\n") as out:
    for row in distance:
        out.write(" ".join(f"{d:.4f}" for d in row) + "\n")

def simulate():
    values = {}
    def walk(node, value):
        children = nodes[node]["children"]
        if not children:
            values[node] = value
        for child in children:
            branch = (nodes[node]["height"] - nodes[child]["height"]) * scale
            walk(child, value + rng.gauss(0.0, branch ** 0.5))
    walk(root, 10.0)
    return [values[i] for i in range(SPECIES)]

with open("data.txt", "w", newline="\n") as out:
    for _ in range(SIMULATIONS):
        out.write(" ".join(f"{v:.4f}" for v in simulate()) + "\n")

def name(species):
    return f"sp{species + 1:02d}"

def newick(node):
    children = nodes[node]["children"]
    text = "(" + ",".join(newick(child) for child in children) + ")" if children else name(node)
    if node == root:
        return text
    parent = next(p for p, info in nodes.items() if node in info["children"])
    return f"{text}:{(nodes[parent]['height'] - nodes[node]['height']) * scale:.6f}"

with open("tree.nwk", "w", newline="\n") as out:
    out.write(newick(root) + ";\n")

with open("data.txt") as values, open("values.csv", "w", newline="\n") as out:
    out.write(",".join(name(i) for i in range(SPECIES)) + "\n")
    for line in values:
        out.write(",".join(line.split()) + "\n")

limits = [0, 0.4, 0.8, 1.2, 1.6, 1.99, 2.01]
with open("answers.txt", "w", newline="\n") as out:
    out.write("data.txt\ndist.txt\nmoran.txt\ncorrel.txt\n")
    out.write(f"{SIMULATIONS}\n{SPECIES}\n{len(limits) - 1}\n")
    out.write("".join(f"{x}\n" for x in limits))
    out.write("N\n")

pairs = [distance[i][j] for i in range(SPECIES) for j in range(i + 1, SPECIES)]
for low, high in zip(limits, limits[1:]):
    print(f"[{low}, {high}): {sum(low + 0.001 <= d < high for d in pairs) if low == 0 else sum(low <= d < high for d in pairs)} pairs")
