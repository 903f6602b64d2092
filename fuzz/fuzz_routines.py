#!/usr/bin/env python3
"""Random procedures and functions in a work file's subroutine window,
called from batch (`qk WORK -e CALL`). A run must end with status 0 or 1,
without a sanitizer report, a "BUG" message or a hang. Failing work files
are kept in the output folder with the call that failed."""
import argparse
import os
import random
import sys

from fuzzcase import keep_failure, run_case

NAMES = ["x", "y", "n", "k", "s", "v"]


def expression(rng, depth=0):
    r = rng.random()
    if depth > 3 or r < 0.3:
        return rng.choice(NAMES + ["1", "2", "0.5", "'a'", "TRUE", "&10^30", "(1,2)", "[1]"])
    if r < 0.55:
        return "%s %s %s" % (expression(rng, depth + 1), rng.choice("+-*/^<") if rng.random() < .9
                             else "==", expression(rng, depth + 1))
    if r < 0.75:
        return "%s(%s)" % (rng.choice(["SIN", "ABS", "INT", "LN", "SQRT", "DISPLAY"]),
                           expression(rng, depth + 1))
    if r < 0.85:
        return "%s(%s, k, 1, %s)" % (rng.choice(["LIST", "SUM", "PRODUCT"]),
                                     expression(rng, depth + 1), rng.choice(["3", "n", "y"]))
    return "F%d(%s)" % (rng.randrange(3), expression(rng, depth + 1))


def body(rng, lines, indent=1):
    out = []
    for _ in range(lines):
        pad = "  " * indent
        r = rng.random()
        if r < 0.45:
            out.append("%s%s = %s" % (pad, rng.choice(NAMES), expression(rng)))
        elif r < 0.55 and indent < 4:
            out.append("%sFOR i = 1 TO %d" % (pad, rng.randrange(1, 30)))
            out += body(rng, 2, indent + 1)
            out.append(pad + "END")
        elif r < 0.65 and indent < 4:
            out.append("%sIF %s" % (pad, expression(rng)))
            out += body(rng, 2, indent + 1)
            out.append(pad + "END")
        elif r < 0.75:
            out.append("%sRETURN %s" % (pad, expression(rng)))
        elif r < 0.85:
            out.append("%sWRITE(%s)" % (pad, expression(rng)))
        else:
            out.append("%sP%d(%s)" % (pad, rng.randrange(3), expression(rng)))
    return out


def work_file(rng, lines):
    text = ["\fSubroutine window"]
    for i in range(3):
        text.append("FUNCTION F%d(n)" % i)
        text += body(rng, lines)
        text.append("END")
        text.append("PROCEDURE P%d(n)" % i)
        text += body(rng, lines)
        text.append("END")
    return "\n".join(text) + "\n"


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("qk")
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--lines", type=int, default=6)
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--timeout", type=float, default=30)
    p.add_argument("--out", default="fuzz-routine-failures")
    a = p.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    qk = os.path.abspath(a.qk)
    failures = 0
    for n in range(a.count):
        text = work_file(rng, a.lines)
        calls = ["%s%d(%s)" % (rng.choice("FP"), rng.randrange(3), expression(rng))
                 for _ in range(3)]
        entries = [word for c in calls for word in ("-e", c)]
        # A failing entry exits 1, as it should; anything else is a fault.
        why, out = run_case("W.QK", text, lambda path: [qk, path] + entries, a.timeout,
                            statuses=(0, 1))
        if why:
            failures += 1
            keep_failure(a.out, "seed%d-%d.qk" % (seed, n), text, why, out,
                         " " + " ".join("-e '%s'" % c for c in calls))
    print("fuzz_routines: %d work files, seed %d, %d failed" % (a.count, seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
