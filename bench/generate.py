#!/usr/bin/env python3
"""Writes one benchmark case into a folder: a random tree of N species whose
tips lie at different depths (so the distances are not ultrametric and
nearly all differ), its matrix of patristic distances (dist.txt), NSIM
simulations of a trait evolving by Brownian motion along it (data.txt), and
the answers (answers.txt) that analyse them in NDC classes. The class limits
are quantiles of the pair distances, so that every class holds pairs.

usage: generate.py FOLDER NSIM N NDC [SEED]"""
import os
import random
import sys


def build_tree(rng, species):
    """Random joins of lineages; every branch gets its own length."""
    children = {}
    branch = {}
    lineages = list(range(species))
    next_id = species
    while len(lineages) > 1:
        a, b = rng.sample(lineages, 2)
        lineages.remove(a)
        lineages.remove(b)
        children[next_id] = (a, b)
        branch[a] = rng.uniform(0.05, 1.0)
        branch[b] = rng.uniform(0.05, 1.0)
        lineages.append(next_id)
        next_id += 1
    return lineages[0], children, branch


def main():
    folder, nsim, species, classes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 20261222
    rng = random.Random(seed)
    root, children, branch = build_tree(rng, species)

    # Depth of every node below the root, and the path of ancestors of each tip.
    depth = {root: 0.0}
    parent = {}
    stack = [root]
    while stack:
        node = stack.pop()
        for child in children.get(node, ()):
            parent[child] = node
            depth[child] = depth[node] + branch[child]
            stack.append(child)

    def ancestors(tip):
        path = [tip]
        while path[-1] in parent:
            path.append(parent[path[-1]])
        return path

    paths = [ancestors(tip) for tip in range(species)]
    sets = [set(p) for p in paths]
    # Distances above 1, so that the first limit (0 plus 0.001 per limit) is
    # below every one of them.
    distance = [[0.0] * species for _ in range(species)]
    for i in range(species):
        for j in range(i + 1, species):
            common = next(node for node in paths[j] if node in sets[i])
            d = 1.0 + depth[i] + depth[j] - 2 * depth[common]
            distance[i][j] = distance[j][i] = d

    texts = [[f"{d:.6f}" for d in row] for row in distance]
    with open(os.path.join(folder, "dist.txt"), "w", newline="\r\n") as out:
        for row in texts:
            out.write(" ".join(row) + "\n")

    with open(os.path.join(folder, "data.txt"), "w", newline="\r\n") as out:
        for _ in range(nsim):
            value = {root: 10.0}
            stack = [root]
            while stack:
                node = stack.pop()
                for child in children.get(node, ()):
                    value[child] = value[node] + rng.gauss(0.0, branch[child] ** 0.5)
                    stack.append(child)
            out.write(" ".join(f"{value[tip]:.4f}" for tip in range(species)) + "\n")

    # Limits: the first typed as 0; the others at quantiles of the distances as
    # written, each a distance text itself so that it reads as the same Real.
    pairs = sorted({float(texts[i][j]) for i in range(species) for j in range(i + 1, species)})
    limits = ["0"]
    for k in range(1, classes):
        limits.append(f"{pairs[(k * len(pairs)) // classes]:.6f}")
    limits.append(f"{pairs[-1] + 1:.6f}")
    with open(os.path.join(folder, "answers.txt"), "w", newline="\r\n") as out:
        out.write("data.txt\ndist.txt\nstat.txt\ncorr.txt\n")
        out.write(f"{nsim}\n{species}\n{classes}\n")
        out.write("".join(f"{x}\n" for x in limits))
        out.write("N\n")


if __name__ == "__main__":
    main()
