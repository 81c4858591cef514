"""The rules of what is bound and how: the exception list (curated.txt), the
types that cannot cross to a script, what a pointer parameter is (a single
out-value, a buffer or an array), the checks a call must pass, the public
data members and the Qt features each class and member needs."""

import collections
import copy
import re

from headers import ci, derives_qobject, is_deleted

MAX_ARGUMENTS = 16
# The meta-call entry points moc declares in every QObject class are no API
# of Qt's: neither counted nor bound.
UNCOUNTED = {'qt_metacall', 'qt_static_metacall'}

# Handles to types Qt declares and never defines; the thunks hold them as
# opaque addresses too.
OPAQUE_HANDLES = {'__GLsync'}
# Variadic members that log a message: the script's text goes as the
# argument of a fixed "%s", never as a format.
LOGGING_VARIADIC = {'debug', 'info', 'warning', 'critical', 'noDebug', 'qErrnoWarning'}
PRIMITIVE_OUT = {'bool', 'int', 'unsigned int', 'long', 'unsigned long', 'long long', 'unsigned long long',
                 'short', 'unsigned short', 'double', 'float', 'char', 'unsigned char', 'signed char'}
CHARACTERS = {'char', 'unsigned char', 'signed char'}
INTEGRAL = {ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG, ci.TypeKind.LONGLONG,
            ci.TypeKind.ULONGLONG, ci.TypeKind.SHORT, ci.TypeKind.USHORT}
UNSIGNED = {ci.TypeKind.UINT, ci.TypeKind.ULONG, ci.TypeKind.ULONGLONG, ci.TypeKind.USHORT}
# The name of a parameter that gives the length of the pointer before it.
LENGTH_NAME = re.compile(r'^(n|num\w*|n[A-Z]\w*|\w*[cC]ount|len\w*|\w*[lL]en(gth)?|\w*[sS]ize|sz|nbytes)$')
# A limit, not the length of an array (readLineInto's maxlen).
LIMIT_NAME = re.compile(r'^max')
# A view parameter takes the owning class a script has; the view refers to
# the script's value, which lives for the call.
VIEW_OWNERS = {'QStringView': 'QString', 'QAnyStringView': 'QString', 'QByteArrayView': 'QByteArray',
               'QLatin1String': 'QByteArray', 'QBasicUtf8StringView<false>': 'QByteArray'}


def read_curated(path):
    """The entries of curated.txt by kind; see its header for the forms."""
    skip = {kind: {} for kind in ('class', 'method', 'header', 'hand', 'handheader', 'handglobal', 'protected',
                                  'elsewhere', 'held', 'feature', 'buffer', 'function', 'guard', 'fields',
                                  'overload', 'keeps-text', 'nonnull', 'open-enum', 'adopts', 'owns-not', 'positions')}
    for line in open(path):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        kind = line.split(None, 1)[0]
        if kind == 'overload':
            m = re.match(r'overload\s+(\S+?\(.*?\))\s+(.*)$', line)
            skip['overload'][re.sub(r'\s+', '', m.group(1))] = m.group(2)
        elif kind == 'adopts':
            _, name, adopted, reason = line.split(None, 3)
            skip['adopts'].setdefault(name, set()).add(adopted)
        elif kind == 'nonnull':
            _, name, param, reason = line.split(None, 3)
            skip['nonnull'].setdefault(name, set()).add(param)
        elif kind == 'held':
            _, name, holder, reason = line.split(None, 3)
            skip['held'][name] = holder
        elif kind == 'hand':
            _, name, header, reason = line.split(None, 3)
            skip['hand'][name] = 'hand-written: ' + reason
            skip['handheader'].setdefault(header, []).append(name)
        elif kind == 'feature':
            _, name, feature, reason = line.split(None, 3)
            skip['feature'][name] = feature
        elif kind == 'guard':
            _, name, check, message = line.split(None, 3)
            skip['guard'][name] = (check, message)
        elif kind == 'hand-global':
            _, name, reason = line.split(None, 2)
            skip['handglobal'][name] = reason
        else:
            _, name, reason = line.split(None, 2)
            skip[kind][name] = reason
    return skip


def member_left_out(curated, cls, name):
    return curated['method'].get('%s::%s' % (cls, name))


def type_name(t):
    """The C++ spelling of a type, canonical: the thunks name no typedef."""
    return t.get_canonical().spelling


