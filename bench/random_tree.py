#!/usr/bin/env python3
"""Writes a random binary tree of N tips in Newick: every clade split at a
uniform point into two, branch lengths uniform in (0, 1), tips t1 ... tN.
Built without recursion, so any size works.

usage: bench/random_tree.py N SEED > tree.nwk
"""
import random
import sys

tips, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
out = []
named = 0
# Each entry: a clade of `size` tips still to write, or a text to write.
stack = [("clade", tips, None)]
while stack:
    kind, value, length = stack.pop()
    if kind == "text":
        out.append(value)
        continue
    if value == 1:
        named += 1
        out.append(f"t{named}")
    else:
        left = rng.randint(1, value - 1)
        out.append("(")
        closing = ")" if length is None else f"):{length:.6f}"
        stack.append(("text", closing, None))
        stack.append(("clade", value - left, rng.random()))
        stack.append(("text", ",", None))
        stack.append(("clade", left, rng.random()))
        continue
    if length is not None:
        out.append(f":{length:.6f}")
sys.stdout.write("".join(out) + ";\n")
