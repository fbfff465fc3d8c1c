#!/usr/bin/env python3
"""Prints the largest depth of a tip below the root of a Newick tree (the
sum of the branch lengths on its path). The text is read from its end:
there a clade's length comes before its ")" and a tip's before its name.

usage: bench/tree_height.py TREE"""
import re
import sys

text = open(sys.argv[1]).read()
tokens = re.findall(r"\(|\)|,|;|:[-+0-9.eE]+|[^(),:;\s]+", text)
above = [0.0]  # the lengths of the open clades, from the root down
length = 0.0  # the length just read, of the element before it
highest = 0.0
for t in reversed(tokens):
    if t.startswith(":"):
        length = float(t[1:])
    elif t == ")":
        above.append(above[-1] + length)
        length = 0.0
    elif t == "(":
        above.pop()
    elif t in ",;":
        length = 0.0
    else:
        highest = max(highest, above[-1] + length)
        length = 0.0
print(highest)