def unbindable(t):
    """What makes a parameter or result type unable to cross to a script, or None."""
    c = t.get_canonical()
    s = c.spelling
    if 'QPrivateSignal' in s:
        return 'the tag of a private signal, which only its class emits'
    if 'std::function' in s:
        return 'a std::function'
    if c.kind == ci.TypeKind.RVALUEREFERENCE:
        return 'an rvalue reference only'
    if re.search(r'\bvoid\s*\*(\s*const)?\s*\*', s) and '(*)' not in s:
        # An array of untyped slots (the meta-call's arguments) cannot be
        # checked from a script.
        return 'a pointer to void pointers'
    if c.kind in (ci.TypeKind.FUNCTIONPROTO, ci.TypeKind.MEMBERPOINTER) or '(*)' in s:
        return 'a function pointer'
    if c.kind == ci.TypeKind.POINTER and c.get_pointee().kind == ci.TypeKind.POINTER:
        return 'a pointer to a pointer'
    if c.kind in (ci.TypeKind.CONSTANTARRAY, ci.TypeKind.INCOMPLETEARRAY):
        return 'an array'
    if 'std::initializer_list' in s:
        return 'an initializer list'
    if 'va_list' in s or '__va_list' in s:
        return 'a va_list'
    return None


def is_primitive_out(t):
    """A pointer or reference to a primitive a member writes to."""
    if t.kind == ci.TypeKind.POINTER or t.kind == ci.TypeKind.LVALUEREFERENCE:
        p = t.get_pointee().get_canonical()
        return not p.is_const_qualified() and p.spelling in PRIMITIVE_OUT
    return False


def is_qobject_record(t):
    d = t.get_declaration()
    return d is not None and (d.spelling == 'QObject' or derives_qobject(d))


def pointer_role(member, params, i, curated):
    """What parameter i is when it is a pointer that is no object: 'out' (one
    value the member writes, a local of the thunk), 'buffer' (memory the
    member writes a length of), 'array' (a pointer with its element count),
    'text' (a script string with its length, checked) or None."""
    p = params[i]
    t = p.type.get_canonical()
    nxt = params[i + 1] if i + 1 < len(params) else None
    length_next = nxt is not None and nxt.type.get_canonical().kind in INTEGRAL
    if is_primitive_out(p.type):
        if t.kind == ci.TypeKind.LVALUEREFERENCE:
            return 'out'
        pointee = t.get_pointee().get_canonical().spelling
        if pointee in CHARACTERS or member in curated['buffer'] or member.rsplit('::', 1)[0] in curated['buffer']:
            return 'buffer'
        return 'out'
    if t.kind != ci.TypeKind.POINTER or not length_next:
        return None
    pointee = t.get_pointee().get_canonical()
    if pointee.spelling in ('const char', 'const unsigned char'):
        # Text and its length, whatever the names; a plural's count after a
        # disambiguation (tr's c, translate's disambiguation) and an image's
        # quality after its format are no lengths.
        if pointee.kind == ci.TypeKind.UCHAR and nxt.spelling in ('w', 'width'):
            # An image's bytes, read by its size.
            return None
        if (p.spelling in ('c', 'disambiguation') and nxt.spelling == 'n') or nxt.spelling == 'quality':
            return None
        return 'text'
    if pointee.kind in (ci.TypeKind.VOID, ci.TypeKind.UCHAR) or (pointee.kind == ci.TypeKind.RECORD
                                                              and is_qobject_record(pointee)):
        # An opaque address comes only from a result; an object is one object.
        return None
    return 'array' if LENGTH_NAME.match(nxt.spelling) and not LIMIT_NAME.match(nxt.spelling) else None


class Entry:
    """One script member: a C++ overload at one arity."""
    def __init__(self, cls, name, kind, params, result, static, call_args, key):
        self.cls = cls
        self.name = name
        self.kind = kind            # 'method', 'constructor', 'function'
        self.params = params        # script parameter C++ types
        self.result = result        # C++ result type spelling or 'void'
        self.static = static
        self.call_args = call_args  # C++ argument expressions
        self.key = key              # the counted method it belongs to
        self.locals = []
        self.checks = []            # (C++ condition over o and a, refusal) the call must pass
        self.protected = False      # reached through a subclass that makes it public
        self.member_type = None     # the C++ member pointer type, for a protected one
        self.guard = ()             # the Qt features it needs beyond its class's
        self.adopts = 0             # the argument (from 1) Qt takes over, -1 the object itself
        self.gives = 0              # the argument (from 1) Qt hands back, -1 the result
        self.keeps = 0              # bit k: the object keeps argument k's address
        self.owned_by = 0           # a constructor's argument (from 1) that owns the new object
        self.pnames = []            # the script parameters' names


