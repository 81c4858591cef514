#!/usr/bin/python3
"""Writes the hook's script classes of the Qt API from the Qt headers.

    tools/qtbindings/generate.py [--qt-include DIR] [--jobs N] [--also-check DIR]

Parses QtCore, QtGui and QtWidgets with libclang (Debian's python3-clang-14),
takes what tools/qtbindings/curated.txt leaves out or leaves to the
hand-written bindings, and writes hook/src/wrappers/qt/bindings/generated/:
one source per module (a few per module where it is large), the list of
registration functions, the stamp of the headers it was made from, and
coverage.txt with every method left out and why. A member that does not
compile against these headers is left out too, with the compiler's word:
the generator checks its output with clang++ -fsyntax-only until it is clean.
What needs a Qt feature (curated.txt's "feature" lines) sits inside
#if QT_CONFIG(feature), so that the same output builds against a Qt that
turns the feature off; --also-check DIR compiles it against that Qt's
headers as well (the static release's Qt) and fails on any error there.
"""

import argparse
import collections
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

try:
    import clang.cindex as ci
except ImportError:
    # Debian's binding sits with the system's Python, whichever runs this.
    sys.path.append('/usr/lib/python3/dist-packages')
    import clang.cindex as ci

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'hook', 'src', 'wrappers', 'qt', 'bindings', 'generated')
CURATED = os.path.join(ROOT, 'tools', 'qtbindings', 'curated.txt')
MODULES = ['QtCore', 'QtGui', 'QtWidgets']
MAX_ARGUMENTS = 16
# Rows per generated source: a unit of some 2,500 thunks compiles in well
# under a gigabyte.
ROWS_PER_UNIT = 2500

# Handles to types Qt declares and never defines; the thunks hold them as
# opaque addresses too.
OPAQUE_HANDLES = {'__GLsync'}
# Variadic members that log a message: the script's text goes as the
# argument of a fixed "%s", never as a format.
LOGGING_VARIADIC = {'debug', 'info', 'warning', 'critical', 'noDebug', 'fatal', 'qErrnoWarning'}
PRIMITIVE_OUT = {'bool', 'int', 'unsigned int', 'long', 'unsigned long', 'long long', 'unsigned long long',
                 'short', 'unsigned short', 'double', 'float', 'char', 'unsigned char', 'signed char'}


def qt_include_dir():
    out = subprocess.run(['qmake6', '-query', 'QT_INSTALL_HEADERS'], capture_output=True, text=True)
    path = out.stdout.strip()
    return path if path else '/usr/include/x86_64-linux-gnu/qt6'


def qt_version(inc):
    m = re.search(r'QT_VERSION_STR\s+"([^"]+)"', open(os.path.join(inc, 'QtCore', 'qconfig.h')).read())
    return m.group(1) if m else 'unknown'


def module_headers(inc):
    """The public headers of the three modules, in a stable order."""
    headers = []
    for module in MODULES:
        folder = os.path.join(inc, module)
        for name in sorted(os.listdir(folder)):
            if name.endswith('.h') and not name.endswith('_p.h'):
                headers.append(os.path.join(folder, name))
    return headers


def stamp_of(inc):
    """What cmake/TavloQtBindings.cmake compares at configure time: the Qt
    version and the hash of each public header but the configuration ones,
    which differ between architectures and builds of the same Qt, and the
    Vulkan ones, which a Qt built without Vulkan leaves out and from which
    nothing is bound."""
    listing = 'version %s\n' % qt_version(inc)
    for path in module_headers(inc):
        base = os.path.basename(path)
        if 'config' in base or base.startswith('qvulkan'):
            continue
        with open(path, 'rb') as f:
            listing += '%s %s\n' % (os.path.relpath(path, inc), hashlib.sha256(f.read()).hexdigest())
    return hashlib.sha256(listing.encode()).hexdigest()


def read_curated():
    """kind name reason: 'class', 'method' (Class::name), 'header' entries."""
    skip = {'class': {}, 'method': {}, 'header': {}, 'hand': {}, 'handheader': {}, 'handglobal': {},
            'protected': {}, 'elsewhere': {}, 'held': {}, 'feature': {}}
    for line in open(CURATED):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        if line.startswith('held '):
            # held <class> <holder> <reason>: objects of the class hold a holder.
            _, name, holder, reason = line.split(None, 3)
            skip['held'][name] = holder
            continue
        if line.startswith('hand '):
            # hand <class> <header> <reason>: a class the hand-written bindings keep.
            _, name, header, reason = line.split(None, 3)
            skip['hand'][name] = 'hand-written: ' + reason
            skip['handheader'].setdefault(header, []).append(name)
            continue
        if line.startswith('feature '):
            # feature <class or Class::member> <Qt feature> <reason>
            _, name, feature, reason = line.split(None, 3)
            skip['feature'][name] = feature
            continue
        kind, name, reason = line.split(None, 2)
        if kind == 'hand-global':
            skip['handglobal'][name] = reason
            continue
        skip[kind][name] = reason
    return skip


def module_of(path, inc):
    rel = os.path.relpath(path, inc)
    parts = rel.split(os.sep)
    if len(parts) != 2 or parts[0] not in MODULES or not parts[1].endswith('.h') or parts[1].endswith('_p.h'):
        return None
    return parts[0]


