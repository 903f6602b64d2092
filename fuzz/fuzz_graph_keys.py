#!/usr/bin/env python3
"""Key scripts for the finished picture and the matrix editor, run headless
(`qk --keys`): each script is a seed of fuzz/corpus/graph-keys changed by a
few mutations (keys of the cross-hair, zoom, F9, Shift-F9, 3-D turns, F2/F7
and MEDIT put in, taken out, repeated, or a piece of another seed spliced
in). Every run must end with status 0, without a sanitizer report, a "BUG"
message on a printed screen (the last one always is) or a hang; failing
scripts are kept in the output folder (replay: qk --keys FILE --dump)."""
import argparse
import os
import random
import re
import sys

from fuzzcase import keep_failure, run_case

PICTURE_KEYS = ["<Up>", "<Down>", "<Left>", "<Right>", "<PgUp>", "<PgDn>", "<C-Left>",
                "<C-Right>", "<C-Z>", "<C-U>", "<F9>", "<S-F9>", "<F2>", "<F7>", "<Esc>",
                "<Enter>", "<Home>", "<End>", "<dump>", "y", "n", "d", "p", "D", "P", "e"]
MEDIT_KEYS = ["<F3>", "<F4>", "i", "I", "d", "<Ins>", "<Del>", "<Tab>", "<BS>", "<PgUp>",
              "<PgDn>", "1", "-2.5", "x+1", "'s'", "{1,2}", "UNDEFINED", "1E40"]
ENTRIES = ["GRAPH(SIN(x), x)<Enter>", "DOTGRAPH(1/x, x)<Enter>", "SKETCH(x^2-1, x)<Enter>",
           "GRAPH3D(x*y, x = -1 TO 1, y = -1 TO 1)<Enter>", "CURVE3D(t, t, t, t = 0 TO 1)<Enter>",
           "MATRIXG(EYE(3))<Enter>", "HISTOGRAM((1, 2, 2), 0, 3, 3)<Enter>",
           "TRAJ(y, -x, x, 1, y, 0, 2)<Enter>", "LEVELC(x*y, 1, x, 1, y, 1)<Enter>",
           "FIELD(y, -x, x, y)<Enter>", "LINE(0, 0, 1, 1)<Enter>", "WRITE@C('a')<Enter>",
           "LOADGRAPH('g.qk')<Enter>", "SAVEGRAPH('g.qk')<Enter>", "ERASE<Enter>",
           "WINDOW(0, 1E-30, 0, 1E-30)<Enter>", "WINDOW(-1E37, 1E37, -1, 1)<Enter>",
           "MEDIT(m)<Enter>", "m = {1, 2; 3, 4}<Enter>", "AXISOFF<Enter>", "SETBKCOLOR(15)<Enter>"]
TOKEN = re.compile(r"<<|<[^<>]+>|.", re.S)


def tokens(text):
    return TOKEN.findall(text.replace("\n", ""))


def mutate(rng, seed, seeds, count):
    keys = list(seed)
    for _ in range(count):
        r = rng.random()
        at = rng.randrange(len(keys) + 1)
        if r < 0.35:
            keys[at:at] = [rng.choice(PICTURE_KEYS) for _ in range(rng.randrange(1, 6))]
        elif r < 0.5:
            keys[at:at] = [rng.choice(MEDIT_KEYS) for _ in range(rng.randrange(1, 4))]
        elif r < 0.65:
            keys[at:at] = tokens(rng.choice(ENTRIES)) + ["<dump>"]
        elif r < 0.8 and keys:
            del keys[at:at + rng.randrange(1, 4)]
        elif r < 0.9 and keys:
            piece = keys[at:at + rng.randrange(1, 8)]
            keys[at:at] = piece
        else:
            other = rng.choice(seeds)
            start = rng.randrange(len(other))
            keys[at:at] = other[start:start + rng.randrange(1, 12)]
    return "".join(keys)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("qk")
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--mutations", type=int, default=8)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--timeout", type=float, default=30)
    p.add_argument("--corpus", default=os.path.join(here, "corpus", "graph-keys"))
    p.add_argument("--out", default="fuzz-graph-keys-failures")
    a = p.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    qk = os.path.abspath(a.qk)
    names = sorted(n for n in os.listdir(a.corpus) if n.endswith(".keys"))
    seeds = []
    for n in names:
        with open(os.path.join(a.corpus, n), encoding="utf-8") as f:
            seeds.append(tokens(f.read()))
    if not seeds:
        print("fuzz_graph_keys: no seeds in %s" % a.corpus, file=sys.stderr)
        return 1
    failures = 0
    for n in range(a.count):
        # The seeds themselves first, as they are, then mutations of them.
        text = "".join(seeds[n]) if n < len(seeds) else mutate(rng, rng.choice(seeds), seeds,
                                                               rng.randrange(1, a.mutations + 1))
        why, out = run_case("fuzz.keys", text, lambda path: [qk, "--keys", path, "--dump"],
                            a.timeout)
        if why:
            failures += 1
            keep_failure(a.out, "seed%d-%d.keys" % (seed, n), text, why, out)
    print("fuzz_graph_keys: %d scripts from %d seeds, seed %d, %d failed" %
          (a.count, len(seeds), seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