UNSAFE = {'buffer': 'takes memory it writes into or frees (%s), which no script value backs',
          'array': 'takes an array (%s) with its length, which one script value cannot back',
          'opaque': 'takes an untyped address (%s), which a script cannot vouch for',
          'bytes': 'takes bytes (%s) it reads by a size given elsewhere',
          'kept': 'keeps the address of the script\'s value (%s), which may go before it',
          'range': 'takes a range of two addresses (%s), which two script values cannot give'}
RANGE_END = re.compile(r'^(last|end|e|l)$')


def is_derived(decl, base):
    """Whether the class declaration is base or derives from it."""
    if decl is None:
        return False
    decl = decl.get_definition() or decl
    if decl.spelling == base:
        return True
    for c in decl.get_children():
        if c.kind == ci.CursorKind.CXX_BASE_SPECIFIER and c.referenced is not None \
                and is_derived(c.referenced, base):
            return True
    return False


def unsafe_role(params, i, constructor, role):
    """Why parameter i makes the form unsafe beside pointer_role's buffers and
    arrays: an untyped address, bytes without their length, a value a
    constructor keeps the address of, or the end of a range of addresses."""
    t = params[i].type.get_canonical()
    if t.kind != ci.TypeKind.POINTER:
        return role
    pointee = t.get_pointee().get_canonical()
    if constructor and pointee.kind == ci.TypeKind.UCHAR:
        # An object made over bytes keeps their address (QImage's data).
        return 'kept'
    if role:
        return role
    if pointee.kind == ci.TypeKind.VOID:
        return 'opaque'
    if pointee.kind == ci.TypeKind.UCHAR:
        return 'bytes'
    prev = params[i - 1].type.get_canonical() if i > 0 else None
    if RANGE_END.match(params[i].spelling) and prev is not None and prev.kind == ci.TypeKind.POINTER \
            and prev.get_pointee().get_canonical().spelling == pointee.spelling:
        return 'range'
    if constructor and pointee.kind == ci.TypeKind.RECORD and not pointee.is_const_qualified() \
            and not is_qobject_record(pointee):
        from ownership import kept_argument, parent_argument
        # What the object keeps alive for its lifetime is safe to keep, and
        # an item's parent owns it.
        return None if kept_argument(params[i].type) or parent_argument(params[i]) else 'kept'
    return None


def adopted_argument(member, params, count, script_index, curated):
    """The script argument (from 1) whose object Qt takes over: a curated
    "adopts" line names the member and the class it takes; 0 for none."""
    classes = curated['adopts'].get(member, ())
    for i in range(count):
        t = params[i].type.get_canonical()
        if i in script_index and t.kind == ci.TypeKind.POINTER \
                and t.get_pointee().get_canonical().spelling.replace('const ', '') in classes:
            return script_index[i] + 1
    return 0


def must_not_be_null(member, params, i, curated):
    """Whether Qt dereferences pointer parameter i: a painter, an event, the
    receiver of an event, or a curated "nonnull" line."""
    t = params[i].type.get_canonical()
    if t.kind != ci.TypeKind.POINTER:
        return False
    d = t.get_pointee().get_canonical().get_declaration()
    if is_derived(d, 'QPainter') or is_derived(d, 'QEvent'):
        return True
    if member.split('::')[-1] in ('sendEvent', 'postEvent', 'notify', 'sendSpontaneousEvent') \
            and member.split('::')[0] in ('QCoreApplication', 'QGuiApplication', 'QApplication'):
        # The receiver of an event.
        return True
    return params[i].spelling in curated['nonnull'].get(member, ())


