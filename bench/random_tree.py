#!/usr/bin/env python3
"""Writes a random binary tree of N tips in Newick: every clade split at a
uniform point into two, branch lengths uniform in (0, 1), tips t1 ... tN.
With "ultrametric", every tip lies at height 1 below the root: each inner
node's height is a uniform share of its parent's, and a branch is the
difference of the heights. Built without recursion, so any size works.

usage: bench/random_tree.py N SEED [ultrametric] > tree.nwk
"""
import random
import sys

tips, seed = int(sys.argv[1]), int(sys.argv[2])
ultrametric = len(sys.argv) > 3 and sys.argv[3] == "ultrametric"
rng = random.Random(seed)
out = []
named = 0
# Each entry: a clade of `size` tips still to write (with the length of its
# branch and its height), or a text to write.
stack = [("clade", tips, None, 1.0)]
while stack:
    kind, value, length, height = stack.pop()
    if kind == "text":
        out.append(value)
        continue
    if value == 1:
        named += 1
        out.append(f"t{named}")
        if ultrametric and length is not None:
            length = height + length  # down to height 0
    else:
        left = rng.randint(1, value - 1)
        out.append("(")
        if ultrametric:
            heights = [height * rng.random(), height * rng.random()]
            lengths = [height - h for h in heights]
        else:
            heights = [0.0, 0.0]
            right = rng.random()
            lengths = [rng.random(), right]
        closing = ")" if length is None else f"):{length:.6f}"
        stack.append(("text", closing, None, 0.0))
        stack.append(("clade", value - left, lengths[1], heights[1]))
        stack.append(("text", ",", None, 0.0))
        stack.append(("clade", left, lengths[0], heights[0]))
        continue
    if length is not None:
        out.append(f":{length:.6f}")
sys.stdout.write("".join(out) + ";\n")
