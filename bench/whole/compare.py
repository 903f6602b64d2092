#!/usr/bin/python3
"""Whole-process comparison of qk with python3, lua5.4 and bc -l, in one run.

Every case is a set of commands that compute the same thing: qk's, the same
program in python3 (bc -l for start-up) and in Lua 5.4. The peers are the
system's own interpreters, /usr/bin/python3 and /usr/bin/lua5.4, never a
version manager's shim on PATH: the script checks that each is an
executable of its own (not a script) and prints which ran, with its version.

The commands of all cases are run in turns (one run of each, then the next
round), so that a change in the machine's load falls on every side of a case
alike, and every process is pinned to the same set of cores (--cpus, taken
by the script itself and inherited by each process it starts). The figure of
each command is the median of its rounds, start-up included; the ratios are
qk's median over the other's. The ratio of the median CPU times (user +
system, from the kernel's accounting of each process) is shown beside the
python3 one: on a shared machine it moves less with the load. Each peer's
answer is held to qk's (numbers to 2 parts in 10^6: qk shows 7 digits, a peer
17); a case whose answers differ is marked and the
exit status is 1.

    bench/whole/compare.py [--qk build/qk] [--rounds 9] [--only NAME ...]
                           [--baseline OTHER_QK] [--cpus 2] [--memory]

--baseline runs a second qk binary (an earlier build) in the same turns.
--memory runs LOOP(10^5) and LOOP(10^7) once each and prints their peak
resident sizes (memory flat over the loop's turns).
"""
import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, "BENCH.QK")
BC_INPUT = os.path.join(HERE, "one_plus_one.bc")  # "1+1" and quit
PYTHON = "/usr/bin/python3"
LUA = "/usr/bin/lua5.4"
BC = "/usr/bin/bc"

PY = {
    "sum": "s = 0.0\nfor i in range(1, 1000001):\n s += 1/i**2\nprint(s)",
    "fib": "def fib(n):\n return n if n < 2 else fib(n-1) + fib(n-2)\nprint(fib(25))",
    "collatz": ("def collatz(m):\n c = 0\n for k in range(1, m + 1):\n  v = k\n"
                "  while v != 1:\n   if v % 2 == 0:\n    v = v // 2\n   else:\n    v = 3*v + 1\n"
                "   c = c + 1\n return c\nprint(collatz(30000))"),
    "sinsum": ("import math\ns = 0.0\nfor i in range(1, 500001):\n s += math.sin(i)/i\n"
               "print(s)"),
    "ack": ("import sys\nsys.setrecursionlimit(10000)\n"
            "def ack(m, n):\n if m == 0:\n  return n + 1\n if n == 0:\n  return ack(m - 1, 1)\n"
            " return ack(m - 1, ack(m, n - 1))\nprint(ack(2, 300))"),
    "singrid": ("import math\ndef singrid(m):\n g = 0\n for i in range(1, m + 1):\n"
                "  for j in range(1, m + 1):\n   g = g + math.sin(i + j)\n return g\n"
                "print(singrid(600))"),
    "loop": ("def loop(n):\n s = 0\n for i in range(1, n + 1):\n  s = s + i*i\n return s\n"
             "print(loop(1000000))"),
    "deep": ("import sys\nsys.setrecursionlimit(5000)\n"
             "def depth(n):\n if n == 0:\n  return 0\n return 1 + depth(n-1)\n"
             "def deep(m):\n t = 0\n for k in range(1, m + 1):\n  t = t + depth(300)\n return t\n"
             "print(deep(1000))"),
    "grid": ("def hyp(a, b):\n return a*a + b*b\n"
             "def grid(m):\n g = 0\n for i in range(1, m + 1):\n  for j in range(1, m + 1):\n"
             "   g = g + hyp(i, j)\n return g\nprint(grid(700))"),
    "libsum": ("import math\ns = 0.0\nfor i in range(1, 500001):\n s += math.sin(i)*math.log(i)\n"
               "print(s)"),
    "grow": ("def grow(n):\n l = []\n for i in range(1, n + 1):\n  l.append(i)\n"
             " return len(l)\nprint(grow(N))"),
    "sieve": ("def sieve(n):\n s = []\n for i in range(n):\n  s.append(True)\n c = 0\n"
              " for p in range(2, n + 1):\n  if s[p - 1]:\n   c = c + 1\n"
              "   for q in range(p*p, n + 1, p):\n    s[q - 1] = False\n return c\n"
              "print(sieve(20000))"),
}

