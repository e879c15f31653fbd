"""A small reader of PVL text written from its grammar, independent of the
library's reader: objects, groups, keywords with single values or
parenthesised lists, quoted strings, units and comments.

read(text) gives a nested list [('object'|'group'|'keyword', name, payload)]
where payload is a list of children or a list of value strings."""
import re

TOKEN = re.compile(r'\s*(?:(/\*.*?\*/)|(#[^\n]*)|("(?:[^"]*)")|(\'[^\']*\')|(<[^>]*>)|([(),=])|([^\s(),=<"\']+))',
                   re.S)


def tokens(text):
    pos = 0
    out = []
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            if text[pos:].strip() == '':
                break
            raise ValueError('cannot read at %d: %r' % (pos, text[pos:pos + 20]))
        pos = m.end()
        if m.group(1) or m.group(2):
            continue
        if m.group(3) or m.group(4):
            out.append(('str', m.group(0).strip()[1:-1]))
        elif m.group(5):
            out.append(('unit', m.group(5)))
        elif m.group(6):
            out.append((m.group(6), m.group(6)))
        else:
            out.append(('word', m.group(7)))
    return out


def read(text):
    # A value too long for one line continues after a "-" at the line's end.
    text = re.sub(r'(?<=\S)-[ \t]*\r?\n[ \t]*', '', text)
    toks = tokens(text)
    i = 0

    def value():
        nonlocal i
        kind, v = toks[i]
        i += 1
        if kind == '(':
            values = []
            while toks[i][0] != ')':
                if toks[i][0] == ',':
                    i += 1
                    continue
                values += value()
            i += 1
            return values
        if i < len(toks) and toks[i][0] == 'unit':
            i += 1
        return [v]

    def block(end_words):
        nonlocal i
        children = []
        while i < len(toks):
            kind, word = toks[i]
            upper = word.upper() if kind == 'word' else None
            if upper in end_words:
                i += 1
                return children
            i += 1
            if upper in ('OBJECT', 'GROUP', 'BEGIN_OBJECT', 'BEGIN_GROUP'):
                assert toks[i][0] == '='
                name = toks[i + 1][1]
                i += 2
                kind_name = 'object' if 'OBJECT' in upper else 'group'
                ends = ('END_OBJECT',) if kind_name == 'object' else ('END_GROUP',)
                children.append((kind_name, name, block(ends)))
            else:
                if i < len(toks) and toks[i][0] == '=':
                    i += 1
                    children.append(('keyword', word, value()))
                else:
                    children.append(('keyword', word, []))
        return children

    return block(('END',))