def add_method(info, c, key, constructor, curated):
    """The entries of one overload; the reason when it has none."""
    params = list(c.get_arguments())
    result = 'void' if constructor else type_name(c.result_type)
    if not constructor:
        why = unbindable(c.result_type)
        if why:
            return 'gives ' + why
    rvalue_self = not constructor and c.type.get_ref_qualifier() == ci.RefQualifierKind.RVALUE
    for p in params:
        why = unbindable(p.type)
        if why and p.type.get_canonical().kind != ci.TypeKind.RVALUEREFERENCE:
            return 'takes ' + why
    defaulted = ['=' in [t.spelling for t in p.get_tokens()] for p in params]
    member = '%s::%s' % (info.name, c.spelling)
    overload = re.sub(r'\s+', '', '%s(%s)' % (member, ','.join(p.type.get_canonical().spelling for p in params)))
    if overload in curated['overload']:
        return curated['overload'][overload]
    if constructor and info.name in curated['keeps-text'] \
            and any(p.type.get_canonical().spelling == 'const char *' for p in params):
        return curated['keeps-text'][info.name]
    roles = [pointer_role(member, params, i, curated) for i in range(len(params))]
    unsafe = [unsafe_role(params, i, constructor, roles[i]) for i in range(len(params))]
    # A buffer or an array may only be left to its default: the arities stop before it.
    last = len(params)
    for i, role in enumerate(unsafe):
        if role in UNSAFE:
            if not defaulted[i]:
                return UNSAFE[role] % ('%s %s' % (params[i].type.spelling, params[i].spelling)).strip()
            last = min(last, i)
    # A variadic member whose last named parameter is text takes a format.
    variadic = c.type.kind == ci.TypeKind.FUNCTIONPROTO and c.type.is_function_variadic() and bool(params) \
        and params[-1].type.get_canonical().spelling == 'const char *'
    if variadic and c.spelling not in LOGGING_VARIADIC:
        return 'takes a format and a variable argument list'
    if sum(1 for r in roles if r != 'out') > MAX_ARGUMENTS:
        return 'takes more than %d arguments' % MAX_ARGUMENTS
    first_default = len(params)
    while first_default > 0 and defaulted[first_default - 1]:
        first_default -= 1
    made = 0
    for count in range(first_default, last + 1):
        if variadic and count < len(params):
            continue
        ptypes, call, locals_, ctypes, script_index = [], [], [], [], {}
        for i, p in enumerate(params[:count]):
            t = p.type.get_canonical()
            if roles[i] == 'out':
                local = 'out%d' % i
                locals_.append((t.get_pointee().spelling, local))
                call.append(('&' if t.kind == ci.TypeKind.POINTER else '') + local)
            elif t.kind == ci.TypeKind.RVALUEREFERENCE:
                # A parameter that takes over its value gets a copy of the script's.
                v = t.get_pointee().get_canonical()
                call.append('%s(native<%s>(a[%d]))' % (v.spelling, v.spelling, len(ptypes)))
                ptypes.append(v.spelling)
                ctypes.append(v)
            elif roles[i] == 'text' and t.get_pointee().get_canonical().kind == ci.TypeKind.UCHAR:
                # Bytes with their length come as a script's text.
                script_index[i] = len(ptypes)
                call.append('reinterpret_cast<const uchar *>(native<const char *>(a[%d]))' % len(ptypes))
                ptypes.append('const char *')
                ctypes.append(t)
            else:
                script_index[i] = len(ptypes)
                call.append('native<%s>(a[%d])' % (t.spelling, len(ptypes)))
                ptypes.append(t.spelling)
                ctypes.append(t)
        if result == 'void' and locals_ and not constructor:
            # Its results would stay in the thunk's locals.
            continue
        if variadic:
            call[-1] = '"%s", ' + call[-1]
        e = Entry(info.name, c.spelling, 'constructor' if constructor else 'method', ptypes, result,
                  (not constructor) and c.is_static_method(), call, key)
        e.locals = locals_
        e.ctypes = ctypes
        e.pnames = [''] * len(ptypes)
        for i, k in script_index.items():
            e.pnames[k] = params[i].spelling
        e.rvalue_self = rvalue_self
        e.cresult = None if constructor else c.result_type.get_canonical()
        e.checks = text_checks(params, roles, script_index, '%s::%s' % (info.name, c.spelling))
        e.adopts = adopted_argument(member, params, count, script_index, curated)
        e.checks += [('a[%d] != nullptr' % script_index[i], '%s: %s must not be null' % (member, params[i].spelling
                                                                                         or 'argument %d' % (i + 1)))
                     for i in range(count) if i in script_index and must_not_be_null(member, params, i, curated)]
        if not constructor and not e.static:
            e.member_type = '%s (%s::*)(%s)%s' % (e.cresult.spelling, info.name,
                                                  ', '.join(p.type.get_canonical().spelling for p in params),
                                                  ' const' if c.is_const_method() else '')
        # Overloads that differ only in const or in a type the script sees
        # alike each stay a member of their own, as every C++ overload does.
        info.entries.append(e)
        made += 1
        utf8 = utf8_variant(e)
        if utf8:
            info.entries.append(utf8)
    if not made:
        return 'gives its results only through out-parameters'
    return None