LUA_SRC = {
    "sum": "local s = 0.0\nfor i = 1, 1000000 do s = s + 1/i^2 end\nprint(s)",
    "fib": ("local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end\n"
            "print(fib(25))"),
    "collatz": ("local function collatz(m)\n local c = 0\n for k = 1, m do\n  local v = k\n"
                "  while v ~= 1 do\n   if v % 2 == 0 then v = v // 2 else v = 3*v + 1 end\n"
                "   c = c + 1\n  end\n end\n return c\nend\nprint(collatz(30000))"),
    "sinsum": ("local s = 0.0\nlocal sin = math.sin\nfor i = 1, 500000 do s = s + sin(i)/i end\n"
               "print(s)"),
    "ack": ("local function ack(m, n)\n if m == 0 then return n + 1 end\n"
            " if n == 0 then return ack(m - 1, 1) end\n return ack(m - 1, ack(m, n - 1))\nend\n"
            "print(ack(2, 300))"),
    "singrid": ("local function singrid(m)\n local g = 0\n for i = 1, m do\n  for j = 1, m do\n"
                "   g = g + math.sin(i + j)\n  end\n end\n return g\nend\nprint(singrid(600))"),
    "loop": ("local function loop(n)\n local s = 0\n for i = 1, n do s = s + i*i end\n return s\n"
             "end\nprint(loop(1000000))"),
    "deep": ("local function depth(n) if n == 0 then return 0 end return 1 + depth(n-1) end\n"
             "local function deep(m) local t = 0 for k = 1, m do t = t + depth(300) end return t end\n"
             "print(deep(1000))"),
    "grid": ("local function hyp(a, b) return a*a + b*b end\n"
             "local function grid(m)\n local g = 0\n for i = 1, m do\n  for j = 1, m do\n"
             "   g = g + hyp(i, j)\n  end\n end\n return g\nend\nprint(grid(700))"),
    "libsum": ("local s = 0.0\nfor i = 1, 500000 do s = s + math.sin(i)*math.log(i) end\n"
               "print(s)"),
    "grow": ("local function grow(n)\n local l = {}\n for i = 1, n do l[#l + 1] = i end\n"
             " return #l\nend\nprint(grow(N))"),
    "sieve": ("local function sieve(n)\n local s = {}\n for i = 1, n do s[i] = true end\n"
              " local c = 0\n for p = 2, n do\n  if s[p] then\n   c = c + 1\n"
              "   for q = p*p, n, p do s[q] = false end\n  end\n end\n return c\nend\n"
              "print(sieve(20000))"),
    "start": "print(1)",
}

GROW_SIZES = (7500, 15000, 30000)


def cases(qk):
    """(name, what, qk's command, python3's (or bc's), lua's) for every case."""
    if qk is None:
        return []
    q = [qk, WORK, "-e"]

    def py(name, n=""):
        return [PYTHON, "-c", PY[name].replace("grow(N)", "grow(%s)" % n)]

    def lua(name, n=""):
        return [LUA, "-e", LUA_SRC[name].replace("grow(N)", "grow(%s)" % n)]

    rows = [
        ("sum", "SUM(1/i^2, i, 1, 1000000)", [qk, "-e", "SUM(1/i^2, i, 1, 1000000)"]),
        ("fib", "recursive FIB(25) FUNCTION", q + ["FIB(25)"]),
        ("collatz", "WHILE, IF, MOD, DIV: Collatz steps of 1..30000", q + ["COLLATZ(30000)"]),
        ("sinsum", "SUM(SIN(i)/i, i, 1, 500000)", [qk, "-e", "SUM(SIN(i)/i, i, 1, 500000)"]),
        ("ack", "ACK(2, 300) recursion", q + ["ACK(2, 300)"]),
        ("singrid", "nested FOR 600x600 calling SIN", q + ["SINGRID(600)"]),
        ("loop", "FOR loop of 10^6 s = s + i*i in a FUNCTION", q + ["LOOP(1000000)"]),
        ("deep", "1000 recursions 300 deep", q + ["DEEP(1000)"]),
        ("grid", "nested FOR 700x700 calling a FUNCTION", q + ["GRID(700)"]),
        ("libsum", "SUM(SIN(i)*LN(i), i, 1, 500000)",
         [qk, "-e", "SUM(SIN(i)*LN(i), i, 1, 500000)"]),
        ("sieve", "s[q] = FALSE over a list of 20,000 (a sieve)", q + ["SIEVE(20000)"]),
    ]
    out = [(n, w, mine, py(n), lua(n)) for n, w, mine in rows]
    out += [("grow%d" % k, "a list of %d grown by l = l \\| (i)" % k, q + ["GROW(%d)" % k],
             py("grow", k), lua("grow", k)) for k in GROW_SIZES]
    out.append(("start", "start-up: qk -e 1 (against bc -l reading 1+1)", [qk, "-e", "1"],
                [BC, "-l", "<" + BC_INPUT], [LUA, "-e", LUA_SRC["start"]]))
    return out


def check_peer(path, version_args):
    """The peer must be the system's interpreter itself (an ELF executable,
    not a script that starts another); returns its version line."""
    real = os.path.realpath(path)
    with open(real, "rb") as f:
        if f.read(4) != b"\x7fELF":
            sys.exit("%s (%s) is not an executable of its own" % (path, real))
    _, _, text, _ = run_once([path] + version_args)
    return "%s -> %s: %s" % (path, real, text.splitlines()[0] if text else "?")


