"""The ownership rules of the bound members, applied to every member of a
shape (the binding generators' transfer, transfer-back and keep-reference
annotations, as rules instead of lists):

- transfer: a member that hands an item to an owner (add*/append*/insert*/
  prepend*/push*/set*Item/setChild taking a pointer to an item class, that is
  a class with a virtual destructor and no QObject) gives it to Qt; a
  constructor whose pointer parameter is its parent or a class that takes
  such items makes the new item Qt's; setParentItem makes the object itself
  Qt's. A QObject belongs to its parent already.
- transfer back: take* giving a pointer to an item class, and remove<Name>
  taking the item as its parameter <name>, give it back to the script.
- keep: a constructor, setDevice/setString/setBuffer or begin taking a device,
  a string, an array or a paint device by pointer keeps that argument alive.
- cycles: setParent/setParentItem and the members that take a child of the
  object's own tree are refused when the new link would close a cycle.

curated.txt's "adopts" lines add what no rule covers, its "owns-not" lines
take out what a rule matches but Qt does not own."""

import re

from headers import ci
from rules import is_derived

TRANSFER = re.compile(r'^(add|append|insert|prepend|push)|^set\w*Item(Prototype)?$|^setChild$')
TAKE = re.compile(r'^take')
REMOVE = re.compile(r'^remove([A-Z]\w*)$')
KEEPING = {'setDevice', 'setString', 'setBuffer', 'begin'}
KEPT_VALUES = {'QString', 'QByteArray'}
PARENT_TAKING = {'setParent', 'setParentItem'}


def record_of(t):
    """The class declaration a pointer type points at, or None."""
    t = t.get_canonical()
    if t.kind != ci.TypeKind.POINTER:
        return None
    p = t.get_pointee().get_canonical()
    if p.kind != ci.TypeKind.RECORD:
        return None
    d = p.get_declaration()
    return (d.get_definition() or d) if d is not None else None


def has_virtual_destructor(decl):
    if decl is None:
        return False
    decl = decl.get_definition() or decl
    for c in decl.get_children():
        if c.kind == ci.CursorKind.DESTRUCTOR and c.is_virtual_method():
            return True
        if c.kind == ci.CursorKind.CXX_BASE_SPECIFIER and c.referenced is not None \
                and has_virtual_destructor(c.referenced):
            return True
    return False


def is_qobject(decl):
    return is_derived(decl, 'QObject')


def is_item_class(decl):
    """A class Qt's owners delete through a virtual destructor: no QObject."""
    return decl is not None and not is_qobject(decl) and has_virtual_destructor(decl)


def is_const_pointer(t):
    return t.get_canonical().get_pointee().is_const_qualified()


def item_arguments(e):
    """The script arguments (from 0) that point at a non-const item."""
    return [k for k, t in enumerate(e.ctypes)
            if record_of(t) is not None and not is_const_pointer(t) and is_item_class(record_of(t))]


def kept_argument(t):
    """Whether a pointer argument is one whose address a stream or painter keeps."""
    d = record_of(t)
    if d is None or is_const_pointer(t):
        return False
    if d.spelling in KEPT_VALUES or is_derived(d, 'QIODevice'):
        return True
    return is_derived(d, 'QPaintDevice') and not is_qobject(d)


def parent_argument(param):
    """A constructor's parent item: the new item becomes its child, and its."""
    d = record_of(param.type)
    return param.spelling == 'parent' and is_item_class(d)


def same_tree(a, b):
    """Two classes of one line of descent: a link between them can close a cycle."""
    return a is not None and b is not None and (is_derived(a, b.spelling) or is_derived(b, a.spelling))


def cycle_checks(info, e, name):
    """The checks that refuse a link making the object its own ancestor."""
    checks = []
    self_decl = info.cursor.get_definition() or info.cursor
    for k, t in enumerate(e.ctypes):
        d = record_of(t)
        if d is None or not same_tree(self_decl, d):
            continue
        arg = 'native<%s>(a[%d])' % (t.spelling, k)
        me = 'self<%s>(o)' % info.name
        if name in PARENT_TAKING:
            checks.append(('!reaches(%s, %s)' % (arg, me),
                           '%s::%s: the parent is the object itself or one of its descendants' % (info.name, name)))
        elif TRANSFER.match(name) or name.startswith('addLayout') or name == 'addRow':
            checks.append(('!reaches(%s, %s)' % (me, arg),
                           '%s::%s: the child is the object itself or one of its ancestors' % (info.name, name)))
    return checks


def owners_of_items(classes, curated):
    """For each item class, the classes with a member that takes it over."""
    owners = {}
    for info in classes.values():
        for e in info.entries:
            if e.kind == 'method' and not e.static and TRANSFER.match(e.name) \
                    and '%s::%s' % (info.name, e.name) not in curated['owns-not']:
                for k in item_arguments(e):
                    owners.setdefault(record_of(e.ctypes[k]).spelling, set()).add(info.name)
    return owners


def owned_by_argument(info, e, owners):
    """The constructor argument (from 1) that owns the new item when not null."""
    if info.qobject or not is_item_class(info.cursor):
        return 0
    # The classes that take this item or one of its bases.
    takers = set()
    for item, classes in owners.items():
        if is_derived(info.cursor, item):
            takers |= classes
    for k, t in enumerate(e.ctypes):
        d = record_of(t)
        if d is None:
            continue
        name = e.pnames[k] if k < len(e.pnames) else ''
        if name == 'parent' or any(is_derived(d, c) for c in takers):
            return k + 1
    return 0


