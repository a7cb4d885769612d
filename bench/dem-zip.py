#!/usr/bin/env python3
"""Writes a zip of DEM5A tiles of the 2nd mesh 5238-74 made from one tile, as a download holds them.

    bench/dem-zip.py ZIP TILES [TILE]

TILES is "all" for the 100 3rd meshes or "coast" for 67 of them, spread over the 2nd mesh as a
coast leaves them. TILE is a whole DEM5A tile of the 2nd mesh (FG-GML-5238-74-00-DEM5A-....xml);
without it, the committed head of that tile with its three rows repeated to fill all 150 (far
flatter, and far better compressed, than real ground). Each copy takes its 3rd mesh's code.
TILE "hills" makes each tile's heights instead: rolling hills with ridges over them across the
whole mosaic, nowhere flat, as the dialog's windows-keep-up test makes them (0.2 m keeps some
300,000 triangles of it).
"""
import math
import os
import sys
import zipfile

HEAD = os.path.join(os.path.dirname(__file__), "..", "tests", "gsi", "data",
                    "FG-GML-5238-74-00-DEM5A-head.xml")


def tile_bytes(whole):
    if whole:
        return open(whole, "rb").read()
    head = open(HEAD, "rb").read()
    open_tag, close_tag = b"<gml:tupleList>\r\n", b"</gml:tupleList>"
    start = head.index(open_tag) + len(open_tag)
    end = head.index(close_tag)
    return head[:start] + head[start:end] * 50 + head[end:]  # 3 rows x 50 = all 150 rows


def hills_tile(head, p, q):
    """The head's tile with generated heights for 3rd mesh row p (from the south), column q."""
    open_tag, close_tag = b"<gml:tupleList>\r\n", b"</gml:tupleList>"
    start = head.index(open_tag) + len(open_tag)
    end = head.index(close_tag)
    lines = []
    for j in range(150):
        y = (9 - p) * 150.0 + j  # rows from the mosaic's north edge
        for i in range(225):
            x = q * 225.0 + i
            h = (300.0 + 150.0 * math.sin(x / 160.0) * math.cos(y / 110.0) +
                 25.0 * math.sin(x / 37.0 + y / 53.0) +
                 4.0 * math.sin(x / 9.5 + 0.7) * math.cos(y / 8.3) + 0.02 * y)
            lines.append("地表面,%.2f\r\n" % h)
    return head[:start] + "".join(lines).encode() + head[end:]


def main():
    zip_path, tiles = sys.argv[1], sys.argv[2]
    hills = len(sys.argv) > 3 and sys.argv[3] == "hills"
    tile = tile_bytes("" if hills else sys.argv[3] if len(sys.argv) > 3 else "")
    meshes = [k for k in range(100) if tiles == "all" or k % 3 != 2]
    # Generated heights pack at the fastest level: at the default, packing them takes longer
    # than making them.
    packing = {"compresslevel": 1} if hills else {}
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, **packing) as archive:
        for k in meshes:
            code = "523874%d%d" % (k // 10, k % 10)
            text = hills_tile(tile, k // 10, k % 10) if hills else tile
            text = text.replace(b"52387400", code.encode())
            archive.writestr("FG-GML-5238-74-%d%d-DEM5A-20161001.xml" % (k // 10, k % 10), text)


main()
