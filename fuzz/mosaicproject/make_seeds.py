#!/usr/bin/python3
"""Writes the seed corpus of the mosaic project harness: small projects of the
form the mosaic controller saves, naming the harness's cubes "a.cub" and
"b.cub" (and a missing "gone.cub"), with several file-list arrangements,
property values, projections and view transforms.

Run with the system Python:
    /usr/bin/python3 make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, 'corpus')


def values(entries):
    """A properties map as the controller stores it: a count, then from the
    highest id down each id and a value (a bool, an RGB colour or nothing)."""
    out = struct.pack('>I', len(entries))
    for key, value in sorted(entries.items(), reverse=True):
        out += struct.pack('>i', key)
        if value is None:
            out += struct.pack('>IBI', 0, 1, 0xffffffff)
        elif isinstance(value, bool):
            out += struct.pack('>IBB', 1, 0, int(value))
        else:
            r, g, b, a = value
            # A colour: spec RGB, then alpha, red, green, blue as 16-bit values and padding.
            out += struct.pack('>IBbHHHHH', 67, 0, 1, a * 257, r * 257, g * 257, b * 257, 0)
    return out.hex()


def transform(scale, dx=0.0, dy=0.0):
    m = [scale, 0, 0, 0, scale, 0, dx, dy, 1]
    return ''.join(struct.pack('>d', v).hex() for v in m)


def cubes(entries):
    text = 'Object = Cubes\n'
    for name, vals in entries:
        text += ('  Object = CubeProperties\n    Filename = %s\n    Values = %s\n'
                 '  End_Object\n') % (name, vals)
    return text + 'End_Object\n'


def file_list(groups, sort=0, visible=(1, 1, 0, 0, 0, 0, 0)):
    names = ['Footprint', 'Outline', 'Image', 'Label', 'Resolution', 'Emission_Angle',
             'Incidence_Angle']
    text = 'Object = MosaicFileList\n'
    text += ''.join('  %sVisible = %d\n' % (n, v) for n, v in zip(names, visible))
    text += '  SortColumn = %d\n' % sort
    for group, expanded, members in groups:
        text += '  Object = %s\n    Expanded = %s\n' % (group, expanded)
        text += ''.join('    Cube = %s\n' % m for m in members)
        text += '  End_Object\n'
    return text + 'End_Object\n'


def mapping(name='Equirectangular', center=0.0, domain=360):
    return ('  Group = Mapping\n    ProjectionName = %s\n'
            '    EquatorialRadius = 57.29577951308232\n    PolarRadius = 57.29577951308232\n'
            '    LatitudeType = Planetocentric\n    LongitudeDirection = PositiveEast\n'
            '    LongitudeDomain = %d\n    PixelResolution = 1.0\n    UpperLeftCornerX = 0.0\n'
            '    UpperLeftCornerY = 10.0\n    CenterLongitude = %r\n    CenterLatitude = 0.0\n'
            '  End_Group\n') % (name, domain, center)


def scene(map_group, view, z=(('a.cub', 1.0), ('b.cub', 2.0)), tools=True):
    text = 'Object = MosaicScene\n'
    text += ('  Object = SceneVisiblePosition\n    ViewTransform = %s\n'
             '    ScrollPosition = (0, 0)\n  End_Object\n') % view
    if tools:
        text += ('  Object = MosaicControlNetTool\n    Filename = Null\n    Visible = 0\n'
                 '  End_Object\n  Object = MosaicAreaTool\n  End_Object\n'
                 '  Object = MosaicFindTool\n    Latitude = 5\n    Longitude = 12\n'
                 '    Visible = 1\n  End_Object\n'
                 '  Object = MosaicGridTool\n    BaseLatitude = 0\n    BaseLongitude = 0\n'
                 '    LatitudeIncrement = 45\n    LongitudeIncrement = 45\n'
                 '    Density = 10000\n    Visible = 1\n  End_Object\n')
    text += '  Object = ZOrdering\n'
    text += ''.join('    ZValue = (%s, %r)\n' % item for item in z)
    text += '  End_Object\n' + map_group + 'End_Object\n'
    return text


def write(name, text):
    data = (text + 'End\n').encode()
    assert len(data) < 4096, name
    with open(os.path.join(CORPUS, name), 'wb') as f:
        f.write(data)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    plain = values({0: None, 1: None, 2: None, 3: None, 4: None})
    shown = values({0: (9, 8, 7, 6), 1: True, 2: False, 3: True, 4: False, 5: True})
    both = cubes([('a.cub', plain), ('b.cub', shown)])
    write('seed_saved', both + file_list([('Group1', 'Yes', ['a.cub', 'b.cub'])]) +
          scene(mapping(), transform(3.40695)))
    write('seed_groups', both +
          file_list([('Kept', 'No', ['b.cub']), ('Rest', 'Yes', ['a.cub'])], 1,
                    (1, 1, 1, 1, 1, 1, 1)) +
          scene(mapping('Sinusoidal', 10.0, 180), transform(0.5, 20, -4),
                (('b.cub', 0.5), ('a.cub', 3.0))))
    write('seed_cubes_only', cubes([('a.cub', plain)]))
    write('seed_no_cubes', 'Object = Cubes\nEnd_Object\n' + file_list([]) +
          scene(mapping(), transform(1.0), (), False))
    write('seed_missing', cubes([('a.cub', plain), ('gone.cub', plain)]) +
          file_list([('Group1', 'Yes', ['a.cub', 'gone.cub'])]) +
          scene(mapping(), transform(2.0)))
    # The harness draws the colours and show flags it sets from the input's
    # bytes: this first line makes them an HSV colour with every flag on for
    # the first display and a CMYK colour for the second.
    write('seed_colour_forms', '#abcB?defgDk*\n' + both +
          file_list([('Group1', 'Yes', ['a.cub', 'b.cub'])]) + scene(mapping(), transform(1.0)))
    write('seed_same_twice', cubes([('a.cub', shown), ('a.cub', plain)]) +
          file_list([('Group1', 'Yes', ['a.cub', 'a.cub'])]) + scene(mapping(), transform(1.0)))


main()
