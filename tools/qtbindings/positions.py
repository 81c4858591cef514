"""The position rule: a member of a value class whose parameter is a position
or a count into the value is refused a number outside the value.

A value has an extent when it has size(), count(), length(),
elementCount() or colorCount() (the elements; an image's colour table),
rowCount() and columnCount() (rows and columns) or a fixed one (a matrix's
rows and columns). A parameter named as
Qt names a position (i, index, pos, position, row, column) must lie in
0 ... extent - 1, or in 0 ... extent for a member that inserts there; one
named as a count (n, len) in 0 ... extent, less a position before it.
QObject classes are left out: their members check positions themselves and
take -1 for "none" (setCurrentIndex(-1)). curated.txt's "positions" lines
name the exceptions, members that grow the value or take a number that is
no position."""

import re

from headers import bases_of, ci

POSITION_NAMES = {'i', 'index', 'pos', 'position', 'row', 'column'}
COUNT_NAMES = {'n', 'len'}
ELEMENT_ACCESSORS = ('size', 'count', 'length', 'elementCount', 'colorCount')
# Classes of a fixed extent: (rows, columns).
FIXED = {'QMatrix4x4': (4, 4), 'QTransform': (3, 3)}
INTEGRAL = {'int', 'long', 'long long', 'short', 'unsigned int', 'unsigned long', 'unsigned long long',
            'unsigned short', 'const int', 'const long long'}
# What the message calls a value's elements; by default "elements".
ELEMENT_NOUNS = {'QPolygon': 'points', 'QPolygonF': 'points', 'QString': 'characters', 'QByteArray': 'bytes',
                 'QBitArray': 'bits', 'QPainterPath': 'elements', 'QStringList': 'strings', 'QImage': 'colours'}


VALUE_NOUNS = {'QMatrix4x4': 'matrix', 'QCborArray': 'array', 'QJsonArray': 'array',
               'QAccessibleTableInterface': 'table'}


def value_noun(name):
    """A class's name as the message says it: QPainterPath is "painter path"."""
    if name in VALUE_NOUNS:
        return VALUE_NOUNS[name]
    base = name.split('::')[-1]
    base = base[1:] if base.startswith('Q') else base
    return re.sub(r'(?<=[a-z0-9])(?=[A-Z])', ' ', base).lower()


def accessors(cursor, seen=None):
    """The public zero-argument members of the class and its bases that give
    an extent, by name."""
    seen = seen if seen is not None else set()
    found = set()
    if cursor is None or cursor.hash in seen:
        return found
    seen.add(cursor.hash)
    for c in cursor.get_children():
        if c.kind == ci.CursorKind.CXX_METHOD and c.access_specifier == ci.AccessSpecifier.PUBLIC \
                and not c.is_static_method() and c.spelling in ELEMENT_ACCESSORS + ('rowCount', 'columnCount') \
                and not list(c.get_arguments()) and c.result_type.get_canonical().spelling in INTEGRAL:
            found.add(c.spelling)
    for b in bases_of(cursor):
        if b.access_specifier != ci.AccessSpecifier.PUBLIC or b.referenced is None:
            continue
        d = b.referenced.get_definition() or b.referenced
        if not any(True for _ in d.get_children()):
            # A list template a class derives from (QPolygon's QList<QPoint>).
            d = ci.conf.lib.clang_getSpecializedCursorTemplate(b.referenced)
        found |= accessors(d, seen)
    return found


def extent_of(info, param, column):
    """The C++ extent a position parameter is checked against and what the
    message calls it, or None when the class has none for it."""
    fixed = FIXED.get(info.name)
    if fixed:
        rows, columns = fixed
        return (str(columns), 'columns') if column else (str(rows), 'rows')
    have = info.extents
    if param == 'row' and 'rowCount' in have:
        return 's->rowCount()', 'rows'
    if param == 'column' and 'columnCount' in have:
        return 's->columnCount()', 'columns'
    for a in ELEMENT_ACCESSORS:
        if a in have:
            return 's->%s()' % a, ELEMENT_NOUNS.get(info.name, 'elements')
    return None


def position_checks(info, curated):
    """Adds the position rule's checks to the class's members; gives the
    members guarded as (member, arity, [(argument, kind, extent, noun)])."""
    guarded = []
    if info.qobject or info.holder or info.skip or info.hand or info.name in curated['positions']:
        return guarded
    info.extents = accessors(info.cursor)
    if not info.extents and info.name not in FIXED:
        return guarded
    noun = value_noun(info.name)
    for e in info.entries:
        names = getattr(e, 'pnames', None)
        if e.kind != 'method' or e.static or not names:
            continue
        member = '%s::%s' % (info.name, e.name)
        if member in curated['positions'] or '%s(%d)' % (member, len(e.params)) in curated['positions']:
            continue
        rows = []
        position = None
        for k, (name, ctype) in enumerate(zip(names, e.params)):
            if ctype not in INTEGRAL or name not in POSITION_NAMES | COUNT_NAMES:
                continue
            if name in COUNT_NAMES and k > 0 and e.params[k - 1].endswith('*'):
                # The length of the text or bytes before it, checked with them.
                continue
            extent = extent_of(info, name, name == 'column' or 'Column' in e.name or e.name == 'column')
            if not extent:
                continue
            high, elements = extent
            value = 'qint64(native<%s>(a[%d]))' % (ctype, k)
            if name in COUNT_NAMES:
                # A count from a position before it reaches at most the end.
                kind = 'count'
                if position is not None:
                    high = '%s - qint64(native<%s>(a[%d]))' % (high, e.params[position], position)
            else:
                kind = 'insert' if e.name.startswith('insert') else 'position'
                position = k
            check = 'withinExtent(%s, qint64(%s), %s, %s, %d, %s, %s)' % (
                value, high.replace('s->', 'self<%s>(o)->' % info.name), 'true' if kind == 'position' else 'false',
                '"%s"' % member, k + 1, '"%s"' % noun, '"%s"' % elements)
            e.checks.insert(0, (check, None))
            rows.append((k + 1, kind, elements, extent[0].replace('s->', '').replace('()', '')))
        if rows:
            guarded.append((member, len(e.params), rows))
    return guarded


def write_report(path, qt_ver, guarded):
    """The members the rule guards, one a line, for the sweep that calls
    each with positions outside its value."""
    with open(path, 'w') as f:
        f.write('# Generated by tools/qtbindings/generate.py from the headers of Qt %s.\n' % qt_ver)
        f.write('# The members the position rule guards: member, arity, then per guarded argument\n'
                '# its number, its kind (position, insert, count), what the extent counts and the\n'
                '# member that gives it or its fixed number.\n')
        for member, arity, rows in guarded:
            f.write('%s\t%d\t%s\n' % (member, arity, '\t'.join('%d:%s:%s:%s' % row for row in rows)))
