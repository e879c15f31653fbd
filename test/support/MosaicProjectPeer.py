"""Describes a mosaic project file as the independent PVL reader sees it,
one fact a line, fields separated by tabs (file names may hold blanks):

  objects <name>...                   the top-level objects, in order
  cube <object name> <Filename> <values>   per sub-object of "Cubes", in order;
                                      values decoded by DisplayValuesPeer
  keyword <name> <value>...           per keyword of "MosaicFileList", in order
  group <name>                        per object of "MosaicFileList", in order,
  member <keyword> <value>...         followed by its keywords, in order

Run as a program it describes each file named on its command line, then
prints "end"."""
import sys

import DisplayValuesPeer
import PvlPeer


def describe(path):
    with open(path) as f:
        tree = PvlPeer.read(f.read())
    lines = ['\t'.join(['objects'] + [node[1] for node in tree])]
    for kind, name, payload in tree:
        if kind != 'object':
            continue
        if name == 'Cubes':
            for _, cubeName, keywords in payload:
                values = {k[1]: k[2] for k in keywords if k[0] == 'keyword'}
                lines.append('\t'.join(['cube', cubeName, values['Filename'][0],
                                        DisplayValuesPeer.decode(values['Values'][0])]))
        elif name == 'MosaicFileList':
            for childKind, childName, childPayload in payload:
                if childKind == 'keyword':
                    lines.append('\t'.join(['keyword', childName] + childPayload))
                    continue
                lines.append('\t'.join(['group', childName]))
                for k in childPayload:
                    lines.append('\t'.join(['member', k[1]] + k[2]))
    return lines


if __name__ == '__main__':
    for name in sys.argv[1:]:
        print('\n'.join(describe(name)))
    print('end')