def utf8_variant(e):
    """A member taking QAnyStringView once more for UTF-8 bytes: its views
    take a QByteArray, as Qt's QAnyStringView takes UTF-8 text."""
    views = [k for k, t in enumerate(e.params) if t == 'QAnyStringView']
    if not views:
        return None
    v = copy.copy(e)
    v.params = ['Utf8Text' if k in views else t for k, t in enumerate(e.params)]
    v.call_args = [re.sub(r'native<QAnyStringView>\(a\[(\d+)\]\)', r'utf8View(a[\1])', c) for c in e.call_args]
    v.checks = list(e.checks)
    return v


def add_implicit_constructor(info):
    """A class that declares no constructor has C++'s implicit default one
    (a struct of results or of options): value-initialised, all zero."""
    e = Entry(info.name, info.name, 'constructor', [], 'void', False, [], None)
    e.ctypes, e.rvalue_self, e.cresult = [], False, None
    info.entries.append(e)


def text_checks(params, roles, script_index, member):
    """A script string with a length: the length must not pass the text's end."""
    checks = []
    for i, role in enumerate(roles):
        if role != 'text' or i not in script_index or i + 1 not in script_index:
            continue
        n = params[i + 1].type.get_canonical()
        text = 'native<const char *>(a[%d])' % script_index[i]
        # A null text is refused before the thunk runs.
        length = 'native<%s>(a[%d])' % (n.spelling, script_index[i + 1])
        if n.kind in UNSIGNED:
            cond = 'quint64(%s) <= qstrlen(%s)' % (length, text)
        else:
            cond = '%s <= 0 || quint64(%s) <= qstrlen(%s)' % (length, length, text)
        checks.append((cond, '%s: %s is longer than the text given' % (member, params[i + 1].spelling)))
    return checks


def guards_of(info, curated):
    """The validity checks of a class's members: curated "guard" lines for
    the class (all its members but the check itself) or for one member (its
    form without arguments: with arguments the precondition is theirs)."""
    whole = curated['guard'].get(info.name)
    for e in info.entries:
        if e.kind != 'method' or e.static or info.holder:
            continue
        # A member's own line replaces the class's; "-" leaves it unguarded.
        # A line for a form with arguments names their count and the check
        # names them $1, $2, ...
        own = curated['guard'].get('%s::%s' % (info.name, e.name)) if not e.params else \
            curated['guard'].get('%s::%s(%d)' % (info.name, e.name, len(e.params)))
        check = own or (whole if whole and not re.search(r'\b%s\b' % e.name, whole[0]) else None)
        if check and check[0] != '-':
            check, message = check
            check = re.sub(r'\bs\b', 'self<%s>(o)' % info.name, check)
            check = re.sub(r'\$(\d+)', lambda m: 'native<%s>(a[%d])' % (e.params[int(m.group(1)) - 1],
                                                                      int(m.group(1)) - 1), check)
            e.checks.append((check, '%s::%s: %s' % (info.name, e.name, message)))


class Field:
    """A public data member, a property read as a copy."""
    def __init__(self, name, ctype, bitfield, writable):
        self.name = name
        self.ctype = ctype
        self.bitfield = bitfield
        self.writable = writable


def field_of(info, c, curated):
    t = c.type.get_canonical()
    if info.name in curated['fields'] or unbindable(c.type) \
            or t.kind in (ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE):
        return None
    # A script may point a field only at an object of the field's class.
    opaque = t.kind == ci.TypeKind.POINTER and not (t.get_pointee().kind == ci.TypeKind.RECORD
                                                     and is_qobject_record(t.get_pointee()))
    writable = not t.is_const_qualified() and not opaque
    return Field(c.spelling, t, c.is_bitfield(), writable)


QT_SHORT_NAMES = {'unsigned int': 'uint', 'unsigned short': 'ushort', 'unsigned char': 'uchar',
                  'unsigned long': 'ulong', 'long long': 'qlonglong', 'unsigned long long': 'qulonglong'}