STORAGE_START = {'data', 'constData', 'unicode', 'utf16', 'begin', 'cbegin', 'constBegin'}
STORAGE_END = {'end', 'cend', 'constEnd'}
REALLOCATING = {'resize', 'reserve', 'squeeze', 'detach'}


def storage_pointer(info, e):
    """A pointer into the storage of a value that a later call can move
    (a QString's data()) crosses as a copy of the element it points at; an
    end pointer, which points at none, as the opaque "void" object, which no
    member takes. Sets e.storage and the result the script sees."""
    if info.qobject or e.kind != 'method' or e.static or e.cresult is None \
            or e.cresult.kind != ci.TypeKind.POINTER or not any(x.name in REALLOCATING for x in info.entries):
        return
    pointee = e.cresult.get_pointee().get_canonical()
    if pointee.kind in (ci.TypeKind.VOID, ci.TypeKind.UCHAR):
        return
    if e.name in STORAGE_END:
        e.storage = 'opaque'
        e.result = 'const void *'
    elif e.name in STORAGE_START:
        e.storage = 'copy'
        element = pointee.spelling.replace('const ', '')
        e.result = 'QByteArray' if element == 'char' else element


REVERSE_START = {'rbegin': 'rend', 'crbegin': 'crend'}
REVERSE_END = {'rend', 'crend'}


def storage_handle(e):
    """A handle into an object's storage whose class no script has: a
    bindable of a property crosses as a copy of its value, a reverse
    iterator as a copy of the element it points at (a default one past the
    end) and a reverse end, which points at none, as the opaque "void"
    object. Sets e.storage and the result the script sees; runs before the
    result's class is looked up."""
    r = e.cresult
    if e.kind != 'method' or e.static or r is None or r.kind != ci.TypeKind.RECORD \
            or r.get_num_template_arguments() != 1:
        return
    name = r.spelling
    if name.startswith('QBindable<'):
        e.storage = 'bindable'
        e.cresult = r.get_template_argument_type(0).get_canonical()
    elif name.startswith('std::reverse_iterator<') and e.name in REVERSE_START:
        pointer = r.get_template_argument_type(0).get_canonical()
        if pointer.kind != ci.TypeKind.POINTER:
            return
        e.storage = 'reverse'
        e.cresult = pointer.get_pointee().get_canonical()
        e.end_name = REVERSE_START[e.name]
    elif name.startswith('std::reverse_iterator<') and e.name in REVERSE_END:
        e.storage = 'opaque-base'
        e.result = 'const void *'
        # Looked up as the address it wraps.
        e.cresult = r.get_template_argument_type(0).get_canonical()
        return
    else:
        return
    e.result = e.cresult.spelling.replace('const ', '') if e.cresult.kind != ci.TypeKind.POINTER \
        else e.cresult.spelling


def assign_ownership(classes, curated):
    """Sets each entry's adopts, gives, keeps, owned_by, cycle checks and
    the copy of a pointer into a value's storage."""
    owners = owners_of_items(classes, curated)
    for info in classes.values():
        for e in info.entries:
            storage_pointer(info, e)
            member = '%s::%s' % (info.name, e.name)
            if member in curated['owns-not']:
                continue
            if e.kind == 'constructor':
                e.owned_by = owned_by_argument(info, e, owners)
                e.keeps = sum(1 << k for k, t in enumerate(e.ctypes) if kept_argument(t))
                continue
            if e.static:
                continue
            items = item_arguments(e)
            if not e.adopts and TRANSFER.match(e.name) and items:
                e.adopts = items[0] + 1
            if e.name == 'setParentItem' and e.ctypes:
                e.adopts = -1
            if TAKE.match(e.name) and e.cresult is not None and is_item_class(record_of(e.cresult)):
                e.gives = -1
            m = REMOVE.match(e.name)
            if m and e.result == 'void':
                wanted = m.group(1)[0].lower() + m.group(1)[1:]
                for k in items:
                    # An unnamed parameter is the one item the member takes.
                    if k < len(e.pnames) and (e.pnames[k] == wanted or not e.pnames[k] and len(items) == 1):
                        e.gives = k + 1
            if e.name in KEEPING:
                e.keeps = sum(1 << k for k, t in enumerate(e.ctypes) if kept_argument(t))
            e.checks = e.checks + cycle_checks(info, e, e.name)


def ownership_table(classes, failed):
    """The members the rules matched, one line each, for the sweep that proves them."""
    lines = []
    for info in sorted(classes.values(), key=lambda i: i.name):
        for i, e in enumerate(info.entries):
            if ('entry', info.name, i) in failed:
                continue
            rule = []
            if e.adopts > 0:
                rule.append('transfer %d %s' % (e.adopts, e.params[e.adopts - 1].replace(' *', '').replace('const ', '')))
            if e.adopts < 0:
                rule.append('transfer-this')
            if getattr(e, 'owned_by', 0):
                rule.append('owned-by %d %s' % (e.owned_by, e.params[e.owned_by - 1].replace(' *', '')))
            if e.gives:
                rule.append('transfer-back %d' % e.gives)
            if e.keeps:
                rule.append('keeps %d' % e.keeps)
            if rule:
                lines.append('%s %s %s (%s)' % (e.kind, info.name, e.name, ','.join(e.params)) + ' ' + '; '.join(rule))
    return lines
