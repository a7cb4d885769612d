#!/usr/bin/env python3
"""Draws the program icon IDR_MAINFRAME and writes it in every form the build uses.

Writes, into the folder given as the only argument (default: ../res beside this script):
  tarnquil.xpm    32 x 32, C array `tarnquil_xpm`   (window icon, About box)
  tarnquil16.xpm  16 x 16, C array `tarnquil16_xpm` (small window icon)
  tarnquil.ico    both images, for the Windows resource script
  tarnquil.png    64 x 64 enlargement of the 32 x 32 image, for the desktop entry

Both pictures use only the sixteen colours of the standard Windows 16-colour palette, so the
Windows icon can be stored with 4 bits per pixel and looks the same on every platform.
The pixels are drawn by rules below (not stored as a bitmap) so that a change of the picture
is a readable diff. The .ico and .png need ImageMagick's `convert`; the output is reproducible
(no time stamps), so rerunning the script on an unchanged picture changes no committed file.
"""

import os
import subprocess
import sys

# One character per colour of the standard 16-colour palette; the XPM keys are these characters.
PALETTE = [
    ("K", "#000000"),  # black
    ("M", "#800000"),  # dark red (maroon)
    ("G", "#008000"),  # dark green
    ("O", "#808000"),  # olive
    ("N", "#000080"),  # navy
    ("P", "#800080"),  # purple
    ("T", "#008080"),  # teal
    ("S", "#C0C0C0"),  # silver
    ("A", "#808080"),  # grey
    ("R", "#FF0000"),  # red
    ("L", "#00FF00"),  # green (lime)
    ("Y", "#FFFF00"),  # yellow
    ("B", "#0000FF"),  # blue
    ("F", "#FF00FF"),  # magenta (fuchsia)
    ("C", "#00FFFF"),  # cyan (aqua)
    ("W", "#FFFFFF"),  # white
]

# 5 x 7 capitals for the lettering; '#' is a lit pixel.
GLYPHS = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "L": ["#...", "#...", "#...", "#...", "#...", "#...", "####"],
}


class Canvas:
    """A square picture of palette characters, row-major, (0, 0) at the top left."""

    def __init__(self, size, fill):
        self.size = size
        self.rows = [[fill] * size for _ in range(size)]

    def put(self, x, y, colour):
        # Shapes may reach past the border; what falls outside is simply not drawn.
        if 0 <= x < self.size and 0 <= y < self.size:
            self.rows[y][x] = colour

    def get(self, x, y):
        return self.rows[y][x]

    def stamp(self, x0, y0, pattern, mapping):
        """Draws a list of strings; a character missing from mapping leaves its pixel alone."""
        for dy, line in enumerate(pattern):
            for dx, ch in enumerate(line):
                if ch in mapping:
                    self.put(x0 + dx, y0 + dy, mapping[ch])

    def fill_rows(self, first_row, colour):
        """Paints every row from first_row to the bottom."""
        for y in range(first_row, self.size):
            self.rows[y] = [colour] * self.size

    def cone(self, peak_x, peak_y, shore_y, top_half_width, foot_half_width, shade):
        """Draws a mountain whose half width grows linearly from the summit row to the shore row.

        shade(x, y, lit) gives each pixel's colour; lit is true on the left flank, which faces
        the light.
        """
        for y in range(peak_y, shore_y + 1):
            grown = (y - peak_y) / (shore_y - peak_y)
            half = top_half_width + (foot_half_width - top_half_width) * grown
            for x in range(self.size):
                dx = x + 0.5 - peak_x
                if abs(dx) <= half:
                    self.put(x, y, shade(x, y, dx < 0))