def is_deprecated(cursor):
    return cursor.availability == ci.AvailabilityKind.DEPRECATED


def is_deleted(cursor):
    tokens = [t.spelling for t in cursor.get_tokens()]
    return len(tokens) >= 2 and tokens[-1] == 'delete' and tokens[-2] == '='


def type_name(t):
    """The C++ spelling of a type, with Qt's typedefs kept where the class
    names of the object model go by them (none are needed: canonical)."""
    return t.get_canonical().spelling


def is_primitive_out(t):
    """A pointer or reference to a primitive a member writes back to."""
    if t.kind == ci.TypeKind.POINTER or t.kind == ci.TypeKind.LVALUEREFERENCE:
        p = t.get_pointee().get_canonical()
        if p.is_const_qualified():
            return False
        return p.spelling in PRIMITIVE_OUT
    return False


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


def script_type_name(t):
    """The script class name of a property's type."""
    c = t.get_canonical()
    if c.kind in (ci.TypeKind.LVALUEREFERENCE,):
        c = c.get_pointee()
    s = c.spelling.replace('const ', '')
    prim = {'bool': 'bool', 'double': 'double', 'float': 'double', 'long long': 'qlonglong', 'long': 'long'}
    if s in prim:
        return prim[s]
    if c.kind == ci.TypeKind.ENUM or s in PRIMITIVE_OUT or s.startswith('QFlags<'):
        return 'int'
    return s.replace(' *', '*')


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
        self.protected = False      # reached through a subclass that makes it public
        self.member_type = None     # the C++ member pointer type, for a protected one
        self.guard = ()             # the Qt features it needs beyond its class's


class ClassInfo:
    def __init__(self, name, header, module, cursor):
        self.name = name
        self.header = header
        self.module = module
        self.cursor = cursor
        self.entries = []
        self.enums = []             # (name, scoped, [keys])
        self.properties = []        # (type, name, getter, setter)
        self.fields = []
        self.qobject = False
        self.meta = False
        self.abstract = cursor.is_abstract_record()
        self.base = None
        self.destroy = True
        self.equal = False
        self.public_destructor = True


def bases_of(cursor):
    for c in cursor.get_children():
        if c.kind == ci.CursorKind.CXX_BASE_SPECIFIER:
            yield c


def derives_qobject(cursor, seen=None):
    for b in bases_of(cursor):
        d = b.referenced
        if d is None:
            continue
        d = d.get_definition() or d
        if d.spelling == 'QObject' or derives_qobject(d):
            return True
    return False


