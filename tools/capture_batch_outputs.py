#!/usr/bin/env python3
"""Runs every entry of the test tables (the first text of each {"...", ...} row
under tests/) through `qk -e`, one process each, and prints one record per
entry: the entry, the exit status, standard output and standard error.
Entries that draw random numbers are left out. Two builds behave the same on
these entries when their outputs are byte-identical:

    python3 tools/capture_batch_outputs.py OLD/qk OLD_TREE > old.txt
    python3 tools/capture_batch_outputs.py build/qk OLD_TREE > new.txt
    cmp old.txt new.txt
"""
import concurrent.futures as cf
import glob
import os
import re
import subprocess
import sys
import tempfile
qk, root = os.path.abspath(sys.argv[1]), sys.argv[2]
pat = re.compile(r'\{\s*"((?:[^"\\]|\\.)*)"\s*,')
def unescape(s):
    out = bytearray(); i = 0
    while i < len(s):
        c = s[i]
        if c == '\\' and i + 1 < len(s):
            n = s[i+1]
            if n == 'x':
                m = re.match(r'[0-9a-fA-F]{1,2}', s[i+2:]); out.append(int(m.group(0), 16)); i += 2 + len(m.group(0)); continue
            out += {'n': b'\n', 't': b'\t', '\\': b'\\', '"': b'"', "'": b"'", '0': b'\0'}.get(n, n.encode()); i += 2; continue
        out += c.encode('latin-1', 'replace'); i += 1
    return bytes(out)
entries = []
for f in sorted(glob.glob(os.path.join(root, 'tests/*/*.cpp'))):
    for m in pat.finditer(open(f, encoding='latin-1').read()):
        e = unescape(m.group(1))
        if e and b"RANDOM" not in e.upper() and b"\0" not in e and b'\n' not in e and e not in entries:
            entries.append(e)
# Each entry runs in a fresh working directory of its own, so that entries
# that write files do not race each other and every run reads the same.
def run(e):
    with tempfile.TemporaryDirectory(prefix='qk-capture-') as workdir:
        try:
            p = subprocess.run([qk, '-e', e], stdin=subprocess.DEVNULL, capture_output=True, timeout=10, cwd=workdir)
            return e, p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            return e, 'timeout', b'', b''
with cf.ThreadPoolExecutor(6) as ex:
    res = list(ex.map(run, entries))
out = sys.stdout.buffer
for e, rc, so, se in res:
    out.write(b'== ' + e + b'\nrc ' + str(rc).encode() + b'\n' + so + b'-- stderr\n' + se)
print(f'{len(entries)} entries', file=sys.stderr)