def draw_large():
    c = Canvas(32, "C")  # cyan sky

    # Two white clouds with a silver underside, left and right of the summit.
    cloud_left = ["..WWW....", ".WWWWWW..", "WWWWWWWWW", ".SSSSSSS."]
    cloud_right = ["...WW...", ".WWWWWW.", "WWWWWWWW", ".SSSSSS."]
    c.stamp(1, 3, cloud_left, {"W": "W", "S": "S"})
    c.stamp(23, 6, cloud_right, {"W": "W", "S": "S"})

    # Blue sea below the horizon, with a few light and dark wave marks.
    c.fill_rows(16, "B")
    for x, y, colour in [(1, 18, "C"), (2, 18, "C"), (28, 17, "C"), (29, 17, "C"),
                         (3, 29, "C"), (4, 29, "C"), (5, 29, "C"), (14, 30, "C"),
                         (15, 30, "C"), (24, 29, "C"), (25, 29, "C"), (26, 29, "C"),
                         (9, 31, "N"), (10, 31, "N"), (20, 31, "N"), (21, 31, "N")]:
        c.put(x, y, colour)

    # The island mountain, from the summit in row 3 to the shore in row 27: a little wider than
    # steep so that the lettering fits on its lower slopes.
    def shade(x, y, lit):
        if y <= 8 - (x % 3 == 1):
            return "W" if lit or y <= 4 else "S"  # snow cap with a jagged lower edge
        if y <= 11 - (x % 4 == 2) + (x % 5 == 0):
            return "O" if lit else "M"  # bare brown rock below the snow
        return "L" if lit and y <= 15 else "G"  # forest, sunlit above the horizon

    shore_y = 27
    c.cone(15.5, 3, shore_y, 1.6, 14.6, shade)

    # Yellow beach where the island meets the sea.
    for x in range(32):
        if c.get(x, shore_y) == "G" and c.get(x, shore_y - 1) == "G":
            c.put(x, shore_y, "Y")

    # White VRML across the lower slopes, on the dark forest green where it reads best.
    text = "VRML"
    width = sum(len(GLYPHS[ch][0]) for ch in text) + len(text) - 1
    x = (32 - width) // 2
    top = 19
    for ch in text:
        c.stamp(x, top, GLYPHS[ch], {"#": "W"})
        x += len(GLYPHS[ch][0]) + 1
    return c


def draw_small():
    # A simpler picture: a snow-capped mountain between sky and sea, and the sun.
    c = Canvas(16, "C")
    c.stamp(12, 1, [".YY.", "YYYY", "YYYY", ".YY."], {"Y": "Y"})
    c.stamp(0, 3, [".WW.", "WWWW"], {"W": "W"})
    c.fill_rows(10, "B")
    for x, y in [(1, 14), (2, 14), (12, 15), (13, 15)]:
        c.put(x, y, "C")

    def shade(_x, y, lit):
        if y <= 4:
            return "W" if lit or y <= 3 else "S"
        if y <= 6:
            return "O" if lit else "M"
        return "L" if lit and y <= 9 else "G"

    c.cone(8.0, 2, 13, 0.6, 7.6, shade)
    return c


def xpm_text(canvas, name):
    # One string per pixel row keeps the picture readable in the source, so the formatter is
    # kept off it; the XPM marker must stay the very first line.
    lines = ["/* XPM */", "/* clang-format off */", f"static const char* const {name}[] = {{",
             f'"{canvas.size} {canvas.size} {len(PALETTE)} 1",']
    lines += [f'"{key} c {rgb}",' for key, rgb in PALETTE]
    for i, row in enumerate(canvas.rows):
        lines.append(f'"{"".join(row)}"' + ("," if i + 1 < canvas.size else ""))
    lines += ["};", "/* clang-format on */"]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res")
    large = os.path.join(out, "tarnquil.xpm")
    small = os.path.join(out, "tarnquil16.xpm")
    with open(large, "w", encoding="ascii", newline="\n") as f:
        f.write(xpm_text(draw_large(), "tarnquil_xpm"))
    with open(small, "w", encoding="ascii", newline="\n") as f:
        f.write(xpm_text(draw_small(), "tarnquil16_xpm"))

    # No time stamps in the outputs, so an unchanged picture gives byte-identical files.
    quiet = ["-strip", "-define", "png:exclude-chunks=date,time"]
    subprocess.run(["convert", large, small] + quiet + [os.path.join(out, "tarnquil.ico")],
                   check=True)
    subprocess.run(["convert", large, "-scale", "200%"] + quiet +
                   [os.path.join(out, "tarnquil.png")], check=True)


if __name__ == "__main__":
    main()