def parse(inc, extra_args):
    index = ci.Index.create()
    source = '#include <QtWidgets/QtWidgets>\n'
    args = ['-x', 'c++', '-std=c++17', '-fPIC', '-DQT_CORE_LIB', '-DQT_GUI_LIB', '-DQT_WIDGETS_LIB',
            '-isystem', inc] + sum((['-isystem', os.path.join(inc, m)] for m in MODULES), []) + extra_args
    tu = index.parse('umbrella.cpp', args=args, unsaved_files=[('umbrella.cpp', source)],
                     options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        for d in errors[:10]:
            print(d, file=sys.stderr)
        sys.exit('generate.py: the Qt headers did not parse')
    return tu


def header_name(path):
    return os.path.basename(path)[:-2]


def collect(tu, inc, curated):
    classes = collections.OrderedDict()
    counted = {m: collections.OrderedDict() for m in MODULES}   # key -> reason or None
    class_totals = {m: [] for m in MODULES}
    functions = collections.OrderedDict()    # header -> [cursor]

    def visit_class(cursor, module, outer=None):
        # A class nested in a bound one (an iterator, a record of results)
        # gets a script class of its own too, so that the members naming it
        # are bound; it is not counted, nor are its members.
        name = '%s::%s' % (outer, cursor.spelling) if outer else cursor.spelling
        if outer or (name.startswith('Q') and 'Iterator' in name):
            # An iterator class is no class of the count either.
            if not cursor.spelling or 'Private' in name or 'Traits' in name or name in classes:
                return
            outer = outer or name
        elif not name.startswith('Q') or any(w in name for w in ('Private', 'Iterator', 'Traits')):
            return
        if is_deprecated(cursor) or cursor.type.get_num_template_arguments() > 0:
            # A specialisation of a template is a template's, not a class of its own.
            return
        tally = counted[module] if not outer else {}
        if not outer:
            class_totals[module].append(name)
        info = ClassInfo(name, header_name(cursor.location.file.name), module, cursor)
        classes[name] = info
        reason = curated['class'].get(name) or curated['header'].get(info.header) or curated['elsewhere'].get(name)
        hand = curated['hand'].get(name)
        info.skip = reason
        info.hand = hand
        info.holder = curated['held'].get(name)
        info.qobject = name == 'QObject' or derives_qobject(cursor)
        for b in bases_of(cursor):
            if b.access_specifier == ci.AccessSpecifier.PUBLIC and b.referenced is not None:
                info.base = b.referenced.spelling
                break
        has_ctor = False
        ctors = []
        nested = []
        for c in cursor.get_children():
            if c.kind == ci.CursorKind.VAR_DECL and c.spelling == 'staticMetaObject':
                info.meta = True
            if c.kind == ci.CursorKind.DESTRUCTOR and c.access_specifier != ci.AccessSpecifier.PUBLIC:
                info.public_destructor = False
            if c.access_specifier == ci.AccessSpecifier.PROTECTED and c.kind == ci.CursorKind.CXX_METHOD \
                    and '%s::%s' % (name, c.spelling) in curated['protected'] and not reason and not hand:
                # Not counted: only public members are.
                if add_method(info, c, None, False) is None:
                    info.entries[-1].protected = True
                continue
            if c.access_specifier != ci.AccessSpecifier.PUBLIC:
                continue
            if c.kind == ci.CursorKind.CONSTRUCTOR:
                has_ctor = True
                if not is_deprecated(c) and not is_deleted(c):
                    ctors.append(c)
            elif c.kind == ci.CursorKind.CXX_METHOD:
                if c.spelling == 'qt_check_for_QGADGET_macro':
                    # Declared by Q_GADGET for a compile-time check, defined nowhere.
                    continue
                if is_deprecated(c) or is_deleted(c) or c.spelling.startswith('operator'):
                    if c.spelling == 'operator==' and not is_deleted(c):
                        info.equal = True
                    continue
                key = '%s::%s(%s)%s' % (name, c.spelling, ', '.join(a.type.spelling for a in c.get_arguments()),
                                         ' const' if c.is_const_method() else '')
                if key in tally:
                    continue
                tally[key] = None
                why = reason or hand or curated['method'].get('%s::%s' % (name, c.spelling))
                if why:
                    tally[key] = why
                    continue
                tally[key] = add_method(info, c, key if not outer else None, False)
            elif c.kind == ci.CursorKind.ENUM_DECL and c.spelling and not is_deprecated(c):
                keys = [k.spelling for k in c.get_children() if k.kind == ci.CursorKind.ENUM_CONSTANT_DECL
                        and not is_deprecated(k)]
                info.enums.append((c.spelling, c.is_scoped_enum(), keys))
            elif c.kind == ci.CursorKind.FIELD_DECL:
                info.fields.append(c)
            elif c.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and c.is_definition() \
                    and not reason and not hand:
                nested.append(c)
            elif c.kind == ci.CursorKind.FRIEND_DECL:
                pass
        for c in cursor.get_children():
            if c.kind == ci.CursorKind.FRIEND_DECL:
                for f in c.get_children():
                    if f.spelling == 'operator==':
                        info.equal = True
        if not info.abstract and not info.skip and not info.hand:
            for c in ctors:
                add_method(info, c, None, True)
        info.has_ctor = has_ctor
        read_properties(info)
        for c in nested:
            visit_class(c, module, name)

    for cursor in tu.cursor.get_children():
        if cursor.location.file is None:
            continue
        module = module_of(cursor.location.file.name, inc)
        if not module:
            continue
        if cursor.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and cursor.is_definition():
            parent = cursor.semantic_parent
            if parent is not None and parent.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL):
                # A nested class defined outside its class.
                visit_class(cursor, module, parent.spelling)
            else:
                visit_class(cursor, module)
        elif cursor.kind == ci.CursorKind.FUNCTION_DECL and not is_deprecated(cursor) \
                and cursor.spelling[:1] in ('q', 'Q') and not cursor.spelling.startswith('operator'):
            functions.setdefault(header_name(cursor.location.file.name), []).append(cursor)
    # An operator== outside the class.
    for cursor in tu.cursor.get_children():
        if cursor.kind == ci.CursorKind.FUNCTION_DECL and cursor.spelling == 'operator==':
            args = list(cursor.get_arguments())
            if len(args) == 2:
                t = args[0].type.get_canonical()
                if t.kind == ci.TypeKind.LVALUEREFERENCE:
                    t = t.get_pointee()
                n = t.spelling.replace('const ', '')
                if n in classes:
                    classes[n].equal = True
    return classes, counted, class_totals, functions


