#!/usr/bin/env python3
"""Draws the navigation panel's pictures as SVG files (resources/images/nav).

Each picture is a rounded tile in the colour of its section with a white
glyph; reports carry a small badge naming what they summarise. Run it again
after changing a glyph and commit the files it writes.
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images", "nav")

COLOURS = {
    "master": ("#34b3a0", "#1d7f71"),
    "stock": ("#4a8fe0", "#2a5faa"),
    "count": ("#f5a64a", "#d9762a"),
    "report": ("#8a74e8", "#5a45c0"),
    "system": ("#6f8596", "#46596a"),
    "golive": ("#5cb85c", "#2f8a36"),
}

W = 'fill="#ffffff"'
WS = 'fill="none" stroke="#ffffff" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def ws(w=4):
    return WS.format(w=w)


# ---- glyphs: SVG fragments in a 64 x 64 box -------------------------------

def doc(x=18, y=12, w=28, h=38, lines=3):
    f = 8
    s = (f'<path d="M{x} {y} h{w - f} l{f} {f} v{h - f} h-{w} z" {W} opacity="0.95"/>'
         f'<path d="M{x + w - f} {y} v{f} h{f}" fill="#dfe6ee"/>')
    for i in range(lines):
        ly = y + 14 + i * 7
        s += f'<rect x="{x + 5}" y="{ly}" width="{w - 10 - (i % 2) * 6}" height="3" rx="1.5" fill="#9fb0c2"/>'
    return s


def tray(y=44):
    return f'<path d="M12 {y} v8 h40 v-8" {ws(4)}/>'


GLYPHS = {}


def glyph(name):
    def deco(fn):
        GLYPHS[name] = fn
        return fn
    return deco


@glyph("stockin")
def _():
    return tray() + f'<path d="M32 10 v28 M21 28 l11 11 l11 -11" {ws(5)}/>'


@glyph("stockout")
def _():
    return tray() + f'<path d="M32 39 v-28 M21 21 l11 -11 l11 11" {ws(5)}/>'


@glyph("transfer")
def _():
    return (f'<rect x="8" y="14" width="16" height="14" rx="2" {W}/>'
            f'<rect x="40" y="36" width="16" height="14" rx="2" {W}/>'
            f'<path d="M28 20 h20 l-5 -5 M48 20 l-5 5 M36 44 h-20 l5 -5 M16 44 l5 5" {ws(3.5)}/>')


def gear(cx, cy, r, teeth=8):
    import math
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.78
        for da in (-0.17, 0.17):
            pts.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts) + " Z"
    return f'<path d="{d}" {W}/><circle cx="{cx}" cy="{cy}" r="{r * 0.32:.1f}" fill="#5a6b7c"/>'


@glyph("assembly")
def _():
    return gear(25, 26, 14) + gear(43, 42, 11, 7)


@glyph("stocktake")
def _():
    return (f'<rect x="15" y="12" width="34" height="42" rx="4" {W}/>'
            f'<rect x="24" y="8" width="16" height="8" rx="3" fill="#dfe6ee"/>'
            f'<path d="M22 34 l7 7 l13 -14" fill="none" stroke="#d9762a" stroke-width="5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


@glyph("stocktake_start")
def _():
    return f'<circle cx="32" cy="32" r="21" {ws(4)}/><path d="M26 21 v22 l18 -11 z" {W}/>'


@glyph("stocktake_end")
def _():
    return f'<circle cx="32" cy="32" r="21" {ws(4)}/><rect x="23" y="23" width="18" height="18" rx="2" {W}/>'


@glyph("monthend")
def _():
    return (f'<rect x="11" y="14" width="42" height="38" rx="4" {W}/>'
            f'<rect x="11" y="14" width="42" height="10" rx="4" fill="#dfe6ee"/>'
            f'<path d="M20 10 v8 M44 10 v8" {ws(4)}/>'
            f'<path d="M23 38 l6 6 l12 -12" fill="none" stroke="#2a5faa" stroke-width="4.5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def person(cx, cy, s=1.0):
    return (f'<circle cx="{cx}" cy="{cy - 9 * s:.1f}" r="{7 * s:.1f}" {W}/>'
            f'<path d="M{cx - 12 * s:.1f} {cy + 12 * s:.1f} a{12 * s:.1f} {12 * s:.1f} 0 0 1 {24 * s:.1f} 0 z" {W}/>')


@glyph("depart")
def _():
    return (f'<rect x="24" y="9" width="16" height="12" rx="2" {W}/>'
            f'<path d="M32 21 v8 M15 37 v-8 h34 v8 M32 29 v8" {ws(3)}/>'
            f'<rect x="7" y="37" width="16" height="12" rx="2" {W}/><rect x="24" y="37" width="16" height="12" rx="2" {W}/>'
            f'<rect x="41" y="37" width="16" height="12" rx="2" {W}/>')


@glyph("employee")
def _():
    return (f'<rect x="10" y="14" width="44" height="34" rx="4" {W}/>'
            f'<circle cx="24" cy="28" r="5" fill="#1d7f71"/><path d="M16 42 a8 7 0 0 1 16 0 z" fill="#1d7f71"/>'
            f'<rect x="36" y="24" width="13" height="3" rx="1.5" fill="#9fb0c2"/>'
            f'<rect x="36" y="31" width="10" height="3" rx="1.5" fill="#9fb0c2"/>')


@glyph("company")
def _():
    return (f'<path d="M10 52 v-30 l14 -8 v38 z" {W}/><rect x="26" y="18" width="28" height="34" rx="2" {W}/>'
            + "".join(f'<rect x="{31 + c * 10}" y="{23 + r * 9}" width="6" height="5" fill="#1d7f71"/>'
                      for c in range(2) for r in range(3)))


@glyph("producttype")
def _():
    return (f'<path d="M10 12 h20 l24 24 l-18 18 l-24 -24 z" {W}/>'
            f'<circle cx="19" cy="21" r="4" fill="#1d7f71"/>'
            f'<path d="M27 33 l12 12 M33 27 l12 12" stroke="#9fb0c2" stroke-width="3" stroke-linecap="round"/>')


def box(x, y, s):
    return (f'<path d="M{x} {y + 8 * s:.1f} l{16 * s:.1f} -{8 * s:.1f} l{16 * s:.1f} {8 * s:.1f} '
            f'v{18 * s:.1f} l-{16 * s:.1f} {8 * s:.1f} l-{16 * s:.1f} -{8 * s:.1f} z" {W}/>'
            f'<path d="M{x} {y + 8 * s:.1f} l{16 * s:.1f} {8 * s:.1f} l{16 * s:.1f} -{8 * s:.1f} M{x + 16 * s:.1f} '
            f'{y + 16 * s:.1f} v{18 * s:.1f}" fill="none" stroke="#9fb0c2" stroke-width="2"/>')


@glyph("product")
def _():
    return box(16, 12, 1.0)


@glyph("warehouse")
def _():
    return (f'<path d="M8 28 l24 -16 l24 16 v24 h-48 z" {W}/>'
            f'<rect x="20" y="34" width="24" height="18" fill="#1d7f71"/>'
            f'<path d="M20 40 h24 M20 46 h24" stroke="#ffffff" stroke-width="2"/>')


@glyph("iotype")
def _():
    return (f'<path d="M22 52 v-36 M12 26 l10 -10 l10 10" {ws(5)}/>'
            f'<path d="M42 12 v36 M32 38 l10 10 l10 -10" {ws(5)}/>')


@glyph("openingstock")
def _():
    return (box(8, 22, 0.8) + box(30, 22, 0.8) + box(19, 6, 0.7) +
            f'<path d="M50 6 v14" stroke="#ffffff" stroke-width="3"/><path d="M50 6 h10 l-3 4 l3 4 h-10 z" {W}/>')


@glyph("parameters")
def _():
    return (f'<path d="M14 16 h36 M14 32 h36 M14 48 h36" {ws(4)}/>'
            f'<circle cx="24" cy="16" r="6" fill="#46596a" stroke="#ffffff" stroke-width="4"/>'
            f'<circle cx="42" cy="32" r="6" fill="#46596a" stroke="#ffffff" stroke-width="4"/>'
            f'<circle cx="30" cy="48" r="6" fill="#46596a" stroke="#ffffff" stroke-width="4"/>')


@glyph("companyinfo")
def _():
    return (f'<rect x="14" y="10" width="26" height="44" rx="2" {W}/>'
            + "".join(f'<rect x="{19 + c * 9}" y="{15 + r * 9}" width="6" height="5" fill="#46596a"/>'
                      for c in range(2) for r in range(4))
            + f'<circle cx="46" cy="44" r="11" fill="#46596a" stroke="#ffffff" stroke-width="3"/>'
              f'<rect x="44.5" y="42" width="3" height="8" fill="#ffffff"/><circle cx="46" cy="38.5" r="2" {W}/>')


@glyph("roles")
def _():
    return (f'<path d="M32 8 l20 8 v14 c0 12 -8 20 -20 26 c-12 -6 -20 -14 -20 -26 v-14 z" {W}/>'
            f'<path d="M23 31 l7 7 l12 -13" fill="none" stroke="#46596a" stroke-width="4.5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


@glyph("users")
def _():
    return person(40, 34, 0.85) + person(24, 32, 1.05)


def key(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="9" {ws(4.5)}/>'
            f'<path d="M{x + 8} {y + 6} l18 18 M{x + 19} {y + 17} l5 -5 M{x + 23} {y + 21} l4 -4" {ws(4.5)}/>')


@glyph("password")
def _():
    return key(22, 22)


def cylinder(x, y, w, h):
    rx, ry = w / 2, 5
    return (f'<path d="M{x} {y} v{h} a{rx} {ry} 0 0 0 {w} 0 v-{h}" {W}/>'
            f'<ellipse cx="{x + rx}" cy="{y}" rx="{rx}" ry="{ry}" fill="#dfe6ee"/>'
            f'<path d="M{x} {y + h / 2} a{rx} {ry} 0 0 0 {w} 0" fill="none" stroke="#9fb0c2" stroke-width="2"/>')


@glyph("backup")
def _():
    return cylinder(10, 16, 28, 30) + f'<path d="M48 12 v26 M40 30 l8 8 l8 -8" {ws(4.5)}/>'


@glyph("restore")
def _():
    return (cylinder(10, 16, 28, 30) +
            f'<path d="M52 30 a9 9 0 1 1 -4 -8" {ws(4)}/><path d="M49 15 v8 h-8" {ws(4)}/>')


@glyph("golive")
def _():
    return (f'<path d="M16 56 v-46" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M18 12 h30 l-7 9 l7 9 h-30 z" {W}/>'
            f'<path d="M26 44 l6 6 l12 -12" fill="none" stroke="#ffffff" stroke-width="4.5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


@glyph("lock")
def _():
    return (f'<path d="M22 28 v-6 a10 10 0 0 1 20 0 v6" {ws(5)}/>'
            f'<rect x="14" y="28" width="36" height="26" rx="4" {W}/>'
            f'<circle cx="32" cy="39" r="3.5" fill="#46596a"/><rect x="30.5" y="40" width="3" height="8" fill="#46596a"/>')


# ---- report pictures: a sheet with a chart or lines, and a badge -----------

def sheet_summary():
    return (f'<rect x="10" y="8" width="38" height="46" rx="3" {W}/>'
            f'<rect x="16" y="34" width="6" height="14" fill="#8a74e8"/><rect x="25" y="24" width="6" height="24" fill="#5a45c0"/>'
            f'<rect x="34" y="29" width="6" height="19" fill="#8a74e8"/><rect x="15" y="14" width="22" height="3" rx="1.5" fill="#9fb0c2"/>')


def sheet_detail():
    s = f'<rect x="10" y="8" width="38" height="46" rx="3" {W}/>'
    for i in range(6):
        s += f'<rect x="15" y="{15 + i * 6}" width="5" height="3" fill="#8a74e8"/>'
        s += f'<rect x="23" y="{15 + i * 6}" width="{20 - (i % 3) * 4}" height="3" rx="1.5" fill="#9fb0c2"/>'
    return s


BADGES = {
    "warehouse": '<path d="M-8 -1 l8 -6 l8 6 v8 h-16 z" fill="#5a45c0"/>',
    "depart": '<rect x="-3" y="-8" width="6" height="5" fill="#5a45c0"/><path d="M0 -3 v3 M-6 3 v-3 h12 v3" '
              'stroke="#5a45c0" stroke-width="1.8" fill="none"/><rect x="-9" y="3" width="6" height="5" fill="#5a45c0"/>'
              '<rect x="3" y="3" width="6" height="5" fill="#5a45c0"/>',
    "company": '<path d="M-8 8 v-10 l5 -3 v13 z" fill="#5a45c0"/><rect x="-1" y="-6" width="9" height="14" fill="#5a45c0"/>',
    "type": '<path d="M-8 -8 h7 l9 9 l-7 7 l-9 -9 z" fill="#5a45c0"/><circle cx="-4.5" cy="-4.5" r="1.8" fill="#ffffff"/>',
    "product": '<path d="M-8 -3 l8 -5 l8 5 v9 l-8 4 l-8 -4 z" fill="#5a45c0"/>',
}


def badge(kind):
    return (f'<g transform="translate(47 47)"><circle r="13" fill="#ffffff" stroke="#5a45c0" stroke-width="2"/>'
            f'{BADGES[kind]}</g>')


for kind in BADGES:
    GLYPHS[f"rep_sum_{kind}"] = (lambda k: lambda: sheet_summary() + badge(k))(kind)
    GLYPHS[f"rep_det_{kind}"] = (lambda k: lambda: sheet_detail() + badge(k))(kind)


@glyph("rep_current")
def _():
    return sheet_detail() + '<g transform="translate(47 47)"><circle r="13" fill="#ffffff" stroke="#5a45c0" ' \
                            'stroke-width="2"/><path d="M-8 -3 l8 -5 l8 5 v9 l-8 4 l-8 -4 z" fill="#5a45c0"/></g>'


@glyph("rep_distribution")
def _():
    return (f'<circle cx="30" cy="32" r="22" {W}/>'
            f'<path d="M30 32 v-22 a22 22 0 0 1 19 33 z" fill="#5a45c0"/>'
            f'<path d="M30 32 l19 11 a22 22 0 0 1 -30 8 z" fill="#b4a8f0"/>')


@glyph("rep_high")
def _():
    return (f'<path d="M8 54 h48" {ws(3)}/><rect x="12" y="36" width="9" height="16" {W}/>'
            f'<rect x="25" y="26" width="9" height="26" {W}/><rect x="38" y="14" width="9" height="38" {W}/>'
            f'<path d="M8 22 h50" stroke="#ffd166" stroke-width="3" stroke-dasharray="5 3"/>')


@glyph("rep_low")
def _():
    return (f'<path d="M8 54 h48" {ws(3)}/><rect x="12" y="20" width="9" height="32" {W}/>'
            f'<rect x="25" y="34" width="9" height="18" {W}/><rect x="38" y="44" width="9" height="8" {W}/>'
            f'<path d="M8 38 h50" stroke="#ffd166" stroke-width="3" stroke-dasharray="5 3"/>')


CATEGORY = {
    "stockin": "stock", "stockout": "stock", "transfer": "stock", "assembly": "stock",
    "stocktake": "count", "stocktake_start": "count", "stocktake_end": "count", "monthend": "stock",
    "depart": "master", "employee": "master", "company": "master", "producttype": "master",
    "product": "master", "warehouse": "master", "iotype": "master", "openingstock": "master",
    "parameters": "system", "companyinfo": "system", "roles": "system", "users": "system",
    "password": "system", "backup": "system", "restore": "system", "lock": "system",
    "golive": "golive",
}


def tile(name, body, category):
    top, bottom = COLOURS[category]
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient></defs>
<rect x="1" y="2" width="62" height="62" rx="13" fill="#000000" opacity="0.12"/>
<rect x="0" y="0" width="62" height="62" rx="13" fill="url(#g)"/>
<path d="M13 1 h36 a12 12 0 0 1 12 12 v6 c-18 6 -42 6 -60 0 v-6 a12 12 0 0 1 12 -12 z" fill="#ffffff" opacity="0.14"/>
<g transform="translate(-1 -1)">{body}</g>
</svg>
'''


def plain(body, size=64):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 64 64">'
            f'{body}</svg>\n')


def central_stock():
    """The large picture of the stock-work page: a warehouse with stacked goods."""
    boxes = ""
    for (x, y) in [(70, 118), (102, 118), (134, 118), (86, 94), (118, 94), (102, 70)]:
        boxes += (f'<rect x="{x}" y="{y}" width="30" height="24" rx="2" fill="#e9b872" stroke="#b07d35" stroke-width="2"/>'
                  f'<path d="M{x + 11} {y} v8 h8 v-8" fill="#f6d9a6"/>')
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="240" height="180" viewBox="0 0 240 180">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#dcebfb"/><stop offset="1" stop-color="#f5f9fe"/></linearGradient>
<linearGradient id="roof" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4a8fe0"/><stop offset="1" stop-color="#2a5faa"/></linearGradient>
</defs>
<rect x="0" y="0" width="240" height="180" rx="18" fill="url(#sky)"/>
<rect x="10" y="150" width="220" height="14" rx="4" fill="#c9d6e3"/>
<path d="M30 66 L120 20 L210 66 Z" fill="url(#roof)"/>
<rect x="40" y="64" width="160" height="88" fill="#ffffff" stroke="#9fb0c2" stroke-width="2"/>
<rect x="60" y="60" width="120" height="92" fill="#eef3f8" stroke="#9fb0c2" stroke-width="2"/>
<path d="M60 76 h120 M60 90 h120" stroke="#d4dde7" stroke-width="2"/>
{boxes}
<circle cx="120" cy="44" r="9" fill="#ffffff" opacity="0.9"/>
</svg>
'''


def main():
    os.makedirs(OUT, exist_ok=True)
    written = []
    for name, fn in GLYPHS.items():
        cat = "report" if name.startswith("rep_") else CATEGORY[name]
        written.append((f"{name}.svg", tile(name, fn(), cat)))
    # Section pictures: the glyph alone, white on the column's colour.
    for sec, g in [("sec_master", "warehouse"), ("sec_stock", "stockin"), ("sec_reports", "rep_high"),
                   ("sec_system", "parameters"), ("sec_setup", "golive"), ("sec_purchase", "stockin"),
                   ("sec_sales", "stockout"), ("sec_finance", "companyinfo")]:
        written.append((f"{sec}.svg", plain(GLYPHS[g]())))
    written.append(("central_stock.svg", central_stock()))
    for name, text in written:
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)
    print(f"{len(written)} pictures in {os.path.normpath(OUT)}", file=sys.stderr)


if __name__ == "__main__":
    main()
