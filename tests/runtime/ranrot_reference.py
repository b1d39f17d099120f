#!/usr/bin/env python3
"""Independent RANROT-W reference: prints Random(max) values after RandomSeed(seed).

Usage: ranrot_reference.py SEED MAX COUNT
The expected rows in random_test.cpp came from this script."""
import sys

M32 = 0xFFFFFFFF


def rotl(v, n):
    return ((v << n) | (v >> (32 - n))) & M32


class Ranrot:
    def __init__(self, seed):
        self.t = []
        for _ in range(17):
            pair = []
            for _ in range(2):
                seed = (seed * 2891336453 + 1) & M32
                pair.append(seed)
            self.t.append(pair)
        self.i, self.j = 0, 10
        for _ in range(31):
            self.step()

    def step(self):
        a, b = self.t[self.i], self.t[self.j]
        y0 = (rotl(a[0], 19) + b[0]) & M32
        y1 = (rotl(a[1], 27) + b[1]) & M32
        a[0], a[1] = y1, y0
        self.i = 16 if self.i == 0 else self.i - 1
        self.j = 16 if self.j == 0 else self.j - 1
        return (y0 << 32) | y1

    def random(self, top):
        r = self.step()
        if top < 0:
            return -2147483648
        return ((top + 1) * r) >> 64


if __name__ == "__main__":
    seed, top, count = (int(a) for a in sys.argv[1:4])
    g = Ranrot(seed)
    print(", ".join(str(g.random(top)) for _ in range(count)))