def add_method(info, c, key, constructor):
    """The entries of one overload; the reason when it has none."""
    params = list(c.get_arguments())
    result = 'void' if constructor else type_name(c.result_type)
    if not constructor:
        why = unbindable(c.result_type)
        if why:
            return 'gives ' + why
        rvalue_self = c.type.get_ref_qualifier() == ci.RefQualifierKind.RVALUE
    if constructor:
        rvalue_self = False
    for p in params:
        why = unbindable(p.type)
        if why and p.type.get_canonical().kind != ci.TypeKind.RVALUEREFERENCE:
            return 'takes ' + why
    # Trailing defaulted parameters, from the tokens of each parameter.
    defaulted = []
    for p in params:
        toks = [t.spelling for t in p.get_tokens()]
        defaulted.append('=' in toks)
    # A variadic member whose last named parameter is text takes a format.
    variadic = c.type.kind == ci.TypeKind.FUNCTIONPROTO and c.type.is_function_variadic() and bool(params) \
        and params[-1].type.get_canonical().spelling == 'const char *'
    if variadic and c.spelling not in LOGGING_VARIADIC:
        return 'takes a format and a variable argument list'
    entries = 0
    script_total = sum(1 for p in params if not is_primitive_out(p.type))
    if script_total > MAX_ARGUMENTS:
        return 'takes more than %d arguments' % MAX_ARGUMENTS
    first_default = len(params)
    while first_default > 0 and defaulted[first_default - 1]:
        first_default -= 1
    for count in range(first_default, len(params) + 1):
        if variadic and count < len(params):
            continue
        ptypes, call, locals_, ctypes = [], [], [], []
        for i, p in enumerate(params[:count]):
            t = p.type.get_canonical()
            if is_primitive_out(p.type):
                local = 'out%d' % i
                locals_.append((t.get_pointee().spelling, local))
                call.append(('&' if t.kind == ci.TypeKind.POINTER else '') + local)
            elif t.kind == ci.TypeKind.RVALUEREFERENCE:
                # A parameter that takes over its value gets a copy of the script's.
                v = t.get_pointee().get_canonical()
                call.append('%s(native<%s>(a[%d]))' % (v.spelling, v.spelling, len(ptypes)))
                ptypes.append(v.spelling)
                ctypes.append(v)
            else:
                call.append('native<%s>(a[%d])' % (t.spelling, len(ptypes)))
                ptypes.append(t.spelling)
                ctypes.append(t)
        if variadic:
            call[-1] = '"%s", ' + call[-1]
        # A pointer out-parameter that must be given gets a local too.
        e = Entry(info.name, c.spelling, 'constructor' if constructor else 'method', ptypes, result,
                  (not constructor) and c.is_static_method(), call, key)
        e.locals = locals_
        e.ctypes = ctypes
        e.rvalue_self = rvalue_self
        e.cresult = None if constructor else c.result_type.get_canonical()
        if not constructor and not e.static:
            e.member_type = '%s (%s::*)(%s)%s' % (e.cresult.spelling, info.name,
                                                  ', '.join(p.type.get_canonical().spelling for p in params),
                                                  ' const' if c.is_const_method() else '')
        # Overloads that differ only in const or in a type the script sees
        # alike each stay a member of their own, as every C++ overload does.
        info.entries.append(e)
        entries += 1
    return None


PROPERTY = re.compile(r'Q_PROPERTY\(\s*(.+?)\s+\**(\w+)\s+(?:MEMBER\s+\w+\s+)?READ\s+(\w+)(?:\s+WRITE\s+(\w+))?')


def meta_enum_names(text):
    """The enums a Q_ENUM or Q_FLAG gives the meta-object, by their C++ names."""
    flags = dict(re.findall(r'Q_DECLARE_FLAGS\(\s*(\w+)\s*,\s*(\w+)\s*\)', text))
    names = set(re.findall(r'Q_ENUM(?:_NS)?\(\s*(\w+)\s*\)', text))
    for f in re.findall(r'Q_FLAG(?:_NS)?\(\s*(\w+)\s*\)', text):
        names.add(flags.get(f, f))
    return names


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


def read_properties(info):
    """Q_PROPERTY declarations, then getter and setter pairs."""
    ext = info.cursor.extent
    try:
        with open(ext.start.file.name) as f:
            lines = f.read().split('\n')[ext.start.line - 1:ext.end.line]
    except OSError:
        return
    text = ' '.join(lines)
    info.meta_enums = meta_enum_names(text)
    getters = {e.name: e for e in info.entries if e.kind == 'method' and not e.params and not e.static
               and e.result != 'void'}
    setters = {e.name: e for e in info.entries if e.kind == 'method' and len(e.params) == 1 and not e.static}
    seen = set()
    for m in PROPERTY.finditer(text):
        _, name, getter, setter = m.groups()
        if getter in getters and name not in seen:
            seen.add(name)
            info.properties.append((getters[getter], name, getter, setter if setter in setters else None))
    for getter, e in getters.items():
        base = getter[2].lower() + getter[3:] if getter.startswith('is') and getter[2:3].isupper() else getter
        setter = 'set' + base[:1].upper() + base[1:]
        if base not in seen and setter in setters:
            seen.add(base)
            info.properties.append((e, base, getter, setter))


def c_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def property_type(e):
    c = e.cresult
    if c is not None and c.kind == ci.TypeKind.LVALUEREFERENCE:
        c = c.get_pointee()
    if c is not None and c.get_canonical().kind == ci.TypeKind.ENUM:
        return 'int'
    s = e.result.replace('const ', '').replace('&', '').strip()
    prim = {'bool': 'bool', 'double': 'double', 'float': 'double', 'int': 'int', 'long long': 'qlonglong',
            'unsigned int': 'int', 'short': 'int', 'long': 'long'}
    if s in prim:
        return prim[s]
    if s.startswith('QFlags<'):
        return 'int'
    return s.replace(' *', '*')


class Writer:
    """One generated source and the row each of its lines belongs to."""
    def __init__(self, name, qt_version):
        self.name = name
        self.lines = []
        self.owner = {}
        self.lines.append('// Generated by tools/qtbindings/generate.py from the headers of Qt %s; do not edit.'
                          % qt_version)
        self.lines.append('// Regenerate with that script; see tools/qtbindings/curated.txt for what it leaves out.')

    def add(self, text, owner=None):
        for line in text.split('\n'):
            self.lines.append(line)
            if owner is not None:
                self.owner[len(self.lines)] = owner

    def text(self):
        return '\n'.join(self.lines) + '\n'


def open_guard(w, features, owner=None):
    """Code that needs Qt features a build of Qt may turn off."""
    if features:
        w.add('#if ' + ' && '.join('QT_CONFIG(%s)' % f for f in sorted(features)), owner)


