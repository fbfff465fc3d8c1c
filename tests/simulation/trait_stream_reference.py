#!/usr/bin/env python3
"""The first values of `vardelm simulate`'s streams, computed from the
published algorithms alone (SplitMix64, xoshiro256**, Marsaglia's polar
method) as docs/simulation.md describes them, for TraitWalkTest.cpp.

usage: tests/simulation/trait_stream_reference.py
"""
import math

MASK = (1 << 64) - 1


def mix64(z):
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def rotl(x, k):
    return ((x << k) | (x >> (64 - k))) & MASK


class Xoshiro:
    def __init__(self, key, simulation):
        sm = mix64(key ^ mix64(simulation))
        self.s = []
        for _ in range(4):
            sm = (sm + 0x9E3779B97F4A7C15) & MASK
            self.s.append(mix64(sm))

    def next(self):
        s = self.s
        result = (rotl((s[1] * 5) & MASK, 7) * 9) & MASK
        t = (s[1] << 17) & MASK
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = rotl(s[3], 45)
        return result


def normals(seed, simulation):
    """The standard normal deviates of simulation `simulation` under `seed`."""
    stream = Xoshiro(mix64(seed ^ 0x7472616974730001), simulation)
    while True:
        u = (2 * (stream.next() >> 12) + 1) * 2.0**-52 - 1
        v = (2 * (stream.next() >> 12) + 1) * 2.0**-52 - 1
        s = u * u + v * v
        if s >= 1 or s == 0:
            continue
        f = math.sqrt(-2 * math.log(s) / s)
        yield u * f
        yield v * f


for seed, simulation in [(1, 1), (1, 2), (2027, 1)]:
    z = normals(seed, simulation)
    print(seed, simulation, [repr(next(z)) for _ in range(5)])
