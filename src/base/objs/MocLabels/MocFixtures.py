#!/usr/bin/python3
"""Writes the small Mars Global Surveyor data area of the test tree, the mission
labels of the tests and the expected values of MocLabelsTests.cpp.

Run with Debian's /usr/bin/python3 (python3-astropy) from the source root:
    /usr/bin/python3 src/base/objs/MocLabels/MocFixtures.py
It writes
    test/tree/data/mgs/kernels/lsk/mgs0001.tls      leap seconds (copied from the tree's)
    test/tree/data/mgs/kernels/sclk/mgs_sclk.tsc    type-1 clock of spacecraft -94
    test/tree/data/mgs/calibration/MGSC_000?_wago.tab   wide-angle gain tables
    test/fixtures/mission/*.lbl                     labels of the four instruments
    src/base/objs/MocLabels/MocExpected.txt         "name value" lines
"""
import warnings

from astropy.time import Time

warnings.simplefilter("ignore")

MGS = "test/tree/data/mgs"
FIX = "test/fixtures/mission"

# ---- Leap seconds: the test tree's own table under another name. -------------
with open("test/tree/data/kernels/lsk/naif0001.tls") as f:
    lsk = f.read()
lsk = lsk.replace("Leap-second kernel of the test tree",
                  "Leap-second kernel of the test tree's mgs area (a copy of the tree's)")
with open(f"{MGS}/kernels/lsk/mgs0001.tls", "w") as f:
    f.write(lsk)

# ---- Spacecraft clock: two fields (seconds, 1/256 s), TDB parallel time. -------
# Triplets (ticks, parallel time, seconds per first-field count); every value is
# a binary fraction, so the times below are exact.
TICKS = 256
COEFFS = [(0.0, -4.0e8, 1.0), (6.4e8 * TICKS, 2.4e8, 0.5)]
with open(f"{MGS}/kernels/sclk/mgs_sclk.tsc", "w") as f:
    f.write("KPL/SCLK\n\nSpacecraft clock of spacecraft -94 for the tests, written by\n"
            "src/base/objs/MocLabels/MocFixtures.py.\n\n\\begindata\n\n")
    f.write("SCLK_KERNEL_ID           = ( @2000-01-01/00:00 )\n")
    f.write("SCLK_DATA_TYPE_94        = ( 1 )\n")
    f.write("SCLK01_TIME_SYSTEM_94    = ( 1 )\n")
    f.write("SCLK01_N_FIELDS_94       = ( 2 )\n")
    f.write("SCLK01_MODULI_94         = ( 4294967296 256 )\n")
    f.write("SCLK01_OFFSETS_94        = ( 0 0 )\n")
    f.write("SCLK01_OUTPUT_DELIM_94   = ( 2 )\n\n")
    f.write("SCLK_PARTITION_START_94  = ( 0.0000000000000E+00 )\n")
    f.write("SCLK_PARTITION_END_94    = ( 2.5600000000000E+11 )\n\n")
    f.write("SCLK01_COEFFICIENTS_94   = (\n")
    for t, p, r in COEFFS:
        f.write(f"   {t:.13E}   {p:.13E}   {r:.13E}\n")
    f.write(" )\n\n\\begintext\n")


def clock_et(seconds, fraction=0):
    """Ephemeris time of the clock seconds:fraction, from the triplets above."""
    ticks = seconds * TICKS + fraction
    t0, p0, rate = [c for c in COEFFS if c[0] <= ticks][-1]
    return p0 + (ticks - t0) / TICKS * rate


# ---- The wide-angle red image and its table. ---------------------------------
START_CLOCK = 650000000
START_ET = clock_et(START_CLOCK)
LINE_RATE = 2 * 125.0 / 1000.0
LINES = 400


def record(filt, dt, gain, offset):
    """One 35-character record whose clock (characters 8 to 22) lies dt ephemeris
    seconds after the image start (the clock runs at two counts per second here)."""
    clock = f"{START_CLOCK + int(2 * dt):010d}:{int(round((2 * dt % 1) * TICKS)):04d}"
    text = f'"{filt}",'.ljust(8) + clock + f',"{gain}",' + f"{offset:6.1f}"
    assert len(text) == 35 and text[8:23] == clock, text
    return text + "\r\n"


TABLE = [("RED", -5000, "9A", 1), ("BLUE", -300, "8A", 2), ("RED", -100, "7A", 3),
         ("BLUE", -50, "6A", 4), ("RED", 0, "5A", 5), ("RED", 20.125, "4A", 6),
         ("BLUE", 30, "3A", 7), ("BOTH", 50, "2A", 8), ("RED", 75.5, "96", 10),
         ("RED", 120, "0A", 11), ("RED", 200, "F2", 12), ("BLUE", 300, "9A", 13)]
with open(f"{MGS}/calibration/MGSC_0002_wago.tab", "w", newline="") as f:
    f.write("".join(record(*r) for r in TABLE))
# An older version whose values must never be seen.
with open(f"{MGS}/calibration/MGSC_0001_wago.tab", "w", newline="") as f:
    f.write("".join(record(r[0], r[1], "06", 99) for r in TABLE))