def qt_type_name(spelling):
    """A type as Qt's meta types name it, which is how the members' types
    find their script classes."""
    return QT_SHORT_NAMES.get(spelling, spelling).replace(' *', '*')


class Resolver:
    """Whether a type a member names has a script class (or is primitive),
    and the list classes the members need."""
    def __init__(self, classes, hand, elsewhere, qt_enums):
        self.classes = {n: c for n, c in classes.items() if not c.skip and not c.hand}
        self.hand = set(hand) | set(elsewhere)
        self.qt_enums = qt_enums
        self.lists = collections.OrderedDict()   # element spelling -> script name
        self.hand_lists = {'int': 'QList<int>', 'QString': 'QList<QString>', 'QPoint': 'QList<QPoint>',
                           'QObject *': 'QList<QObject*>', 'QVariant': 'QList<QVariant>',
                           'QAction *': 'QList<QAction*>'}

    def enum_ok(self, spelling):
        if '::' not in spelling:
            # An enum of the global scope: the script gives its int.
            return True
        scope, name = spelling.rsplit('::', 1)
        if scope == 'Qt':
            return name in self.qt_enums
        c = self.classes.get(scope)
        return bool(c) and any(e[0] == name for e in c.enums)

    def class_ok(self, name):
        return name in self.classes or name in self.hand

    def element_ok(self, t):
        if t.kind == ci.TypeKind.POINTER:
            p = t.get_pointee()
            return p.kind == ci.TypeKind.RECORD and self.class_ok(p.spelling.replace('const ', ''))
        if t.kind == ci.TypeKind.RECORD:
            name = t.spelling.replace('const ', '')
            c = self.classes.get(name)
            return bool(c) and c.equal and c.public_destructor
        return t.kind in (ci.TypeKind.INT, ci.TypeKind.DOUBLE, ci.TypeKind.BOOL, ci.TypeKind.LONGLONG,
                          ci.TypeKind.UINT, ci.TypeKind.USHORT)

    def ok(self, t, result=False):
        c = t.get_canonical()
        if c.kind == ci.TypeKind.VOID:
            return result
        if c.kind == ci.TypeKind.LVALUEREFERENCE:
            c = c.get_pointee()
        if c.kind == ci.TypeKind.POINTER:
            p = c.get_pointee()
            if p.kind in (ci.TypeKind.CHAR_S, ci.TypeKind.CHAR_U):
                return True
            if p.kind in (ci.TypeKind.VOID, ci.TypeKind.UCHAR) or p.spelling in OPAQUE_HANDLES:
                # An opaque address: the hook's "void" object, which a script
                # can only get from a result and hand back, never make.
                return True
            return p.kind == ci.TypeKind.RECORD and self.class_ok(p.spelling.replace('const ', ''))
        if c.kind == ci.TypeKind.ENUM:
            return self.enum_ok(c.spelling.replace('const ', ''))
        if c.kind == ci.TypeKind.RECORD:
            name = c.spelling.replace('const ', '')
            if name.startswith('QFlags<'):
                return self.enum_ok(name[7:-1])
            if not result and name in VIEW_OWNERS:
                return True
            if self.class_ok(name):
                return True
            if name.startswith('std::filesystem::') and name.endswith('::path'):
                # A path crosses as its text.
                return True
            if name.startswith('std::chrono::duration<'):
                # A count of its unit, as an int64.
                return True
            if name == 'QMap<QString, QVariant>':
                # Qt's meta type "QVariantMap", a class of the hook's own.
                return True
            if name.startswith('QList<') and c.get_num_template_arguments() == 1:
                e = c.get_template_argument_type(0).get_canonical()
                element = e.spelling
                if element in self.hand_lists:
                    return True
                if self.element_ok(e):
                    self.lists[element] = 'QList<%s>' % qt_type_name(element)
                    return True
            return False
        return c.kind in (ci.TypeKind.BOOL, ci.TypeKind.CHAR_S, ci.TypeKind.CHAR_U, ci.TypeKind.UCHAR,
                          ci.TypeKind.SCHAR, ci.TypeKind.SHORT, ci.TypeKind.USHORT, ci.TypeKind.INT,
                          ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG, ci.TypeKind.LONGLONG,
                          ci.TypeKind.ULONGLONG, ci.TypeKind.DOUBLE, ci.TypeKind.FLOAT, ci.TypeKind.CHAR16,
                          ci.TypeKind.CHAR32, ci.TypeKind.WCHAR)

    def why_not(self, e):
        if e.cresult is not None and not self.ok(e.cresult, True):
            return 'gives %s, which has no script class' % e.cresult.spelling
        for t in e.ctypes:
            if not self.ok(t):
                return 'takes %s, which has no script class' % t.spelling
        return None

    def script_type(self, t):
        """The script class name of a property's type as the object model
        holds it, or None for a type a property cannot name."""
        c = t.get_canonical()
        if c.kind == ci.TypeKind.LVALUEREFERENCE:
            c = c.get_pointee()
        s = c.spelling.replace('const ', '')
        if c.kind == ci.TypeKind.ENUM or s.startswith('QFlags<'):
            return 'int'
        if c.kind == ci.TypeKind.BOOL:
            return 'bool'
        if c.kind in (ci.TypeKind.FLOAT, ci.TypeKind.DOUBLE):
            return 'double'
        if c.kind in (ci.TypeKind.LONG, ci.TypeKind.ULONG):
            return 'long'
        if c.kind in (ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG):
            return 'int64'
        if c.kind in (ci.TypeKind.SHORT, ci.TypeKind.USHORT, ci.TypeKind.CHAR16):
            return 'short'
        if c.kind in (ci.TypeKind.CHAR_S, ci.TypeKind.CHAR_U, ci.TypeKind.UCHAR, ci.TypeKind.SCHAR):
            return 'char'
        if c.kind in (ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.CHAR32):
            return 'int'
        if c.kind == ci.TypeKind.RECORD and self.class_ok(s):
            return s
        if c.kind == ci.TypeKind.POINTER:
            p = c.get_pointee()
            name = p.spelling.replace('const ', '')
            if p.kind == ci.TypeKind.RECORD and self.class_ok(name):
                return name + '*'
        return None


