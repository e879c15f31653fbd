#!/usr/bin/python3
"""Writes the seed corpus of the control network harness: small binary
networks of versions 1 and 2, their messages encoded by protoc through
test/fixtures/controlnet/netfiles.py, with a short label area, and PVL
networks of versions 1 to 4.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'test', 'fixtures', 'controlnet'))
import netfiles  # noqa: E402

CORPUS = os.path.join(HERE, 'corpus')
AREA = 768


def write(name, data):
    if isinstance(data, str):
        data = data.encode()
    assert len(data) < 4096, name
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


def padded(label):
    area = label.encode()
    assert len(area) < AREA
    return area + b'\0' * (AREA - len(area))


V2_POINTS = [
    'id: "P1" type: Free chooserName: "me" datetime: "2026-01-01T00:00:00" editLock: true '
    'referenceIndex: 0 '
    'measures { serialnumber: "S1" type: RegisteredSubPixel sample: 10.5 line: 20.25 '
    'sampleResidual: 0.5 lineResidual: -0.25 choosername: "c" datetime: "d" '
    'apriorisample: 10 aprioriline: 20 samplesigma: 0.5 linesigma: 0.5 diameter: 3 '
    'log { doubleDataType: 2 doubleDataValue: 0.875 } log { boolDataType: 5 boolDataValue: true } } '
    'measures { serialnumber: "S2" type: Manual sample: 1 line: 2 ignore: true }',
    'id: "P2" type: Constrained ignore: true aprioriSurfPointSource: Basemap '
    'aprioriSurfPointSourceFile: "base.cub" aprioriRadiusSource: DEM '
    'aprioriRadiusSourceFile: "dem.cub" latitudeConstrained: true '
    'aprioriX: 2075942.557 aprioriY: 2075942.557 aprioriZ: 1695000 '
    'aprioriCovar: [3263.6, -2340.9, -640.2, 3263.6, -640.2, 1968.2] '
    'adjustedX: 2075943 adjustedY: 2075941 adjustedZ: 1694999 '
    'adjustedCovar: [1, 0, 0, 1, 0, 1] '
    'log { doubleDataType: 1 doubleDataValue: 3 } '
    'measures { serialnumber: "S1" type: Candidate }',
    'id: "P3" type: Fixed netfitRejected: true aprioriX: 1 aprioriY: 2 aprioriZ: 3 '
    'measures { serialnumber: "S3" type: RegisteredPixel sample: 4 line: 5 editLock: true '
    'netfitRejected: true }',
]

V2_HEADER = ('networkId: "Seed" targetName: "Mars" created: "2026-01-01T00:00:00" '
             'lastModified: "2026-01-02T00:00:00" description: "a small network" '
             'userName: "someone"\n')


def v2(points, target='Mars', header_text=V2_HEADER):
    proto = 'ControlNetFileV0002.proto'
    blobs = [netfiles.encode(netfiles.V2_DIR, proto, 'ControlPointFileEntryV0002', p)
             for p in points]
    header_text = header_text.replace('"Mars"', '"%s"' % target)
    header_text += ''.join('pointMessageSizes: %d\n' % len(b) for b in blobs)
    header = netfiles.encode(netfiles.V2_DIR, proto, 'ControlNetFileHeaderV0002', header_text)
    label = ('Object = ProtoBuffer\n  Object = Core\n    HeaderStartByte = %d\n'
             '    HeaderBytes     = %d\n    PointsStartByte = %d\n    PointsBytes     = %d\n'
             '  End_Object\n\n  Group = ControlNetworkInfo\n    Description = "seed"\n'
             '    Version = 2\n  End_Group\nEnd_Object\nEnd\n') % (
                 AREA, len(header), AREA + len(header), sum(len(b) for b in blobs))
    return padded(label) + header + b''.join(blobs)


V1_NETWORK = '''
pedigree { version: 1 date: "2010/11/18" }
networkId: "Old" targetName: "Mars" userName: "someone" description: "old"
points {
  id: "Tie1" type: Tie chooserName: "chooser" editLock: true referenceIndex: 1
  aprioriSurfPointSource: Ellipsoid aprioriX: 1000 aprioriY: 0 aprioriZ: 3000
  measures { serialnumber: "A" type: RegisteredSubPixel measurement { sample: 5.5 line: 6 }
             samplesigma: 0.25 }
  measures { serialnumber: "B" type: Manual ignore: true
             measurement { sample: 1 line: 2 sampleResidual: 0.5 lineResidual: -0.5 }
             diameter: 10 apriorisample: 1.5 aprioriline: 2.5 linesigma: 0.75 }
}
points {
  id: "Ground1" type: Ground aprioriX: 1 aprioriY: 2 aprioriZ: 3
  aprioriCovar: [1, 0, 0, 1, 0, 1] latitudeConstrained: false
  measures { serialnumber: "C" type: Candidate }
}
'''

V1_LOG = '''
points {
  measures { loggedMeasureData { dataType: 2 dataValue: 0.875 }
             loggedMeasureData { dataType: 1 dataValue: 0.125 } }
  measures { }
}
'''


# A point whose adjusted X is infinite, which no PVL text holds.
V1_INFINITE = '''
pedigree { version: 1 date: "2010/11/18" }
networkId: "Old" targetName: "Mars"
points { id: "Far" type: Tie adjustedX: inf adjustedY: 1 adjustedZ: 2
         measures { serialnumber: "A" type: Manual measurement { sample: 1 line: 2 } } }
'''

# Header texts holding both quote characters, which the binary file keeps.
V2_QUOTES = ('networkId: "it\'s \\"quoted\\"" targetName: "Mars" '
             'description: "both \\" and \'" userName: "o\'neil \\"x\\""\n')


# Measure log entries that open and save in binary but have no PVL keyword: a
# boolean datum, and a data type number without a name.
V2_BOOL_LOG = ['id: "P" type: Free measures { serialnumber: "S" type: Manual '
               'log { boolDataType: 5 boolDataValue: true } }']
V2_UNNAMED_LOG = ['id: "P" type: Free measures { serialnumber: "S" type: Manual '
                  'log { doubleDataType: 99 doubleDataValue: 1.5 } }']

# Texts holding line ends, which PVL text loses: two ids that differ only by
# one, and a chooser name, a serial number and header texts holding CR LF.
V2_LINE_END_IDS = ['id: "P1" type: Free', 'id: "P\\n1" type: Free']
V2_LINE_ENDS = ['id: "P" type: Free chooserName: "user\\r\\nname" '
                'measures { serialnumber: "S\\r\\n1" type: Manual choosername: "a\\nb" }']
V2_LINE_END_HEADER = ('networkId: "N" targetName: "Mars" description: "two\\nlines" '
                      'userName: "user\\r\\nname"\n')


# Constrained points a program edits: a priori places with covariances and
# the three flags (one of zeros), one with flags but no covariance, and one
# whose X and Y variances are the special Null value; each with measures on
# cubes the others share or not.
NULL = '-1.7976931348623157e+308'
V2_CONSTRAINED = [
    'id: "C1" type: Constrained latitudeConstrained: true longitudeConstrained: true '
    'radiusConstrained: true aprioriX: 2075942.557 aprioriY: 2075942.557 aprioriZ: 1695000 '
    'aprioriCovar: [4, 0.5, 0, 9, 0.25, 16] '
    'measures { serialnumber: "S1" type: Manual sample: 1 line: 2 } '
    'measures { serialnumber: "S2" type: Manual sample: 3 line: 4 }',
    'id: "C2" type: Constrained latitudeConstrained: true longitudeConstrained: true '
    'radiusConstrained: true aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 '
    'aprioriCovar: [0, 0, 0, 0, 0, 0] '
    'measures { serialnumber: "S3" type: Candidate }',
    'id: "C3" type: Free latitudeConstrained: true radiusConstrained: true '
    'aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 '
    'measures { serialnumber: "S1" type: Candidate } measures { serialnumber: "S3" type: Manual }',
    'id: "C4" type: Constrained latitudeConstrained: true longitudeConstrained: true '
    'radiusConstrained: true aprioriX: 1000 aprioriY: 2000 aprioriZ: 3000 '
    'aprioriCovar: [%s, 0, 0, %s, 0, 16] '
    'measures { serialnumber: "S4" type: Candidate }' % (NULL, NULL),
]


def v1(network_text=V1_NETWORK):
    proto = 'ControlNetFileV0001.proto'
    network = netfiles.encode(netfiles.V1_DIR, proto, 'ControlNetFileProtoV0001', network_text)
    log = netfiles.encode(netfiles.V1_DIR, proto, 'ControlNetLogDataProtoV0001', V1_LOG)
    label = ('Object = ProtoBuffer\n  Object = Core\n    StartByte = %d\n    Bytes     = %d\n'
             '  End_Object\n  Object = LogData\n    StartByte = %d\n    Bytes     = %d\n'
             '  End_Object\n  Group = ControlNetworkInfo\n    NetworkId = Old\n  End_Group\n'
             'End_Object\nEnd\n') % (AREA, len(network), AREA + len(network), len(log))
    return padded(label) + network + log


def pvl(version, points, target='Mars'):
    head = ('Object = ControlNetwork\n  NetworkId = Net\n  TargetName = %s\n'
            '  UserName = me\n  Created = 2026-01-01T00:00:00\n'
            '  LastModified = 2026-01-02T00:00:00\n  Description = "a network"\n') % target
    if version:
        head += '  Version = %s\n' % version
    return head + points + 'End_Object\nEnd\n'


def point(keywords, *measures):
    return ('  Object = ControlPoint\n' + keywords +
            ''.join('    Group = ControlMeasure\n' + m + '    End_Group\n' for m in measures) +
            '  End_Object\n')


def main():
    os.makedirs(CORPUS, exist_ok=True)
    write('seed_v2.net', v2(V2_POINTS))
    write('seed_v2_empty.net', v2([]))
    write('seed_v2_moon.net', v2(V2_POINTS[2:], 'Moon'))
    write('seed_v1.net', v1())
    write('regress_v1_infinite.net', v1(V1_INFINITE))
    write('regress_v2_both_quotes.net', v2(V2_POINTS[:1], header_text=V2_QUOTES))
    write('regress_v2_bool_log.net', v2(V2_BOOL_LOG))
    write('regress_v2_unnamed_log_type.net', v2(V2_UNNAMED_LOG))
    write('regress_v2_line_end_ids.net', v2(V2_LINE_END_IDS))
    write('regress_v2_line_ends.net', v2(V2_LINE_ENDS, header_text=V2_LINE_END_HEADER))
    write('regress_v2_constrained_edits.net', v2(V2_CONSTRAINED))

    m1 = ('      SerialNumber = S1\n      MeasureType = RegisteredSubPixel\n'
          '      ChooserName = m1\n      Sample = 10.5\n      Line = 20.5\n'
          '      SampleResidual = 0.5\n      LineResidual = -0.5\n      Diameter = 3\n'
          '      AprioriSample = 10\n      AprioriLine = 20\n      SampleSigma = 0.5\n'
          '      LineSigma = 0.25\n      EditLock = True\n      Reference = True\n'
          '      GoodnessOfFit = 0.875\n')
    m2 = '      SerialNumber = S2\n      MeasureType = Manual\n      Ignore = True\n'
    write('seed_pvl4', pvl('4',
        point('    PointId = P1\n    PointType = Constrained\n    ChooserName = chooser\n'
              '    DateTime = 2026-03-04T05:06:07\n    AprioriXYZSource = BundleSolution\n'
              '    AprioriXYZSourceFile = sol.txt\n    AprioriRadiusSource = DEM\n'
              '    AprioriRadiusSourceFile = dem.cub\n    EditLock = YES\n'
              '    AprioriX = 1.5 <meters>\n    AprioriY = -2.5\n    AprioriZ = 3.25\n'
              '    AdjustedX = 4\n    AdjustedY = 5\n    AdjustedZ = 6\n'
              '    LatitudeConstrained = True\n'
              '    AprioriCovarianceMatrix = (1, 2, 3, 4, 5, 6)\n'
              '    AdjustedCovarianceMatrix = (6, 5, 4, 3, 2, 1)\n', m1, m2) +
        point('    PointId = P2\n    PointType = Fixed\n    Ignore = True\n', m2) +
        point('    PointId = P3\n    PointType = Free\n')))
    write('regress_pvl4_constrained_edits', pvl('4',
        point('    PointId = C1\n    PointType = Constrained\n'
              '    AprioriX = 2075942.557 <meters>\n    AprioriY = 2075942.557 <meters>\n'
              '    AprioriZ = 1695000 <meters>\n'
              '    AprioriCovarianceMatrix = (4, 0.5, 0, 9, 0.25, 16)\n'
              '    LatitudeConstrained = True\n    LongitudeConstrained = True\n'
              '    RadiusConstrained = True\n', m1, m2) +
        point('    PointId = C2\n    PointType = Free\n    AprioriX = 1000\n'
              '    AprioriY = 2000\n    AprioriZ = 3000\n    LatitudeConstrained = True\n',
              '      SerialNumber = S3\n      MeasureType = Candidate\n')))
    write('seed_pvl3', pvl('3',
        point('    PointId = A\n    PointType = Ground\n    AprioriX = 3396190\n'
              '    AprioriY = 0\n    AprioriZ = 0\n', m1) +
        point('    PointId = B\n    PointType = Tie\n', m2)))
    write('seed_pvl2', pvl('2',
        point('    PointId = A\n    PointType = Tie\n'
              '    AdjustedCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n', m1) +
        point('    PointId = B\n    PointType = Ground\n', m2)))
    write('seed_pvl1', pvl('',
        point('    PointType = Tie\n    PointId = Held\n    Held = True\n'
              '    AprioriLatLonSource = Basemap\n    AprioriLatLonSourceFile = base.cub\n'
              '    AprioriLatitude = 30\n    AprioriLongitude = 45\n'
              '    AprioriRadius = 3390000\n    AprioriSigmaLatitude = 50\n'
              '    AprioriSigmaLongitude = 100\n    AprioriSigmaRadius = 20\n',
              '      SerialNumber = S1\n      MeasureType = ValidatedManual\n'
              '      ErrorSample = 0\n      ErrorLine = 0.25\n      ZScore = 1\n',
              '      SerialNumber = S2\n      MeasureType = automaticsubpixel\n') +
        point('    PointType = Tie\n    PointId = Both\n    X = 7\n    Y = 8\n    Z = 9\n'
              '    Latitude = 0\n    Longitude = 0\n    Radius = 5\n') +
        point('    PointType = Ground\n    PointId = Wide\n    AprioriX = 1000\n'
              '    AprioriY = 0\n    AprioriZ = 0\n    AprioriSigmaRadius = 20000\n')))


main()