def run_once(cmd):
    """Runs cmd (a last word "<FILE" is its standard input) with its output
    in a file; the time from the spawn to the end of the wait, the CPU time,
    the output and the peak resident size in KiB."""
    stdin = os.devnull
    if cmd[-1].startswith("<"):
        stdin, cmd = cmd[-1][1:], cmd[:-1]
    with tempfile.TemporaryFile() as out, open(stdin, "rb") as inp:
        actions = [(os.POSIX_SPAWN_DUP2, inp.fileno(), 0), (os.POSIX_SPAWN_DUP2, out.fileno(), 1),
                   (os.POSIX_SPAWN_DUP2, out.fileno(), 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        took = time.perf_counter() - start
        cpu = usage.ru_utime + usage.ru_stime
        out.seek(0)
        text = out.read().decode().strip()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), text))
    return took, cpu, text, usage.ru_maxrss


def same_answer(a, b):
    """Whether two printed answers agree: numbers to 2 parts in 10^6 (qk
    writes an exponent with E, a whole Real without a point), else the text
    with case ignored (TRUE and true)."""
    try:
        x, y = float(a.replace(" ", "")), float(b)
    except ValueError:
        return a.lower() == b.lower()
    return abs(x - y) <= 2e-6 * max(abs(x), abs(y), 1e-300) or abs(x - y) < 1e-12


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qk", default=os.path.join(HERE, "..", "..", "build", "qk"))
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--baseline")
    ap.add_argument("--cpus", default="2", help="cores every process is pinned to, e.g. 2 or 2,3")
    ap.add_argument("--memory", action="store_true")
    args = ap.parse_args()
    os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})
    print("pinned to cores %s; load %s" % (args.cpus, " ".join("%.2f" % x for x in os.getloadavg())))
    print(check_peer(PYTHON, ["-c", "import sys; print(sys.executable, sys.version.split()[0])"]))
    print(check_peer(LUA, ["-v"]))
    print()
    if args.memory:
        qk = os.path.abspath(args.qk)
        # GNU time reports the peak of the program itself (the spawning
        # python's own pages would count in the kernel's figure for a child).
        for n in (100000, 10000000):
            took, _, text, _ = run_once(["/usr/bin/time", "-f", "%M", qk, WORK, "-e", "LOOP(%d)" % n])
            answer, rss = text.splitlines()[0], text.splitlines()[-1]
            print("LOOP(%d): %s, %.2f s, peak resident %s KiB" % (n, answer, took, rss))
        return
    chosen = [c for c in cases(os.path.abspath(args.qk)) if not args.only or c[0] in args.only]
    base = {c[0]: c[2] for c in cases(os.path.abspath(args.baseline))} if args.baseline else {}
    times = {c[0]: ([], [], [], []) for c in chosen}
    cpus = {c[0]: ([], [], [], []) for c in chosen}
    outputs = {}
    for _ in range(args.rounds):
        for name, _, mine, theirs, lua in chosen:
            sides = [(0, mine), (1, theirs), (2, lua)] + ([(3, base[name])] if name in base else [])
            for side, cmd in sides:
                took, cpu, out, _ = run_once(cmd)
                times[name][side].append(took)
                cpus[name][side].append(cpu)
                outputs[(name, side)] = out
    head = "| case | qk | python3 (bc) | lua5.4 | qk / python3 | (CPU time) | qk / lua5.4 |"
    if base:
        head += " baseline qk | baseline / python3 |"
    print(head + " answers |")
    print("|---" * (head.count("|")) + "|")
    differ = False
    med = {}
    for name, what, _, _, _ in chosen:
        a, b, c = (statistics.median(times[name][k]) for k in range(3))
        ca, cb = statistics.median(cpus[name][0]), statistics.median(cpus[name][1])
        med[name] = a
        row = "| %s | %.1f ms | %.1f ms | %.1f ms | %.2f | %.2f | %.2f |" % (
            what, a * 1000, b * 1000, c * 1000, a / b, ca / cb if cb else 0, a / c)
        if base:
            d = statistics.median(times[name][3])
            row += " %.1f ms | %.2f |" % (d * 1000, d / b)
        mine = outputs[(name, 0)]
        agree = name == "start" or all(same_answer(mine, outputs[(name, k)]) for k in (1, 2))
        differ |= not agree
        shown = mine if agree else "DIFFER: %s / %s / %s" % (
            mine, outputs[(name, 1)], outputs[(name, 2)])
        print(row + " %s |" % shown)
    grown = ["grow%d" % k for k in GROW_SIZES]
    if all(g in med for g in grown):
        per = (med[grown[-1]] / med[grown[0]]) ** (1 / (len(grown) - 1))
        print("\nthe grown list: time per doubling %s to %s: %.2f" % (
            GROW_SIZES[0], GROW_SIZES[-1], per))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