def close_guard(w, features, owner=None):
    if features:
        w.add('#endif', owner)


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


def entry_id(cls, i):
    return '%s_%d' % (re.sub(r'\W', '_', cls), i)


def write_class(w, info, known, failed):
    """A class's thunks and tables; features that failed are left out."""
    n = re.sub(r'\W', '_', info.name)
    C = info.name
    methods, ctors = [], []
    exposed = sorted({e.name for e in info.entries if e.protected})
    if exposed:
        w.add('struct Access_%s : %s' % (n, C))
        w.add('{')
        for name in exposed:
            w.add('    using %s::%s;' % (C, name))
        w.add('};')
    for i, e in enumerate(info.entries):
        if ('entry', C, i) in failed:
            continue
        fid = 'w_' + entry_id(C, i)
        body = []
        for t, local in e.locals:
            body.append('%s %s{};' % (t, local))
        args = ', '.join(e.call_args)
        if e.kind == 'constructor':
            new = ('new %s(%s(%s))' % (info.holder, C, args)) if info.holder else 'new %s(%s)' % (C, args)
            body.append('return %s;' % ('static_cast<QObject *>(%s)' % new if info.qobject else new))
        elif e.protected:
            call = '(self<%s>(o)->*static_cast<%s>(&Access_%s::%s))(%s)' % (C, e.member_type, n, e.name, args)
        else:
            if e.static:
                call = '%s::%s(%s)' % (C, e.name, args)
            elif info.holder:
                call = '%s(*self<%s>(o)).%s(%s)' % (C, info.holder, e.name, args)
            elif e.rvalue_self:
                # A member for an rvalue runs on a copy of the object.
                call = '%s(*self<%s>(o)).%s(%s)' % (C, C, e.name, args)
            else:
                call = 'self<%s>(o)->%s(%s)' % (C, e.name, args)
        if e.kind != 'constructor':
            if e.result == 'void':
                body.append('%s;' % call)
                body.append('return nullptr;')
            else:
                body.append('return give(%s);' % call)
        unused = '(void)o; (void)a; '
        open_guard(w, e.guard)
        w.add('void *%s(void *o, void **a) { %s%s }' % (fid, unused, ' '.join(body)), ('entry', C, i))
        close_guard(w, e.guard)
        describe = '&describe<%s>' % ', '.join([e.result] + e.params)
        row = (fid, describe, len(e.params), e.static, e.name, e.guard)
        (ctors if e.kind == 'constructor' else methods).append((i, row))
    if ctors:
        w.add('const ConstructorRow %s_c[] = {' % n)
        for i, (fid, describe, count, _, _, guard) in ctors:
            open_guard(w, guard)
            w.add('    {&%s, %s, %d},' % (fid, describe, count), ('entry', C, i))
            close_guard(w, guard)
        w.add('};')
    if methods:
        w.add('const MethodRow %s_m[] = {' % n)
        for i, (fid, describe, count, static, name, guard) in methods:
            open_guard(w, guard)
            w.add('    {%s, &%s, %s, %d, %s},' % (c_string(name), fid, describe, count,
                                                 'true' if static else 'false'), ('entry', C, i))
            close_guard(w, guard)
        w.add('};')
    enums = []
    for ei, (ename, scoped, keys) in enumerate(info.enums):
        if ('enum', C, ename) in failed:
            continue
        if info.meta and ename in getattr(info, 'meta_enums', ()) and ('meta', C) not in failed:
            # Qt's meta-object holds its keys, in moc's order.
            enums.append((ename, 'nullptr'))
            continue
        w.add('const Enum::Item %s_e%d[] = {' % (n, ei), ('enum', C, ename))
        for k in keys:
            w.add('    {%s, int(%s::%s%s)},' % (c_string(k), C, (ename + '::') if scoped else '', k),
                  ('enum', C, ename))
        w.add('    {nullptr, 0}};', ('enum', C, ename))
        enums.append((ename, '%s_e%d' % (n, ei)))
    if enums:
        w.add('const EnumRow %s_en[] = {' % n)
        for ename, table in enums:
            w.add('    {%s, nullptr, %s, false},' % (c_string(ename), table))
        w.add('};')
    w.add('Tables %s_tables()' % n)
    w.add('{')
    w.add('    Tables t;')
    if info.base and info.base in known:
        w.add('    t.superName = %s;' % c_string(info.base))
    if info.meta and ('meta', C) not in failed:
        w.add('    t.metaObject = &%s::staticMetaObject;' % C, ('meta', C))
    if info.qobject:
        w.add('    t.isQObject = true;')
        w.add('    t.destroy = &destroyQObject;')
    elif info.destroy and info.public_destructor and ('destroy', C) not in failed:
        w.add('    t.destroy = &destroy<%s>;' % (info.holder or C), ('destroy', C))
    if info.equal and not info.qobject and ('equal', C) not in failed:
        w.add('    t.equal = &equal<%s>;' % (info.holder or C), ('equal', C))
    if ctors:
        w.add('    t.constructors = %s_c;' % n)
        w.add('    t.numConstructors = int(std::size(%s_c));' % n)
    if methods:
        w.add('    t.methods = %s_m;' % n)
        w.add('    t.numMethods = int(std::size(%s_m));' % n)
    if enums:
        w.add('    t.enums = %s_en;' % n)
        w.add('    t.numEnums = %d;' % len(enums))
    w.add('    return t;')
    w.add('}')
    props = [p for p in info.properties if ('entry', C, info.entries.index(p[0])) not in failed]
    if props:
        w.add('const PropertyRow %s_p[] = {' % n)
        for e, name, getter, setter in props:
            setter_ok = setter and any(x.name == setter and len(x.params) == 1 and ('entry', C, j) not in failed
                                       for j, x in enumerate(info.entries))
            open_guard(w, e.guard)
            w.add('    {%s, %s, %s, %s},' % (c_string(property_type(e)), c_string(name), c_string(getter),
                                            c_string(setter) if setter_ok else 'nullptr'))
            close_guard(w, e.guard)
        w.add('};')
    return bool(props), methods


