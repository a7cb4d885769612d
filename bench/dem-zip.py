#!/usr/bin/env python3
"""Writes a zip of DEM5A tiles of the 2nd mesh 5238-74 made from one tile, as a download holds them.

    bench/dem-zip.py ZIP TILES [TILE]

TILES is "all" for the 100 3rd meshes or "coast" for 67 of them, spread over the 2nd mesh as a
coast leaves them. TILE is a whole DEM5A tile of the 2nd mesh (FG-GML-5238-74-00-DEM5A-....xml);
without it, the committed head of that tile with its three rows repeated to fill all 150 (far
flatter, and far better compressed, than real ground). Each copy takes its 3rd mesh's code.
"""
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


def main():
    zip_path, tiles = sys.argv[1], sys.argv[2]
    tile = tile_bytes(sys.argv[3] if len(sys.argv) > 3 else "")
    meshes = [k for k in range(100) if tiles == "all" or k % 3 != 2]
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
        for k in meshes:
            code = "523874%d%d" % (k // 10, k % 10)
            text = tile.replace(b"52387400", code.encode())
            archive.writestr("FG-GML-5238-74-%d%d-DEM5A-20161001.xml" % (k // 10, k % 10), text)


main()