def features_named(text, featured):
    """The features of the classes a type spelling names."""
    return {featured[n] for n in re.findall(r'[A-Za-z_]\w*', text) if n in featured}


def assign_features(classes, func_sets, lists, curated):
    """The Qt features each class and member needs, from curated.txt's feature
    lines: a class needs its own and its bases'; a member needs its class's,
    its own and those of every class it names."""
    table = curated['feature']

    def of_class(name, seen=()):
        info = classes.get(name)
        found = set()
        if name in table:
            found.add(table[name])
        if '::' in name:
            found |= of_class(name.split('::')[0], seen + (name,))
        if info and info.base and info.base not in seen:
            found |= of_class(info.base, seen + (name,))
        return found
    featured = {}
    for name in classes:
        f = of_class(name)
        info = classes[name]
        info.features = f
        if len(f) == 1 and '::' not in name:
            featured[name] = next(iter(f))
    for name, f in table.items():
        if '::' not in name:
            featured[name] = f
    for info in list(classes.values()) + list(func_sets.values()):
        own = getattr(info, 'features', set())
        for e in info.entries:
            need = features_named(' '.join([e.result] + e.params), featured)
            if '%s::%s' % (info.name, e.name) in table:
                need.add(table['%s::%s' % (info.name, e.name)])
            e.guard = need - own
    return {element: features_named(element, featured) for element, _ in lists}


class FunctionSet:
    """The free functions of one header, as entries like a class's."""
    def __init__(self, header):
        self.name = header
        self.header = header
        self.entries = []


def collect_functions(functions, curated, resolver):
    """The free functions bound, by header, and those left out with their reasons."""
    sets = collections.OrderedDict()
    left_out = collections.OrderedDict()
    for header, cursors in functions.items():
        if header in curated['handglobal']:
            continue
        fs = FunctionSet(header)
        for c in cursors:
            if not re.match(r'q[A-Z]', c.spelling) or is_deleted(c):
                continue
            why = curated['function'].get(c.spelling)
            if not why and c.spelling.startswith('qRegisterNormalizedMetaType'):
                why = curated['function'].get('qRegisterNormalizedMetaType')
            if why:
                left_out.setdefault(c.spelling, why)
                continue
            why = add_method(fs, c, None, False, curated)
            if why:
                left_out.setdefault(c.spelling, why)
        kept = []
        for e in fs.entries:
            why = resolver.why_not(e)
            if why:
                left_out.setdefault(e.name, why)
            else:
                e.kind = 'function'
                kept.append(e)
        fs.entries = kept
        if fs.entries:
            sets[header] = fs
    return sets, left_out