def write_unit(path_name, qt_ver, infos, known, failed, includes, hand_headers, lists=(), list_features=None):
    w = Writer(path_name, qt_ver)
    w.add('#include "bindingthunks.h"')
    w.add('#include "wexelqtwrapper.h"')
    if lists:
        w.add('#include "wexelclass_qlist.h"')
    w.add('')
    # Every class a member names is complete, and the hook's precompiled
    # header holds these already.
    w.add('#include <QtGui/QtGui>')
    w.add('#include <QtWidgets/QtWidgets>')
    w.add('')
    w.add('namespace Wexel {')
    w.add('using namespace Binding;')
    w.add('namespace {')
    w.add('template<typename R>')
    w.add('void *give(R &&r) { return result<R>(std::forward<R>(r)); }')
    registrations = collections.OrderedDict()
    for info in infos:
        open_guard(w, info.features)
        has_props, _ = write_class(w, info, known, failed)
        n = re.sub(r'\W', '_', info.name)
        w.add('class WexelClass_%s : public BindingClass' % n)
        w.add('{')
        w.add('public:')
        w.add('    WexelClass_%s() : BindingClass(%s, %s_tables()) {}' % (n, c_string(info.name), n))
        w.add('};')
        reg = ['new WexelClass_%s;' % n]
        if has_props:
            w.add('class WexelPropertyDelegate_%s : public BindingPropertyDelegate' % n)
            w.add('{')
            w.add('public:')
            w.add('    WexelPropertyDelegate_%s() : BindingPropertyDelegate(%s, WEXEL_ROWS(%s_p)) {}'
                  % (n, c_string(info.name), n))
            w.add('};')
            reg.append('new WexelPropertyDelegate_%s;' % n)
        close_guard(w, info.features)
        registrations.setdefault(info.header, []).extend((r, info.features) for r in reg)
    w.add('} // namespace')
    w.add('')
    for header, regs in registrations.items():
        w.add('void wexelinit_%s()' % header)
        w.add('{')
        if header in hand_headers:
            w.add('    Hand::wexelinit_%s();' % header)
        for r, features in regs:
            open_guard(w, features)
            w.add('    ' + r)
            close_guard(w, features)
        w.add('}')
    if lists:
        w.add('// The list classes members take or give, beside the hand-written ones.')
        w.add('void wexelinit_qlist()')
        w.add('{')
        w.add('    Hand::wexelinit_qlist();')
        for element, name in lists:
            if ('list', element) not in failed:
                features = (list_features or {}).get(element)
                open_guard(w, features)
                w.add('    new WexelClass_QList<%s>(%s);' % (element, c_string(name)), ('list', element))
                close_guard(w, features)
        w.add('}')
    w.add('} // namespace Wexel')
    return w


class FunctionSet:
    """The free functions of one header, as entries like a class's."""
    def __init__(self, header):
        self.name = header
        self.header = header
        self.entries = []


def collect_functions(functions, curated, resolver):
    sets = collections.OrderedDict()
    for header, cursors in functions.items():
        if header in curated['handglobal']:
            continue
        fs = FunctionSet(header)
        for c in cursors:
            if not re.match(r'q[A-Z]', c.spelling) or is_deleted(c):
                continue
            add_method(fs, c, None, False)
        fs.entries = [e for e in fs.entries if not resolver.why_not(e)]
        for e in fs.entries:
            e.kind = 'function'
        if fs.entries:
            sets[header] = fs
    return sets


def write_functions(qt_ver, func_sets, failed):
    """The free functions of every header as global script methods."""
    w = Writer('functions', qt_ver)
    w.add('#include "bindingthunks.h"')
    w.add('')
    w.add('#include <QtGui/QtGui>')
    w.add('#include <QtWidgets/QtWidgets>')
    w.add('')
    w.add('namespace Wexel {')
    w.add('using namespace Binding;')
    w.add('namespace {')
    w.add('template<typename R>')
    w.add('void *give(R &&r) { return result<R>(std::forward<R>(r)); }')
    for header, fs in func_sets.items():
        for i, e in enumerate(fs.entries):
            owner = ('function', header, i)
            if owner in failed:
                continue
            body = ['%s %s{};' % (t, local) for t, local in e.locals]
            call = '::%s(%s)' % (e.name, ', '.join(e.call_args))
            body += ['%s;' % call, 'return nullptr;'] if e.result == 'void' else ['return give(%s);' % call]
            open_guard(w, e.guard)
            w.add('void *f_%s_%d(void *o, void **a) { (void)o; (void)a; %s }' % (header, i, ' '.join(body)), owner)
            w.add('SharedPtr<Object> g_%s_%d(void **a, const Class *c) { return callFunction(%s, &f_%s_%d, '
                  '&describe<%s>, %d, a, c); }' % (header, i, c_string(e.name), header, i,
                                                  ', '.join([e.result] + e.params), len(e.params)), owner)
            close_guard(w, e.guard)
    w.add('} // namespace')
    w.add('')
    for header, fs in func_sets.items():
        w.add('void wexelginit_%s()' % header)
        w.add('{')
        for i, e in enumerate(fs.entries):
            owner = ('function', header, i)
            if owner not in failed:
                open_guard(w, e.guard)
                w.add('    addFunction(%s, &g_%s_%d, &describe<%s>, %d);'
                      % (c_string(e.name), header, i, ', '.join([e.result] + e.params), len(e.params)), owner)
                close_guard(w, e.guard)
        w.add('}')
    w.add('} // namespace Wexel')
    return w


