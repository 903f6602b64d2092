#!/usr/bin/env python3
"""Whole-process comparison of qk with python3 and bc -l, in one run.

Every case is a pair of commands that compute the same thing: qk's and
what a user would pick instead. The commands of all cases are run in
turns (one run of each, then the next round), so that a change in the
machine's load falls on both sides of a pair alike; the figure of each
command is the median of its rounds, and the ratio is qk's median over
the other's. The ratio of the median CPU times (user + system, from the
kernel's accounting of each process) is shown beside it: on a shared machine
it moves less with the load than the wall-clock one.

    bench/whole/compare.py [--qk build/qk] [--rounds 9] [--only NAME ...]
                           [--baseline OTHER_QK]

--baseline runs a second qk binary (an earlier build) in the same turns,
and its ratio is shown beside the first one's.

Exit status 0; the table goes to standard output.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, "BENCH.QK")
BC_INPUT = os.path.join(HERE, "one_plus_one.bc")  # "1+1" and quit

PY_FIB = "def fib(n):\n return n if n < 2 else fib(n-1) + fib(n-2)\nprint(fib(25))"
PY_LOOP = ("def loop(n):\n s = 0\n for i in range(1, n + 1):\n  s = s + i*i\n return s\n"
           "print(loop(1000000))")
PY_SUM = "s = 0.0\nfor i in range(1, 1000001):\n s += 1/i**2\nprint(s)"
PY_DEEP = ("import sys\nsys.setrecursionlimit(5000)\n"
           "def depth(n):\n if n == 0:\n  return 0\n return 1 + depth(n-1)\n"
           "def deep(m):\n t = 0\n for k in range(1, m + 1):\n  t = t + depth(300)\n return t\n"
           "print(deep(1000))")
PY_COLLATZ = ("def collatz(m):\n c = 0\n for k in range(1, m + 1):\n  v = k\n"
              "  while v != 1:\n   if v % 2 == 0:\n    v = v // 2\n   else:\n    v = 3*v + 1\n"
              "   c = c + 1\n return c\nprint(collatz(30000))")
PY_GRID = ("def hyp(a, b):\n return a*a + b*b\n"
           "def grid(m):\n g = 0\n for i in range(1, m + 1):\n  for j in range(1, m + 1):\n"
           "   g = g + hyp(i, j)\n return g\nprint(grid(700))")
PY_LIBSUM = ("import math\ns = 0.0\nfor i in range(1, 500001):\n s += math.sin(i)*math.log(i)\n"
             "print(s)")


def cases(qk):
    q = [qk, WORK, "-e"]
    if qk is None:
        return []
    return [
        ("sum", "SUM(1/i^2, i, 1, 1000000)",
         [qk, "-e", "SUM(1/i^2, i, 1, 1000000)"], ["python3", "-c", PY_SUM]),
        ("loop", "FOR loop of 10^6 s = s + i*i in a FUNCTION",
         q + ["LOOP(1000000)"], ["python3", "-c", PY_LOOP]),
        ("fib", "recursive FIB(25) FUNCTION", q + ["FIB(25)"], ["python3", "-c", PY_FIB]),
        ("start", "start-up: 1+1 (against bc -l reading 1+1)", [qk, "-e", "1+1"],
         ["bc", "-l", "<" + BC_INPUT]),
        ("deep", "1000 recursions 300 deep", q + ["DEEP(1000)"], ["python3", "-c", PY_DEEP]),
        ("collatz", "WHILE, IF, MOD, DIV: Collatz steps of 1..30000",
         q + ["COLLATZ(30000)"], ["python3", "-c", PY_COLLATZ]),
        ("grid", "nested FOR 700x700 calling a FUNCTION",
         q + ["GRID(700)"], ["python3", "-c", PY_GRID]),
        ("libsum", "SUM(SIN(i)*LN(i), i, 1, 500000)",
         [qk, "-e", "SUM(SIN(i)*LN(i), i, 1, 500000)"], ["python3", "-c", PY_LIBSUM]),
    ]


def run_once(cmd):
    """Runs cmd (a last word "<FILE" is its standard input) with its output
    in a file; the time from the spawn to the end of the wait."""
    stdin = os.devnull
    if cmd[-1].startswith("<"):
        stdin, cmd = cmd[-1][1:], cmd[:-1]
    with tempfile.TemporaryFile() as out, open(stdin, "rb") as inp:
        actions = [(os.POSIX_SPAWN_DUP2, inp.fileno(), 0), (os.POSIX_SPAWN_DUP2, out.fileno(), 1)]
        path = shutil.which(cmd[0])
        start = time.perf_counter()
        pid = os.posix_spawn(path, cmd, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        took = time.perf_counter() - start
        cpu = usage.ru_utime + usage.ru_stime
        out.seek(0)
        text = out.read().decode().strip()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(cmd))
    return took, cpu, text


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qk", default=os.path.join(HERE, "..", "..", "build", "qk"))
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--baseline")
    args = ap.parse_args()
    chosen = [c for c in cases(os.path.abspath(args.qk)) if not args.only or c[0] in args.only]
    base = {c[0]: c[2] for c in cases(os.path.abspath(args.baseline))} if args.baseline else {}
    times = {c[0]: ([], [], []) for c in chosen}
    cpus = {c[0]: ([], [], []) for c in chosen}
    outputs = {}
    for _ in range(args.rounds):
        for name, _, mine, theirs in chosen:
            sides = [(0, mine), (1, theirs)] + ([(2, base[name])] if name in base else [])
            for side, cmd in sides:
                took, cpu, out = run_once(cmd)
                times[name][side].append(took)
                cpus[name][side].append(cpu)
                outputs[(name, side)] = out
    head = "| case | qk | other | qk / other | (CPU time) |"
    if base:
        head += " baseline qk | baseline / other |"
    print(head + " qk's result | other's result |")
    print("|---" * (head.count("|") + 1) + "|")
    for name, what, _, _ in chosen:
        a = statistics.median(times[name][0])
        b = statistics.median(times[name][1])
        ca = statistics.median(cpus[name][0])
        cb = statistics.median(cpus[name][1])
        row = "| %s | %.1f ms | %.1f ms | %.2f | %.2f |" % (what, a * 1000, b * 1000, a / b,
                                                          ca / cb if cb else 0)
        if base:
            c = statistics.median(times[name][2])
            row += " %.1f ms | %.2f |" % (c * 1000, c / b)
        print(row + " %s | %s |" % (outputs[(name, 0)], outputs[(name, 1)]))


if __name__ == "__main__":
    main()
