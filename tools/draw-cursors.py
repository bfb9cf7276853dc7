#!/usr/bin/env python3
"""Draws the map's 22 cursors as 32 x 32 SVG pictures into src/controls/cursors/.

Each cursor is a few shapes drawn twice: first as a white halo, then in black ink over it, so that the
cursor reads on a dark map and a light one alike. The placing tools share one look: a small crosshair at
the top left, whose centre is the point where the object is placed, and the object's own glyph at the
bottom right. The hot spots live with the cursor table in src/controls/ScreenCursors.cpp; a hot spot is
always on an inked pixel (the tests check it), so keep the two in step when a picture changes.

Run from anywhere: python3 tools/draw-cursors.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "controls", "cursors")

INK = "#000000"
HALO = "#ffffff"


def line(x1, y1, x2, y2, width=1.0):
    return ("line", f'x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"', "none", width)


def path(d, fill="none", width=1.0):
    return ("path", f'd="{d}"', fill, width)


def rect(x, y, w, h, fill="none", width=1.0):
    return ("rect", f'x="{x}" y="{y}" width="{w}" height="{h}"', fill, width)


def circle(cx, cy, r, fill="none", width=1.0):
    return ("circle", f'cx="{cx}" cy="{cy}" r="{r}"', fill, width)


def ellipse(cx, cy, rx, ry, fill="none", width=1.0):
    return ("ellipse", f'cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}"', fill, width)


# The small crosshair of the placing cursors: its centre is pixel (7, 7).
PLACING_CROSS = [line(7.5, 1.5, 7.5, 13.5), line(1.5, 7.5, 13.5, 7.5)]

CURSORS = {
    # A pencil lying from bottom left to top right; the point is the hot spot (2, 29).
    "pencil": [
        path("M2.5,29.5 L4.6,22.6 L23.9,3.3 L28.7,8.1 L9.4,27.4 Z", "#f2c230"),
        path("M2.5,29.5 L3.6,25.8 L6.2,28.4 Z", INK),
        line(4.6, 22.6, 9.4, 27.4),
        line(20.9, 6.3, 25.7, 11.1),
    ],
    # A tipped paint can pouring; the falling drop's lowest point is the hot spot (4, 29).
    "paint": [
        path("M12,6 L26,3 L29,17 L15,20 Z", "#cfd8e3"),
        path("M12,6 C16,-1 24,-2 26,3"),
        path("M12.5,8 C8,11 4.5,17 4.5,23", width=1.6),
        path("M4.5,24 C3,26.5 3,29.5 4.5,29.5 C6,29.5 6,26.5 4.5,24 Z", "#2f6fd0"),
        path("M12,6 L15,20 C11,20 9,15 12,6 Z", "#2f6fd0"),
    ],
    # A thin crosshair across the whole cursor; its centre (15, 15) is the hot spot.
    "cross": [line(15.5, 1.5, 15.5, 29.5), line(1.5, 15.5, 29.5, 15.5)],
    # Point source: a stack giving off a rising plume.
    "ptsrc": PLACING_CROSS + [
        rect(15.5, 22.5, 5, 8, "#8c8c8c"),
        circle(22, 19, 2.5, "#d0d0d0"),
        circle(26.5, 15.5, 3, "#d0d0d0"),
        circle(19, 20.5, 1.5, "#d0d0d0"),
    ],
    # An object to be placed: a plain box.
    "crect": PLACING_CROSS + [rect(15.5, 17.5, 14, 11, "#ffffff")],
    # Instrument tower: a lattice mast with a boom at the top.
    "tower": PLACING_CROSS + [
        line(18.5, 30.5, 21.5, 15.5),
        line(26.5, 30.5, 23.5, 15.5),
        line(19.5, 25.5, 25.5, 25.5),
        line(20.5, 20.5, 24.5, 20.5),
        line(19.5, 25.5, 24.5, 20.5),
        line(18.5, 30.5, 25.5, 25.5),
        line(16.5, 15.5, 29.5, 15.5),
    ],
    # Standard anemometer: a propeller on a vane with its tail fin, on a mast.
    "an": PLACING_CROSS + [
        line(17.5, 21.5, 27.5, 21.5),
        ellipse(16.5, 21.5, 1.5, 5, "#c83232"),
        path("M27.5,21.5 L30.5,17.5 L30.5,25.5 Z", "#8c8c8c"),
        line(22.5, 21.5, 22.5, 30.5),
    ],
    # Wind statistics sensor: a wind arrow over a histogram.
    "fa": PLACING_CROSS + [
        line(15.5, 16.5, 28.5, 16.5),
        path("M28.5,16.5 L25.5,14 M28.5,16.5 L25.5,19"),
        rect(16.5, 25.5, 3, 5, "#6fa0e0"),
        rect(20.5, 21.5, 3, 9, "#6fa0e0"),
        rect(24.5, 23.5, 3, 7, "#6fa0e0"),
    ],
    # Concentration sensor: an analyser with its inlet tube and the letter C.
    "cs": PLACING_CROSS + [
        rect(16.5, 20.5, 12, 10, "#e8e8a0"),
        line(22.5, 20.5, 22.5, 15.5),
        line(22.5, 15.5, 26.5, 15.5),
        path("M25,23 C23.5,21.8 20,22 20,25.5 C20,29 23.5,29.2 25,28", width=1.2),
    ],
    # Flux sensor: a ground plate with the flux crossing it both ways.
    "fs": PLACING_CROSS + [
        rect(15.5, 25.5, 15, 2, "#8c8c8c"),
        line(22.5, 16.5, 22.5, 30.5),
        path("M22.5,16.5 L20,19.5 M22.5,16.5 L25,19.5"),
        path("M22.5,30.5 L20,28.5 M22.5,30.5 L25,28.5"),
    ],
    # Thermometer: a bulb and a marked tube.
    "ts": PLACING_CROSS + [
        rect(20.5, 15.5, 4, 11, "#ffffff"),
        line(22.5, 19.5, 22.5, 26.5, 2.0),
        circle(22.5, 27.5, 3, "#d03030"),
        line(24.5, 18.5, 26.5, 18.5),
        line(24.5, 21.5, 26.5, 21.5),
    ],
    # Heat flux sensor: a plate with heat rising from it.
    "hf": PLACING_CROSS + [
        rect(15.5, 27.5, 15, 3, "#8c8c8c"),
        path("M18.5,25.5 C16.5,23 20.5,21 18.5,18.5 C17,16.5 18.5,15 18.5,15", width=1.2),
        path("M23.5,25.5 C21.5,23 25.5,21 23.5,18.5 C22,16.5 23.5,15 23.5,15", width=1.2),
        path("M28.5,25.5 C26.5,23 30,21 28.5,18.5", width=1.2),
    ],
    # Data connector: a jack plug whose pin, top left, is the hot spot (4, 4).
    "cable": [
        path("M4.5,4.5 L9.5,9.5", width=2.0),
        path("M8,12.5 L12.5,8 L19.5,15 L15,19.5 Z", "#8c8c8c"),
        path("M17.5,17.5 C22,22 20,27 24,28 C27,28.8 29,27 30,24", "none", 2.0),
    ],
    # Pliers, jaws to the top left; the tips of the jaws are the hot spot (4, 4).
    "pliers": [
        path("M4.5,4.5 L11,8 L12.5,12.5 L8,11 Z", "#b0b0b0"),
        circle(13, 13, 2.2, "#b0b0b0"),
        path("M14.5,11.5 L28.5,19.5 L27,22 L13.5,15", "#d04040"),
        path("M11.5,14.5 L19.5,28.5 L22,27 L15,13.5", "#d04040"),
    ],
    # Instrument truck: a box body, a cab with its window, two wheels.
    "truck": PLACING_CROSS + [
        rect(14.5, 17.5, 10, 9, "#ffffff"),
        path("M24.5,20.5 L28.5,20.5 L30.5,23.5 L30.5,26.5 L24.5,26.5 Z", "#ffffff"),
        rect(25.5, 21.5, 2, 2, INK),
        circle(18, 27.5, 2, "#505050"),
        circle(27, 27.5, 2, "#505050"),
    ],
    # Instrument sonde: a balloon carrying a small box.
    "sonde": PLACING_CROSS + [
        circle(23.5, 19.5, 5, "#f0f0f0"),
        line(23.5, 24.5, 23.5, 27.5),
        rect(21.5, 27.5, 4, 3, "#8c8c8c"),
    ],
    # Pressure sensor: a dial with its needle.
    "ps": PLACING_CROSS + [
        circle(22.5, 23.5, 7, "#ffffff"),
        line(22.5, 23.5, 26.5, 19.5, 1.5),
        line(17.5, 23.5, 18.5, 23.5),
        line(22.5, 18, 22.5, 19),
        line(26.5, 23.5, 27.5, 23.5),
        circle(22.5, 23.5, 1, INK),
    ],
    # The close cross of the information panels: a thin X whose centre (15, 15) is the hot spot.
    "x": [line(4.5, 4.5, 26.5, 26.5, 1.5), line(4.5, 26.5, 26.5, 4.5, 1.5)],
    # Zoom: a magnifying glass; the small cross at the lens centre (12, 12) is the hot spot.
    "zoom": [
        circle(12.5, 12.5, 8, "#e4f0ff"),
        line(18.5, 18.5, 28.5, 28.5, 3.0),
        line(10.5, 12.5, 14.5, 12.5),
        line(12.5, 10.5, 12.5, 14.5),
    ],
    # Cup anemometer: three cups on their arms above a mast.
    "cup": PLACING_CROSS + [
        line(22.5, 21.5, 22.5, 30.5),
        line(16.5, 21.5, 28.5, 21.5),
        line(22.5, 21.5, 22.5, 16.5),
        path("M16.5,18.5 A3,3 0 0 0 16.5,24.5 Z", "#505050"),
        path("M28.5,24.5 A3,3 0 0 0 28.5,18.5 Z", "#505050"),
        path("M19.5,16.5 A3,3 0 0 0 25.5,16.5 Z", "#505050"),
    ],
    # Wind vane: an arrow with its tail on a mast.
    "wvane": PLACING_CROSS + [
        line(16.5, 20.5, 28.5, 20.5),
        path("M14.5,20.5 L18.5,17.5 L18.5,23.5 Z", INK),
        path("M25.5,20.5 L30.5,16.5 L30.5,24.5 Z", "#ffffff"),
        line(22.5, 20.5, 22.5, 30.5),
    ],
    # Sonic anemometer: three transducer pairs facing each other across a frame, on a mast.
    "sonic": PLACING_CROSS + [
        line(22.5, 30.5, 22.5, 27.5),
        path("M17.5,27.5 L27.5,27.5 M17.5,27.5 L17.5,15.5 M27.5,27.5 L27.5,15.5"),
        line(17.5, 15.5, 27.5, 25.5),
        line(27.5, 15.5, 17.5, 25.5),
        circle(17.5, 15.5, 1.5, "#505050"),
        circle(27.5, 15.5, 1.5, "#505050"),
        circle(17.5, 25.5, 1.5, "#505050"),
        circle(27.5, 25.5, 1.5, "#505050"),
    ],
}


def element(shape, colour, extra_width, filled):
    tag, geometry, fill, width = shape
    paint = fill if filled else "none"
    return f'<{tag} {geometry} fill="{paint}" stroke="{colour}" stroke-width="{width + extra_width:g}"/>'


def svg(shapes):
    common = 'stroke-linecap="round" stroke-linejoin="round"'
    halo = "".join(element(s, HALO, 2.0, False) for s in shapes)
    ink = "".join(element(s, INK, 0.0, True) for s in shapes)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
        f"<g {common}>{halo}</g><g {common}>{ink}</g></svg>\n"
    )


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shapes in CURSORS.items():
        with open(os.path.join(OUT, name + ".svg"), "w", encoding="ascii") as out:
            out.write(svg(shapes))


if __name__ == "__main__":
    main()