# ---- Labels. -----------------------------------------------------------------
def moc_label(name, inst, filt, clock, start, samples, lines, first, cross, down, gain):
    with open(f"{FIX}/{name}", "w") as f:
        f.write(f"""Object = OrvaCube
  Object = Core
    Group = Dimensions
      Samples = {samples}
      Lines   = {lines}
      Bands   = 1
    End_Group
  End_Object

  Group = Instrument
    SpacecraftName        = MARS_GLOBAL_SURVEYOR
    InstrumentId          = {inst}
    StartTime             = {start}
    SpacecraftClockCount  = "{clock}"
    OrbitNumber           = 1234
    FirstLineSample       = {first}
    CrosstrackSumming     = {cross}
    DowntrackSumming      = {down}
    FocalPlaneTemperature = 7.9
    GainModeId            = {gain}
    LineExposureDuration  = 125.0 <milliseconds>
    OffsetModeId          = 5
  End_Group

  Group = Archive
    DataQualityDesc = OK
  End_Group

  Group = BandBin
    FilterName = {filt}
  End_Group

  Group = Kernels
    NaifFrameCode   = -94031
    LeapSecond      = $mgs/kernels/lsk/mgs0001.tls
    SpacecraftClock = $mgs/kernels/sclk/mgs_sclk.tsc
  End_Group
End_Object
End
""")


moc_label("moc_wa_red.lbl", "MOC-WA", "RED", f"{START_CLOCK}:0", "2007-10-05T12:00:00.000",
          128, LINES, 1, 2, 2, "9A")
moc_label("moc_wa_blue.lbl", "MOC-WA", "BLUE", f"{START_CLOCK}:0", "2007-10-05T12:00:00.000",
          128, LINES, 1, 2, 2, "9A")
NA_CLOCK = (600000000, 64)
moc_label("moc_na.lbl", "MOC-NA", "BROAD_BAND", f"{NA_CLOCK[0]}:{NA_CLOCK[1]}",
          "1998-01-01T00:00:00.000", 1024, 300, 1, 2, 1, "52")

with open(f"{FIX}/ciss.lbl", "w") as f:
    f.write("""Object = OrvaCube
  Object = Core
    Group = Dimensions
      Samples = 1024
      Lines   = 1024
      Bands   = 1
    End_Group
  End_Object

  Group = Instrument
    SpacecraftName          = Cassini-Huygens
    InstrumentId            = ISSNA
    AntiBloomingStateFlag   = On
    BiasStripMean           = 50.377
    CompressionRatio        = NotCompressed
    CompressionType         = NotCompressed
    DataConversionType      = 12Bit
    DelayedReadoutFlag      = No
    ExposureDuration        = 1000.0 <milliseconds>
    FlightSoftwareVersionId = 1.3
    GainModeId              = 29 <ELECTRONS_PER_DN>
    GainState               = 2
    InstrumentDataRate      = 182.783997
    InstrumentModeId        = FULL
    ReadoutCycleIndex       = 10
    ReadoutOrder            = 0
    ShutterModeId           = NACONLY
    SummingMode             = 1
    OpticsTemperature       = (0.627499, -999.0)
  End_Group

  Object = Extra
    Group = Archive
      ImageNumber = 1465674475.123
    End_Group
  End_Object

  Group = BandBin
    FilterName = CL1/CL2
  End_Group
End_Object
End
""")

with open(f"{FIX}/hirise.lbl", "w") as f:
    f.write("""Object = OrvaCube
  Object = Core
    StartByte   = 65537
    Format      = Tile
    TileSamples = 128
    TileLines   = 128

    Group = Dimensions
      Samples = 128
      Lines   = 128
      Bands   = 1
    End_Group

    Group = Pixels
      Type       = Real
      ByteOrder  = Lsb
      Base       = 0.0
      Multiplier = 1.0
    End_Group
  End_Object

  Group = Instrument
    SpacecraftName = "MARS RECONNAISSANCE ORBITER"
    InstrumentId   = HIRISE
    CpmmNumber     = 4
    ChannelNumber  = 1
    Summing        = 2
    Tdi            = 64
  End_Group
End_Object
End
""")

# ---- Expected values. --------------------------------------------------------
cutoff = Time("1999-04-03T01:00:40.441", scale="utc")
j2000 = Time("2000-01-01T12:00:00", scale="tdb")
with open("src/base/objs/MocLabels/MocExpected.txt", "w") as f:
    f.write(f"WaStartEt {START_ET!r}\n")
    f.write(f"WaEndEt {START_ET + (LINES - 0.5) * LINE_RATE!r}\n")
    f.write(f"NaStartEt {clock_et(*NA_CLOCK)!r}\n")
    f.write(f"NaEndEt {clock_et(*NA_CLOCK) + (300 - 0.5) * 125.0 / 1000.0!r}\n")
    f.write(f"EarlyClockEt {clock_et(1000, 128)!r}\n")
    f.write(f"CutoffEt {(cutoff.tdb - j2000).sec!r}\n")
