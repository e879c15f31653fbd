#!/usr/bin/python3
"""Writes the seed corpus of the text-kernel harness: small kernels of each
kind the NAIF layer reads (leap seconds, clocks, orientation constants,
frames of every class, instrument constants, body names), some with CR-LF
line ends, appending assignments and "@" dates.

    /usr/bin/python3 fuzz/textkernel/make_seeds.py fuzz/textkernel/corpus
"""
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus')
os.makedirs(OUT, exist_ok=True)


def kernel(kind, body, comment='Seed of the text-kernel harness.'):
    return 'KPL/%s\n\n%s\n\n\\begindata\n\n%s\n\\begintext\n\nEnd.\n' % (kind, comment, body)


SEEDS = {
    'lsk': kernel('LSK', """DELTET/DELTA_T_A = 32.184
DELTET/K         = 1.657D-3
DELTET/EB        = 1.671D-2
DELTET/M         = ( 6.239996D0 1.99096871D-7 )
DELTET/DELTA_AT  = ( 10, @1972-JAN-1
                     11, @1972-JUL-1
                     36, @2015-JUL-1
                     37, @2017-JAN-1 )
"""),
    'sclk_one': kernel('SCLK', """SCLK_KERNEL_ID           = ( @2000-01-01/00:00 )
SCLK_DATA_TYPE_77        = ( 1 )
SCLK01_TIME_SYSTEM_77    = ( 1 )
SCLK01_N_FIELDS_77       = ( 2 )
SCLK01_MODULI_77         = ( 4294967296 1000 )
SCLK01_OFFSETS_77        = ( 0 0 )
SCLK01_OUTPUT_DELIM_77   = ( 1 )
SCLK_PARTITION_START_77  = ( 0.0 )
SCLK_PARTITION_END_77    = ( 4.0E+12 )
SCLK01_COEFFICIENTS_77   = ( 0.0 0.0 1.0 )
"""),
    'sclk_two': kernel('SCLK', """SCLK_KERNEL_ID           = ( @2000-01-01/00:00 )
SCLK_DATA_TYPE_998       = ( 1 )
SCLK01_TIME_SYSTEM_998   = ( 2 )
SCLK01_N_FIELDS_998      = ( 3 )
SCLK01_MODULI_998        = ( 16777216 100 8 )
SCLK01_OFFSETS_998       = ( 0 1 0 )
SCLK01_OUTPUT_DELIM_998  = ( 2 )
SCLK_PARTITION_START_998 = ( 8.0E+06  0.0 )
SCLK_PARTITION_END_998   = ( 4.08E+08 2.0E+08 )
SCLK01_COEFFICIENTS_998  = ( 0.0    2.0E+07   1.0
                             2.0E+08 2.025E+07 1.00002
                             4.0E+08 2.0500005E+07 1.0 )
"""),
    'pck': kernel('PCK', """BODY499_RADII         = ( 3396.19 3396.19 3376.20 )
BODY4_NUT_PREC_ANGLES = ( 169.51 -15916.2801 192.93 41215158.1842 )
BODY499_POLE_RA       = ( 317.68143 -0.1061 0.0 )
BODY499_POLE_DEC      = ( 52.88650 -0.0609 0.0 )
BODY499_PM            = ( 176.630 350.89198226 0.0 )
BODY499_NUT_PREC_RA   = ( 0.0 0.0 )
BODY499_NUT_PREC_DEC  = ( 0.0 0.0 )
BODY499_NUT_PREC_PM   = ( 0.0 0.0 )
BODY401_POLE_RA       = ( 317.68 -0.108 0.0 )
BODY401_POLE_DEC      = ( 52.90 -0.061 0.0 )
BODY401_PM            = ( 35.06 1128.8445850 8.864 )
BODY401_NUT_PREC_RA   = ( 1.79 0.0 )
BODY401_NUT_PREC_DEC  = ( -1.08 0.0 )
BODY401_NUT_PREC_PM   = ( -1.42 -0.78 )
BODY401_RADII         = ( 13.0 11.4 9.1 )
"""),
    'fk': kernel('FK', """NAIF_BODY_NAME          += ( 'SEED PROBE', 'SEED ROCK' )
NAIF_BODY_CODE          += ( -77, 2000099 )
BODY2000099_POLE_RA      = ( 123.4 0.75 0.01 )
BODY2000099_POLE_DEC     = ( -37.5 -0.125 )
BODY2000099_PM           = ( 211.0 1234.5678 1.0D-6 )
FRAME_SEED_SC            = -77000
FRAME_-77000_NAME        = 'SEED_SC'
FRAME_-77000_CLASS       = 3
FRAME_-77000_CLASS_ID    = -77000
FRAME_-77000_CENTER      = -77
FRAME_SEED_CAMERA        = -77001
FRAME_-77001_NAME        = 'SEED_CAMERA'
FRAME_-77001_CLASS       = 4
FRAME_-77001_CLASS_ID    = -77001
FRAME_-77001_CENTER      = 'SEED PROBE'
TKFRAME_-77001_RELATIVE  = 'J2000'
TKFRAME_-77001_SPEC      = 'ANGLES'
TKFRAME_-77001_UNITS     = 'DEGREES'
TKFRAME_-77001_AXES      = ( 3, 1, 2 )
TKFRAME_-77001_ANGLES    = ( 12.5, -33.0, 71.25 )
FRAME_SEED_STAR          = -77002
FRAME_-77002_NAME        = 'SEED_STAR'
FRAME_-77002_CLASS       = 4
FRAME_-77002_CLASS_ID    = -77002
FRAME_-77002_CENTER      = -77
TKFRAME_-77002_RELATIVE  = 'SEED_CAMERA'
TKFRAME_-77002_SPEC      = 'MATRIX'
TKFRAME_-77002_MATRIX    = ( 0.48 0.60 0.64 -0.80 0.00 0.60 0.36 -0.80 0.48 )
FRAME_SEED_MOUNT         = -77010
FRAME_-77010_NAME        = 'SEED_MOUNT'
FRAME_-77010_CLASS       = 4
FRAME_-77010_CLASS_ID    = -77010
FRAME_-77010_CENTER      = -77
TKFRAME_-77010_RELATIVE  = 'SEED_STAR'
TKFRAME_-77010_SPEC      = 'QUATERNION'
TKFRAME_-77010_Q         = ( 0.5, 0.5, -0.5, 0.5 )
FRAME_SEED_FIXED         = 2000099
FRAME_2000099_NAME       = 'SEED_FIXED'
FRAME_2000099_CLASS      = 2
FRAME_2000099_CLASS_ID   = 2000099
FRAME_2000099_CENTER     = 2000099
FRAME_SEED_ECLIPTIC      = -77090
FRAME_-77090_NAME        = 'SEED_ECLIPTIC'
FRAME_-77090_CLASS       = 1
FRAME_-77090_CLASS_ID    = 17
FRAME_-77090_CENTER      = 0
FRAME_SEED_SITE          = -77050
FRAME_-77050_NAME        = 'SEED_SITE'
FRAME_-77050_CLASS       = 4
FRAME_-77050_CLASS_ID    = -77050
FRAME_-77050_CENTER      = 2000099
TKFRAME_-77050_RELATIVE  = 'SEED_FIXED'
TKFRAME_-77050_SPEC      = 'ANGLES'
TKFRAME_-77050_UNITS     = 'ARCSECONDS'
TKFRAME_-77050_AXES      = ( 3, 2, 3 )
TKFRAME_-77050_ANGLES    = ( -123456.0, 250000.0, 90000.0 )
FRAME_SEED_DYNAMIC       = -77060
FRAME_-77060_NAME        = 'SEED_DYNAMIC'
FRAME_-77060_CLASS       = 5
FRAME_-77060_CLASS_ID    = -77060
FRAME_-77060_CENTER      = -77
OBJECT_-77_FRAME         = 'SEED_SC'
OBJECT_SEED_ROCK_FRAME   = 'SEED_FIXED'
"""),
    'ik': kernel('IK', """INS-77001_FOCAL_LENGTH   = 35.0
INS-77001_TRANSX         = ( 0.0  0.0  0.01 )
INS-77001_TRANSY         = ( 0.0  0.01  0.0 )
INS-77001_NAME           = 'SEED CAMERA ''WIDE'''
INS-77001_NAME          += 'SECOND'
"""),
    'crlf': kernel('PCK', """BODY599_RADII = ( 71492 71492 66854 )
BODY599_POLE_RA = ( 268.056595 -0.006499 0.0 )
BODY599_POLE_DEC = ( 64.495303 0.002413 0.0 )
BODY599_PM = ( 284.95 870.5360000 0.0 )
""").replace('\n', '\r\n'),
    'mixed': kernel('TEXT', """NAME_A = 'text'
NAME_A += ( 'more', 'and more' )
NUMBERS = ( 1 2.5 -3E2 4D-1, @2001-FEB-03/04:05:06.5 )
NUMBERS += 7
EMPTY_LOOKING = ( 0 )
""", comment='Values of every form.\n\\begintext stays a comment here.'),
}

for name, text in SEEDS.items():
    with open(os.path.join(OUT, name + '.tk'), 'w', newline='') as f:
        f.write(text)
