#!/usr/bin/env python3
"""Exported pictures as a user gets them: SVG read by a real XML parser, PDF
rendered by pdftoppm, PNG decoded, each looked at where the curve, the
ground and the tick numbers must be. Usage: export_test.py QK"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

QK = os.path.abspath(sys.argv[1])
DIR = tempfile.mkdtemp(prefix="qk-export-")
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(name)
        print("FAIL:", name, detail)


def qk(*args, entries=()):
    cmd = [QK]
    for e in entries:
        cmd += ["-e", e]
    cmd += list(args)
    return subprocess.run(cmd, cwd=DIR, capture_output=True, text=True, timeout=60)


def path(name):
    return os.path.join(DIR, name)


def read_png(name):
    """(width, height, rows of (r, g, b)) of an 8-bit non-interlaced PNG."""
    data = open(path(name), "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        row = []
        for x in range(width):
            if colour in (0, 3) and depth < 8:
                byte = line[x * depth // 8]
                index = (byte >> (8 - depth - (x * depth) % 8)) & ((1 << depth) - 1)
                grey = index * 255 // ((1 << depth) - 1)
                row.append(palette[index] if colour == 3 else (grey, grey, grey))
            else:
                row.append(tuple(line[x * channels:x * channels + 3]))
        rows.append(row)
    return width, height, rows


def dark(rgb):
    return sum(rgb) < 3 * 160


def ink_near(rows, x, y, reach=3, test=dark):
    return any(test(rows[j][i]) for j in range(max(0, y - reach), min(len(rows), y + reach + 1))
               for i in range(max(0, x - reach), min(len(rows[0]), x + reach + 1)))


def svg_root(name):
    return ET.parse(path(name)).getroot()


NS = "{http://www.w3.org/2000/svg}"

# ---- A curve in the paper style, to all three formats at one size --------------------
r = qk("--svg", path("c%d.svg"), "--pdf", path("c%d.pdf"), "--png", path("c%d.png"),
       "--png-size", "800x600", "--paper", entries=["GRAPH(SIN(x), x)"])
check("curve run", r.returncode == 0, r.stderr)
root = svg_root("c1.svg")
check("svg is svg", root.tag == NS + "svg", root.tag)
check("svg size", root.get("width") == "800pt" and root.get("height") == "600pt",
      (root.get("width"), root.get("height")))
strokes = [p for p in root.iter(NS + "path") if "stroke:rgb(0%,0%,0%)" in (p.get("style") or "")]
longest = max((len(p.get("d", "").split(" L ")) for p in strokes), default=0)
check("svg: the curve is one black line of many points", longest > 200, longest)

w, h, rows = read_png("c1.png")
check("png at --png-size", (w, h) == (800, 600), (w, h))
# SIN(x) in the window -10..10 by -10..10: its top at x = pi/2, y = 1.
cx, cy = round((3.14159 / 2 + 10) / 20 * 800), round((10 - 1) / 20 * 600)
check("png: ink on the curve", ink_near(rows, cx, cy), rows[cy][cx])
check("png: paper ground off the curve", rows[150][600] == (255, 255, 255), rows[150][600])

if shutil.which("pdftoppm"):
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", path("c1.pdf"), path("c1-pdf")],
                   check=True)
    w, h, rows = read_png("c1-pdf.png")
    check("pdf page size", (w, h) == (800, 600), (w, h))
    check("pdf: ink on the curve", ink_near(rows, cx, cy), rows[cy][cx])
    check("pdf: paper ground off the curve", not dark(rows[150][600]), rows[150][600])
else:
    print("pdf checks skipped: no pdftoppm")

# ---- A 3-D surface, SVG and PDF --------------------------------------------------------
r = qk("--svg", path("s.svg"), "--pdf", path("s.pdf"), "--paper",
       entries=["GRAPH3D(x*y, x, -1, 1, y, -1, 1)"])
check("surface run", r.returncode == 0, r.stderr)
paths = list(svg_root("s.svg").iter(NS + "path"))
check("svg surface: a path for each quadrilateral", len(paths) > 200, len(paths))
if shutil.which("pdftoppm"):
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", path("s.pdf"), path("s-pdf")],
                   check=True)
    w, h, rows = read_png("s-pdf.png")
    check("pdf surface: ink in the middle", ink_near(rows, w // 2, h // 2, reach=12), (w, h))
    check("pdf surface: paper in the corner", rows[2][2] == (255, 255, 255), rows[2][2])

# ---- Paper colours: every colour reads on white -------------------------------------
# A line of each colour 1..15 at y = c - 7.5 (export y = (17.5 - c) * 24);
# drawn again, each keeps the colour SETCOLOR gave it, as VARYLINE counts
# curves afresh after SETCOLOR.
entries = []
for c in range(1, 16):
    entries += ["SETCOLOR(%d)" % c, "GRAPH(0*x %+g, x)" % (c - 7.5)]
r = qk("--png", path("y.png"), "--png-size", "640x480", "--paper", entries=entries)
w, h, rows = read_png("y.png")
inks = set()
for c in range(1, 16):
    y = round((17.5 - c) * 24)
    line = [rows[j][100] for j in range(y - 3, y + 4) if rows[j][100] != (255, 255, 255)]
    darkest = min(line, key=lambda p: 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2],
                  default=(255, 255, 255))
    check("paper: colour %d shows and reads on white" % c,
          0.2126 * darkest[0] + 0.7152 * darkest[1] + 0.0722 * darkest[2] < 170, darkest)
    inks.add(rows[y][100])
check("paper: fifteen colours stay apart", len(inks) == 15, inks)
r = qk("--png", path("t.png"), "--png-size", "640x480", "--paper",
       entries=["GRAPH(0*x + 8, x)", "WRITE@(2, -5, 'hello', 2)"])
w, h, rows = read_png("t.png")
# WRITE@ puts the text's bottom left at (2, -5): export (384, 360), 5 cells of 16.
check("paper: a text where WRITE@ put it",
      any(dark(rows[y][x]) for y in range(346, 360) for x in range(386, 462)))
check("paper: nothing of the text elsewhere",
      not any(dark(rows[y][x]) for y in range(346, 360) for x in range(470, 600)))
# Ticks at round steps (5 here) with their numbers: under the tick at x = 5
# (export x 480, the axis at y 240) a number; half-way to the next tick none.
check("paper: a number under the tick at 5",
      any(dark(rows[y][x]) for y in range(245, 262) for x in range(474, 487)))
check("paper: no number between ticks",
      not any(dark(rows[y][x]) for y in range(245, 262) for x in range(550, 570)))
check("paper: the axes are black", rows[240][560] == (0, 0, 0) and rows[100][320] == (0, 0, 0),
      (rows[240][560], rows[100][320]))

# Black ink on a white background: the screen picture cannot show it (the
# background's index), the export must.
entries = ["SETCOLOR(1)", "SETBKCOLOR(15)", "SETCOLOR(0)", "GRAPH(0*x - 5, x)"]
r = qk("--png", path("b.png"), "--png-size", "640x480", entries=entries)
w, h, rows = read_png("b.png")
check("black on white: ground is white", rows[100][100] == (255, 255, 255), rows[100][100])
check("black on white: the line is black", ink_near(rows, 100, 360, reach=2,
                                                    test=lambda c: c == (0, 0, 0)), rows[360][100])
# Printed in the paper style (the print form is 1280 x 960, one bit a pixel)
# the black line is ink; printed from the screen's pixels it was lost.
r = qk("--paper", entries=entries + ["FSAVEGRAPH('print.qk')"])
w, h, rows = read_png("print.qk")
check("paper print form: the black line is ink", (w, h) == (1280, 960) and
      ink_near(rows, 200, 720, reach=3, test=lambda c: c == (0, 0, 0)), (w, h))
check("paper print form: white is paper", rows[200][200] == (255, 255, 255), rows[200][200])
# From the pixels (no paper style) a white background is paper too, not a black page.
r = qk(entries=entries + ["SETCOLOR(14)", "GRAPH(0*x + 5, x)", "FSAVEGRAPH('pixels.qk')"])
w, h, rows = read_png("pixels.qk")
check("print form of a white background: paper", rows[200][200] == (255, 255, 255), rows[200][200])
check("print form of a white background: the yellow line is ink",
      ink_near(rows, 200, 240, reach=3, test=lambda c: c == (0, 0, 0)))

# ---- Square scale: the window widens to the picture's shape --------------------------
r = qk("--png", path("q.png"), "--png-size", "800x400", "--square", "--paper",
       entries=["GRAPH(x, x)"])
w, h, rows = read_png("q.png")
# x from -20 to 20 now: y = x leaves the top at x = 10, export x 600.
check("square: y = x meets the top at x = 10", ink_near(rows, 600, 3, reach=4))
check("square: not at the corner", not ink_near(rows, 796, 3, reach=3))

# ---- SAVEGRAPH: the name's ending picks the format ------------------------------------
r = qk(entries=["GRAPH(x^2, x)", "SAVEGRAPH('g.SVG')", "FSAVEGRAPH('p.pdf')", "SAVEGRAPH('g.qk')"],
       *["--png", path("after.png")])
check("savegraph run", r.returncode == 0 and "Graph saved in g.SVG" in r.stdout, r.stdout + r.stderr)
check("SAVEGRAPH .SVG is SVG", svg_root("g.SVG").tag == NS + "svg")
check("FSAVEGRAPH .pdf is PDF", open(path("p.pdf"), "rb").read(5) == b"%PDF-")
check("SAVEGRAPH other names: the graph file", b"qkGs" in open(path("g.qk"), "rb").read())
# The picture on the screen is as it was after the export drew it again.
qk("--png", path("plain.png"), entries=["GRAPH(x^2, x)"])
check("export leaves the picture alone", read_png("after.png") == read_png("plain.png"))
if shutil.which("pdftoppm"):
    subprocess.run(["pdftoppm", "-r", "72", "-png", "-singlefile", path("p.pdf"), path("p-pdf")],
                   check=True)
    w, h, rows = read_png("p-pdf.png")
    check("FSAVEGRAPH pdf is on paper", rows[100][100] == (255, 255, 255), rows[100][100])

# A loaded picture has no recorded commands: exported as its pixels.
qk("--png", path("screen.png"), entries=["GRAPH(SIN(x), x)", "SAVEGRAPH('l.qk')"])
qk("--png", path("loaded.png"), "--png-size", "1280x960", entries=["LOADGRAPH('l.qk')"])
_, _, small = read_png("screen.png")
w, h, big = read_png("loaded.png")
same = all(big[2 * y + 1][2 * x + 1] == small[y][x] for y in range(0, 480, 7) for x in range(0, 640, 5))
check("loaded picture exports as its pixels", (w, h) == (1280, 960) and same)

# ---- Errors ---------------------------------------------------------------------------
for bad in ["10x10", "800", "800x600x2", "abcxdef", "9000x100"]:
    r = qk("--png-size", bad, entries=["1"])
    check("bad --png-size " + bad, r.returncode == 2 and "--png-size needs" in r.stderr, r.stderr)
r = qk(entries=["SAVEGRAPH('none.svg')"])
check("no graph to export", "There is no graph to save: draw one first" in r.stdout + r.stderr,
      r.stdout + r.stderr)
r = qk(entries=["GRAPH(x, x)", "SAVEGRAPH('missing/dir/x.pdf')"])
check("unwritable export", "Error in writing file" in r.stdout + r.stderr, r.stdout + r.stderr)
check("no temporary left", not os.path.exists(path("missing")))
r = qk("--svg", path("nodir/x.svg"), entries=["GRAPH(x, x)"])
check("unwritable --svg: a line on standard error", "Cannot write" in r.stderr, r.stderr)

shutil.rmtree(DIR) if not os.environ.get("KEEP") else print(DIR)
sys.exit(1 if failures else 0)
