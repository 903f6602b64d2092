#!/usr/bin/env python3
"""Random key scripts for `qk --keys`: every run must end with status 0,
without a sanitizer report, a "BUG" message or a hang. Failing scripts are
kept in the output folder (replay: qk --keys FILE --dump)."""
import argparse
import os
import random
import sys

from fuzzcase import keep_failure, run_case

NAMED = ["<Enter>", "<Esc>", "<Tab>", "<BS>", "<Del>", "<Ins>", "<Home>", "<End>", "<Up>",
         "<Down>", "<Left>", "<Right>", "<PgUp>", "<PgDn>", "<C-Left>", "<C-Right>",
         "<C-PgUp>", "<C-PgDn>", "<C-BS>", "<C-J>", "<C-Y>", "<C-B>", "<C-T>", "<C-D>",
         "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F7>", "<F8>", "<F10>", "<S-F3>", "<S-F4>",
         "<S-F5>", "<S-F6>", "<S-F10>", "<A-F7>", "<A-F8>", "<A-Y>", "<A-P>", "<A-Q>", "<A-S>",
         "<A-1>", "<A-2>", "<C-Q>", "<dump>"]
WORDS = ["x", "y", "1", "2.5", "+", "-", "*", "/", "^", "(", ")", ",", "=", "==", "'a'", " ",
         "SIN(", "LIST(", "SUM(", "k", "IF ", "WHILE ", "END", "FOR i = 1 TO 3", "PROCEDURE P",
         "RETURN ", "DISPLAY(", "TRUE", "×", "€", "π", "&10^40", "!", "[1]", "{1,2;3,4}"]


def script(rng, keys):
    parts = []
    for _ in range(keys):
        r = rng.random()
        parts.append(rng.choice(NAMED) if r < 0.35 else rng.choice(WORDS))
    return "".join(parts)


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("qk")
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--keys", type=int, default=2000)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--timeout", type=float, default=30)
    p.add_argument("--out", default="fuzz-keys-failures")
    a = p.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    qk = os.path.abspath(a.qk)
    failures = 0
    for n in range(a.count):
        text = script(rng, a.keys)
        why, out = run_case("fuzz.keys", text, lambda path: [qk, "--keys", path], a.timeout)
        if why:
            failures += 1
            keep_failure(a.out, "seed%d-%d.keys" % (seed, n), text, why, out)
    print("fuzz_keys: %d scripts of %d keys, seed %d, %d failed" % (a.count, a.keys, seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
