#!/usr/bin/env python3
"""Draws the program's icon (resources/images/lanyi.svg).

Mountains in the evening mist as on the splash screen, with a crate of goods
in front: a dark blue rounded tile that still reads at 16 pixels. The build
renders the PNG sizes of the desktop's icon theme from this file. Run it
again after changing the picture and commit the file it writes.
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "images", "lanyi.svg")

# The tile; Qt's SVG renderer has no clip paths, so the layers are closed
# along the tile's own outline instead.
X0, Y0, S, R = 12, 10, 232, 50
X1, Y1 = X0 + S, Y0 + S


def inset(y):
    """How far the tile's edge lies inside its box at height y (rounded corners)."""
    if y < Y0 + R:
        d = Y0 + R - y
    elif y > Y1 - R:
        d = y - (Y1 - R)
    else:
        return 0.0
    return R - math.sqrt(max(R * R - d * d, 0.0))


def f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


def layer(ridge, fill, opacity=None):
    """A band of land: the ridge from the left edge to the right edge, then
    down the right side and along the rounded bottom back to the left."""
    (ly, *_), ry = ridge[0], ridge[-1]
    d = f"M{f(X0 + inset(ly))} {f(ly)}"
    for x, y in ridge[1:-1]:
        d += f" L{f(x)} {f(y)}"
    d += f" L{f(X1 - inset(ry))} {f(ry)}"
    if ry < Y1 - R:
        d += f" L{X1} {Y1 - R}"
    d += f" A{R} {R} 0 0 1 {X1 - R} {Y1} H{X0 + R} A{R} {R} 0 0 1 {X0} {Y1 - R}"
    d += " Z"
    extra = f' opacity="{opacity}"' if opacity is not None else ""
    return f'<path d="{d}" fill="{fill}"{extra}/>'


def ridge(y_left, peaks, y_right):
    return [(y_left,)] + peaks + [y_right]


def mist(y, h, opacity):
    top, bottom = y, y + h
    pts = [(X0 + inset(top), top), (X1 - inset(top), top), (X1 - inset(bottom), bottom), (X0 + inset(bottom), bottom)]
    d = "M" + " L".join(f"{f(x)} {f(yy)}" for x, yy in pts) + " Z"
    return f'<path d="{d}" fill="#ffffff" opacity="{opacity}"/>'


def svg():
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "<defs>",
        '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#3a6cb8"/><stop offset="1" stop-color="#142b57"/></linearGradient>',
        '<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">'
        '<stop offset="0" stop-color="#fff6cf" stop-opacity="0.75"/>'
        '<stop offset="1" stop-color="#fff6cf" stop-opacity="0"/></radialGradient>',
        '<linearGradient id="crate" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#f7b356"/><stop offset="1" stop-color="#e08a2c"/></linearGradient>',
        "</defs>",
        f'<rect x="{X0}" y="{Y0 + 6}" width="{S}" height="{S}" rx="{R}" fill="#000000" opacity="0.18"/>',
        f'<rect x="{X0}" y="{Y0}" width="{S}" height="{S}" rx="{R}" fill="url(#sky)"/>',
        '<circle cx="180" cy="70" r="38" fill="url(#glow)"/>',
        '<circle cx="180" cy="70" r="20" fill="#fbeebb"/>',
        layer(ridge(166, [(66, 92), (106, 130), (150, 78)], 166), "#9db7dd"),
        mist(138, 16, 0.35),
        layer(ridge(198, [(70, 142), (118, 178), (170, 134)], 198), "#4f74ad"),
        mist(200, 12, 0.22),
        layer(ridge(226, [(90, 196), (160, 214)], 190), "#2a4a80"),
        # The crate: body, lid and the tape across it.
        '<rect x="76" y="142" width="104" height="82" rx="8" fill="url(#crate)" stroke="#8a4a12" stroke-width="5"/>',
        '<rect x="76" y="142" width="104" height="22" rx="8" fill="#c9741f" stroke="#8a4a12" stroke-width="5"/>',
        '<rect x="116" y="142" width="24" height="82" fill="#fde7bf" stroke="#8a4a12" stroke-width="4"/>',
        "</svg>",
    ]
    return "\n".join(parts) + "\n"


def main():
    with open(OUT, "w", encoding="utf-8") as out:
        out.write(svg())
    print(os.path.normpath(OUT))


if __name__ == "__main__":
    main()
