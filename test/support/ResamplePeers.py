#!/usr/bin/python3
"""Independent resampling results for the resampling tests.

Every mode writes its result as little-endian float64 rows (sample fastest)
to the last argument; NaN marks a pixel without a value.

  gdal CUBE STARTBYTE NS NL METHOD OUTNS OUTNL OUT
      gdal_translate -outsize OUTNS OUTNL -r METHOD on the cube's own band-1
      bytes (Real, LSB, band sequential), read through a VRT raw band.
  blockmean RAW NS NL FACTOR OUT
      numpy mean over FACTOR x FACTOR blocks (NS and NL divisible by FACTOR).
  map RAW NS NL ORDER MARGIN TRANSFORM OUTNS OUTNL OUT
      scipy.ndimage.map_coordinates of order 0 or 1 at the input positions of
      the backward TRANSFORM of each output pixel, NaN where the
      interpolation window does not lie inside the input, or would not after
      a shift of the position by up to MARGIN pixels. TRANSFORM is
      "affine:a,b,c,d,e,f" (s = a S + b L + c, l = d S + e L + f),
      "radial:cs,cl,k" (both offsets from (cs, cl) times 1 + k r^2) or
      "enlarge:xs,ys"; positions are 1-based with pixel centres at integers.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np


def vrt_text(cube, start_byte, ns, nl):
    return f"""<VRTDataset rasterXSize="{ns}" rasterYSize="{nl}">
  <VRTRasterBand dataType="Float32" band="1" subClass="VRTRawRasterBand">
    <SourceFilename relativeToVRT="0">{os.path.abspath(cube)}</SourceFilename>
    <ImageOffset>{start_byte - 1}</ImageOffset>
    <PixelOffset>4</PixelOffset>
    <LineOffset>{4 * ns}</LineOffset>
    <ByteOrder>LSB</ByteOrder>
  </VRTRasterBand>
</VRTDataset>
"""


def gdal_mode(cube, start_byte, ns, nl, method, outns, outnl, out):
    from osgeo import gdal
    gdal.UseExceptions()
    with tempfile.TemporaryDirectory() as tmp:
        vrt = os.path.join(tmp, "in.vrt")
        with open(vrt, "w") as f:
            f.write(vrt_text(cube, int(start_byte), int(ns), int(nl)))
        tif = os.path.join(tmp, "out.tif")
        subprocess.run(["gdal_translate", "-q", "-of", "GTiff", "-outsize", outns, outnl,
                        "-r", method, vrt, tif], check=True)
        dataset = gdal.Open(tif)   # kept while its band is read
        data = dataset.GetRasterBand(1).ReadAsArray().astype("<f8")
        dataset = None
    data.tofile(out)


def read_raw(path, ns, nl):
    return np.fromfile(path, dtype="<f8").reshape(int(nl), int(ns))


def blockmean_mode(raw, ns, nl, factor, out):
    f = int(factor)
    a = read_raw(raw, ns, nl)
    a.reshape(a.shape[0] // f, f, a.shape[1] // f, f).mean(axis=(1, 3)).astype("<f8").tofile(out)


def backward(transform, S, L):
    name, params = transform.split(":")
    p = [float(v) for v in params.split(",")]
    if name == "affine":
        return p[0] * S + p[1] * L + p[2], p[3] * S + p[4] * L + p[5]
    if name == "radial":
        ds, dl = S - p[0], L - p[1]
        f = 1.0 + p[2] * (ds * ds + dl * dl)
        return p[0] + ds * f, p[1] + dl * f
    if name == "enlarge":
        return (S - 0.5) / p[0] + 0.5, (L - 0.5) / p[1] + 0.5
    raise SystemExit("unknown transform " + name)


def map_mode(raw, ns, nl, order, margin, transform, outns, outnl, out):
    from scipy import ndimage
    ns, nl, order = int(ns), int(nl), int(order)
    a = read_raw(raw, ns, nl)
    L, S = np.mgrid[1:int(outnl) + 1, 1:int(outns) + 1].astype(float)
    s, l = backward(transform, S, L)
    x, y = s - 1.0, l - 1.0                     # 0-based, pixel centres at integers
    values = ndimage.map_coordinates(a, [y, x], order=order, mode="constant", cval=np.nan)
    inside = np.ones(x.shape, dtype=bool)
    for shift in sorted({-float(margin), 0.0, float(margin)}):
        xs, ys = x + shift, y + shift
        if order == 0:
            inside &= (np.floor(xs + 0.5) >= 0) & (np.floor(xs + 0.5) <= ns - 1) & \
                      (np.floor(ys + 0.5) >= 0) & (np.floor(ys + 0.5) <= nl - 1)
        else:
            inside &= (np.floor(xs) >= 0) & (np.floor(xs) + 1 <= ns - 1) & \
                      (np.floor(ys) >= 0) & (np.floor(ys) + 1 <= nl - 1)
    values[~inside] = np.nan
    values.astype("<f8").tofile(out)


if __name__ == "__main__":
    modes = {"gdal": gdal_mode, "blockmean": blockmean_mode, "map": map_mode}
    modes[sys.argv[1]](*sys.argv[2:])
