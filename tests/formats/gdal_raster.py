#!/usr/bin/env python3
"""Prints what GDAL reads of a raster, one fact a line, for the readers' tests to compare:

    gdal_raster.py FILE

size, geotransform (six numbers as Python prints them, from the bindings), the EPSG code of its system, its
no-data value, AREA_OR_POINT, the band's type, as gdalinfo -json reports them; then the value
of every pixel, row after row, as GDAL's Python bindings read it.
"""
import json
import subprocess
import sys

from osgeo import gdal

path = sys.argv[1]
info = json.loads(subprocess.run(["gdalinfo", "-json", path], check=True,
                                 capture_output=True, text=True).stdout)
band = info["bands"][0]
gdal.UseExceptions()
dataset = gdal.Open(path)
print("size", *info["size"])
# gdalinfo -json rounds the transform to 12 digits; the bindings give it whole.
print("geotransform", *[repr(v) for v in dataset.GetGeoTransform()])
wkt = info["coordinateSystem"]["wkt"]
epsg = wkt[wkt.rfind('ID["EPSG",') + 10:].split("]")[0] if 'ID["EPSG",' in wkt else "none"
print("epsg", epsg)
print("nodata", repr(band.get("noDataValue")))
print("area-or-point", info.get("metadata", {}).get("", {}).get("AREA_OR_POINT"))
print("type", band["type"])
print("bands", len(info["bands"]))

values = dataset.GetRasterBand(1).ReadAsArray()
print("values")
for row in values:
    print(*[repr(float(v)) for v in row])
