#!/usr/bin/env python3
"""Writes a zip of 1 m DEM tiles that is nearly all gap, as a hostile input of the gap fill.

    bench/gap-zip.py ZIP KIND [ROWS COLS]

The tiles are the 3rd meshes of the 2nd mesh 5238-74, ROWS x COLS of them (9 x 10 unless
given) from its south-west corner, 1125 x 750 points each. KIND:
  ring   every point データなし (no data) but the outer ring of the joined grid, which is
         land rising from 10 m in the south-west to 200 m in the north-east: one enclosed gap
         of the whole grid inside it, a tilted membrane (90 tiles, 76 M points, 1 MB)
  water  every point 内水面 (inland water) without a value, but the ring: all of it filled
  comb   columns of no data one point wide between columns of land: thousands of regions,
         each a column of one-point runs
  flood  every point 内水面 without a value, no land at all: nothing to fill from
  plain  every point land: the same grid without a gap, the load to compare with
"""
import sys
import zipfile

COLS, ROWS = 1125, 750
# Tuples as short as the reader takes them, one a line: any label but 内水面 (inland water)
# with the value -9999 is no data.
LAND = "地表面,12.5".encode()
NO_DATA = b"x,-9999"
WATER = "内水面,-9999".encode()

HEAD = """<?xml version="1.0" encoding="UTF-8"?>\r
<Dataset xmlns:gml="http://www.opengis.net/gml/3.2" xmlns="http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema" gml:id="Dataset1">\r
<DEM gml:id="DEM001">\r
<type>1mメッシュ（標高）</type>\r
<mesh>{code}</mesh>\r
<coverage gml:id="DEM001-3">\r
<gml:boundedBy><gml:Envelope srsName="fguuid:jgd2011.bl"><gml:lowerCorner>{south} {west}</gml:lowerCorner><gml:upperCorner>{north} {east}</gml:upperCorner></gml:Envelope></gml:boundedBy>\r
<gml:gridDomain><gml:Grid dimension="2" gml:id="DEM001-4"><gml:limits><gml:GridEnvelope><gml:low>0 0</gml:low><gml:high>1124 749</gml:high></gml:GridEnvelope></gml:limits></gml:Grid></gml:gridDomain>\r
<gml:rangeSet><gml:DataBlock><gml:tupleList>\r
"""
TAIL = """</gml:tupleList></gml:DataBlock></gml:rangeSet>\r
<gml:coverageFunction><gml:GridFunction><gml:sequenceRule order="+x-y">Linear</gml:sequenceRule><gml:startPoint>0 0</gml:startPoint></gml:GridFunction></gml:coverageFunction>\r
</coverage>\r
</DEM>\r
</Dataset>\r
"""


def ring_land(x, y):
    """The ring's height at (x, y), fractions of the grid from its south-west corner."""
    return ("地表面,%.1f" % (10 + 95 * (x + y))).encode()


def tile_rows(kind, i, j, rows, cols):
    """The tuple lines of tile (i, j) (3rd mesh row from the south, column from the west), a row
    at a time, of a grid of rows x cols tiles."""
    gap = WATER if kind in ("water", "flood") else NO_DATA
    plain = [LAND if kind == "plain" or (kind == "comb" and c % 2 == 1) else gap
             for c in range(COLS)]
    for r in range(ROWS):
        y = (i * ROWS + ROWS - 1 - r) / (rows * ROWS - 1)
        if kind == "flood":
            cells = [WATER] * COLS
        elif (i == rows - 1 and r == 0) or (i == 0 and r == ROWS - 1):
            cells = [ring_land((j * COLS + c) / (cols * COLS - 1), y) for c in range(COLS)]
        else:
            cells = list(plain)
            if j == 0:
                cells[0] = ring_land(0, y)
            if j == cols - 1:
                cells[-1] = ring_land(1, y)
        yield b"\n".join(cells) + b"\n"


def main():
    zip_path, kind = sys.argv[1], sys.argv[2]
    rows, cols = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (9, 10)
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for i in range(rows):  # 3rd mesh row, south first
            for j in range(cols):
                code = "523874%d%d" % (i, j)
                south = 35.25 + i * 30 / 3600  # the 2nd mesh 5238-74 starts at 35.25 N 138.5 E
                west = 138.5 + j * 45 / 3600
                head = HEAD.format(code=code, south="%.9f" % south, west="%.9f" % west,
                                   north="%.9f" % (south + 30 / 3600),
                                   east="%.9f" % (west + 45 / 3600))
                name = "FG-GML-5238-74-%d%d-DEM1A-20161001.xml" % (i, j)
                with archive.open(name, "w", force_zip64=True) as member:
                    member.write(head.encode())
                    for line in tile_rows(kind, i, j, rows, cols):
                        member.write(line)
                    member.write(TAIL.encode())


main()