def compile_errors(w, flags, fatal=True):
    """The rows of the unit that do not compile, with the first message of each."""
    with tempfile.NamedTemporaryFile('w', suffix='.cpp', dir=OUT, delete=False) as f:
        f.write(w.text())
        name = f.name
    try:
        out = subprocess.run(['clang++', '-fsyntax-only', '-ferror-limit=0', '-w'] + flags + [name],
                             capture_output=True, text=True)
    finally:
        os.unlink(name)
    failed = {}
    pattern = re.compile(re.escape(name) + r':(\d+):\d+: (error|note): (.*)')
    pending = None
    for line in out.stderr.split('\n'):
        m = pattern.match(line)
        if not m:
            continue
        owner = w.owner.get(int(m.group(1)))
        if m.group(2) == 'error':
            pending = m.group(3)
        if owner and owner not in failed:
            failed[owner] = pending or m.group(3)
    if out.returncode != 0 and not failed:
        sys.stderr.write(out.stderr[:4000])
        if not fatal:
            return {'unit': out.stderr.split('\n')[0]}
        sys.exit('generate.py: %s does not compile outside any member' % w.name)
    return failed


def compile_flags(inc):
    hook = os.path.join(ROOT, 'hook', 'src')
    folders = ['hook', 'fkit', 'serverlib', 'wrappers/common', 'objectmodel', 'wrappers/qt', 'wrappers/qt/bindings',
               'shared', 'shared/uiabstraction']
    flags = ['-std=c++17', '-fPIC', '-DQT_CORE_LIB', '-DQT_GUI_LIB', '-DQT_WIDGETS_LIB']
    for f in folders:
        if os.path.isdir(os.path.join(hook, f)):
            flags += ['-I', os.path.join(hook, f)]
    flags += ['-isystem', inc] + sum((['-isystem', os.path.join(inc, m)] for m in MODULES), [])
    return flags


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--qt-include', default=None)
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--also-check', action='append', default=[], metavar='QT_INCLUDE',
                        help='also compile the output against the headers of another build of Qt '
                             '(one that turns features off); what fails there fails the run')
    opts = parser.parse_args()
    ci.Config.set_library_file('/usr/lib/x86_64-linux-gnu/libclang-14.so.1')
    inc = opts.qt_include or qt_include_dir()
    qt_ver = qt_version(inc)
    curated = read_curated()
    tu = parse(inc, [])
    classes, counted, class_totals, functions = collect(tu, inc, curated)
    known = set(classes) | set(curated['hand'])
    qt_enums = meta_enum_names(open(os.path.join(inc, 'QtCore', 'qnamespace.h')).read())
    resolver = Resolver(classes, curated['hand'], curated['elsewhere'], qt_enums)
    dropped = {}
    for info in classes.values():
        kept = []
        for e in info.entries:
            why = resolver.why_not(e)
            if why:
                if e.key:
                    dropped.setdefault(e.key, why)
            else:
                kept.append(e)
        info.entries = kept
        info.properties = [p for p in info.properties if p[0] in kept]
    func_sets = collect_functions(functions, curated, resolver)
    lists = list(resolver.lists.items())
    list_features = assign_features(classes, func_sets, lists, curated)
    os.makedirs(OUT, exist_ok=True)
    flags = compile_flags(inc)
    also_flags = [compile_flags(other) for other in opts.also_check]
    also_failed = []

    def check_also(w):
        for other, other_flags in zip(opts.also_check, also_flags):
            for owner, message in compile_errors(w, other_flags, fatal=False).items():
                also_failed.append('%s: %s against %s: %s' % (w.name, owner, other, message))

    # The units: per module, split by rows.
    units = []
    for module in MODULES:
        infos = [c for c in classes.values() if c.module == module and not c.skip and not c.hand]
        # A header's classes stay together, in the order headers first appear.
        first = {}
        for j, info in enumerate(infos):
            first.setdefault(info.header, j)
        infos.sort(key=lambda info: first[info.header])
        chunk, rows, k = [], 0, 0
        for j, info in enumerate(infos):
            chunk.append(info)
            rows += len(info.entries)
            same_header = j + 1 < len(infos) and infos[j + 1].header == info.header
            if rows >= ROWS_PER_UNIT and not same_header:
                units.append(('%s%d' % (module.lower(), k), module, chunk))
                chunk, rows, k = [], 0, k + 1
        if chunk:
            units.append(('%s%d' % (module.lower(), k), module, chunk))

    failed_all = {}
    writers = {}

    def build(unit):
        name, module, infos = unit
        includes = sorted({'%s/%s.h' % (i.module, i.header) for i in infos})
        failed = {}
        for _ in range(12):
            w = write_unit(name, qt_ver, infos, known, failed, includes, curated['handheader'],
                           lists if name == units[0][0] else (), list_features)
            more = compile_errors(w, flags)
            if not more:
                check_also(w)
                return name, w, failed
            failed.update(more)
        for owner, message in list(more.items())[:20]:
            print(owner, message, file=sys.stderr)
        sys.exit('generate.py: %s still fails after twelve rounds' % name)

    def build_functions():
        failed = {}
        for _ in range(12):
            w = write_functions(qt_ver, func_sets, failed)
            more = compile_errors(w, flags)
            if not more:
                check_also(w)
                return 'functions', w, failed
            failed.update(more)
        sys.exit('generate.py: the free functions still fail after twelve rounds')

    from concurrent.futures import ThreadPoolExecutor
    with ThreadPoolExecutor(opts.jobs) as pool:
        jobs = [pool.submit(build, unit) for unit in units] + [pool.submit(build_functions)]
        for job in jobs:
            name, w, failed = job.result()
            writers[name] = w
            failed_all.update(failed)
    if also_failed:
        print('\n'.join(also_failed[:40]), file=sys.stderr)
        sys.exit('generate.py: the output does not compile against every Qt checked; a "feature" line '
                 'in curated.txt guards what needs a Qt feature')

    for old in os.listdir(OUT):
        if old.startswith('qtbindings_') and old.endswith('.cpp'):
            os.unlink(os.path.join(OUT, old))
    for name, w in writers.items():
        with open(os.path.join(OUT, 'qtbindings_%s.cpp' % name), 'w') as f:
            f.write(w.text())

    # The registration list, in module and header order.
    headers = []
    for unit in units:
        for info in unit[2]:
            if info.header not in headers:
                headers.append(info.header)
    if lists:
        headers.insert(0, 'qlist')
    inits = ['Hand::wexelinit_%s' % h for h in curated['handheader'] if h not in headers]
    inits += ['wexelinit_%s' % h for h in headers]
    ginits = ['Hand::wexelginit_%s' % h for h in curated['handglobal']]
    ginits += ['wexelginit_%s' % h for h in func_sets]
    with open(os.path.join(OUT, 'qtbindingsinit.h'), 'w') as f:
        f.write('// Generated by tools/qtbindings/generate.py from the headers of Qt %s; do not edit.\n' % qt_ver)
        f.write('#pragma once\n\nnamespace Wexel {\n\n')
        for h in headers:
            f.write('void wexelinit_%s();\n' % h)
        for h in func_sets:
            f.write('void wexelginit_%s();\n' % h)
        f.write('\n// Every header with classes, in registration order, then every header with\n'
                '// free functions.\n')
        f.write('#define WEXEL_INITS \\\n')
        f.write(', \\\n'.join('    ' + i for i in inits))
        f.write('\n#define WEXEL_GINITS \\\n')
        f.write(', \\\n'.join('    ' + i for i in ginits))
        f.write('\n\n} // namespace Wexel\n')
    with open(os.path.join(OUT, 'qtheaders.stamp'), 'w') as f:
        f.write(stamp_of(inc) + '\n')

    # Coverage: a counted method is bound when one of its entries is.
    bound_keys = set()
    for info in classes.values():
        for i, e in enumerate(info.entries):
            if e.key and ('entry', info.name, i) not in failed_all:
                bound_keys.add(e.key)
    report = ['# Generated by tools/qtbindings/generate.py from the headers of Qt %s.' % qt_ver,
              '# Every public, non-deprecated ordinary method of the modules left out, with its reason.']
    summary = []
    total_all = bound_all = 0
    for module in MODULES:
        keys = counted[module]
        bound = 0
        for key, why in keys.items():
            if why is None and key in bound_keys:
                bound += 1
                continue
            if why is None and key in dropped:
                why = dropped[key]
            if why is None:
                cls = key.split('::')[0]
                info = classes.get(cls)
                why = 'does not compile'
                if info:
                    for i, e in enumerate(info.entries):
                        if e.key == key and ('entry', cls, i) in failed_all:
                            why = 'does not compile: ' + failed_all[('entry', cls, i)]
                            break
            report.append('%s\t%s' % (key, why))
        names = class_totals[module]
        with_class = sum(1 for n in names if not classes[n].skip or n in curated['elsewhere'])
        total_all += len(keys)
        bound_all += bound
        summary.append('%s: %d of %d classes, %d of %d methods (%.1f %%)'
                       % (module, with_class, len(names), bound, len(keys), 100.0 * bound / max(1, len(keys))))
    summary.append('all: %d of %d methods (%.1f %%)' % (bound_all, total_all, 100.0 * bound_all / max(1, total_all)))
    with open(os.path.join(OUT, 'coverage.txt'), 'w') as f:
        f.write('\n'.join(['# ' + s for s in summary] + report) + '\n')
    print('\n'.join(summary))


if __name__ == '__main__':
    main()
