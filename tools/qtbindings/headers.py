"""The parse of the Qt headers: what classes, members, enums, properties,
data members and free functions QtCore, QtGui and QtWidgets declare.

Nothing here decides what is bound; collect() hands every public member to
rules.add_method, which does."""

import collections
import hashlib
import os
import re
import subprocess
import sys

try:
    import clang.cindex as ci
except ImportError:
    # Debian's binding sits with the system's Python, whichever runs this.
    sys.path.append('/usr/lib/python3/dist-packages')
    import clang.cindex as ci

MODULES = ['QtCore', 'QtGui', 'QtWidgets']
LIBCLANG = '/usr/lib/x86_64-linux-gnu/libclang-14.so.1'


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


def module_of(path, inc):
    rel = os.path.relpath(path, inc)
    parts = rel.split(os.sep)
    if len(parts) != 2 or parts[0] not in MODULES or not parts[1].endswith('.h') or parts[1].endswith('_p.h'):
        return None
    return parts[0]


def header_name(path):
    return os.path.basename(path)[:-2]


def is_deprecated(cursor):
    return cursor.availability == ci.AvailabilityKind.DEPRECATED


def is_deleted(cursor):
    tokens = [t.spelling for t in cursor.get_tokens()]
    return len(tokens) >= 2 and tokens[-1] == 'delete' and tokens[-2] == '='


def bases_of(cursor):
    for c in cursor.get_children():
        if c.kind == ci.CursorKind.CXX_BASE_SPECIFIER:
            yield c


def derives_qobject(cursor):
    for b in bases_of(cursor):
        d = b.referenced
        if d is None:
            continue
        d = d.get_definition() or d
        if d.spelling == 'QObject' or derives_qobject(d):
            return True
    return False


class ClassInfo:
    def __init__(self, name, header, module, cursor):
        self.name = name
        self.header = header
        self.module = module
        self.cursor = cursor
        self.entries = []
        self.enums = []             # (name, scoped, [keys])
        self.properties = []        # (getter entry, name, getter, setter)
        self.fields = []            # rules.Field, the public data members bound
        self.qobject = False
        self.meta = False
        self.abstract = cursor.is_abstract_record()
        self.base = None
        # Every public base as parsed, the first (base) included.
        self.bases = []
        self.base_type = None
        self.destroy = True
        self.equal = False
        self.public_destructor = True
        self.features = set()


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


def method_key(name, c):
    """The counted form of a member: its class, name, parameters and const."""
    return '%s::%s(%s)%s' % (name, c.spelling, ', '.join(a.type.spelling for a in c.get_arguments()),
                             ' const' if c.is_const_method() else '')


def base_name(info, base, rules):
    """The name a public base goes by: a list template's is the list class's
    (QPolygon's "QList<QPoint>"), whose type base_type holds for the resolver."""
    name = base.referenced.spelling
    t = base.type.get_canonical()
    if name == 'QList' and t.get_num_template_arguments() == 1:
        info.base_type = t
        return 'QList<%s>' % rules.qt_type_name(t.get_template_argument_type(0).get_canonical().spelling)
    return name


def collect(tu, inc, curated, rules):
    """The classes with their members, the counted members of each module
    (key -> the reason it is left out, None while bound), the classes of
    each module and the free functions of each header."""
    classes = collections.OrderedDict()
    counted = {m: collections.OrderedDict() for m in MODULES}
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
                info.bases.append(base_name(info, b, rules))
        info.base = info.bases[0] if info.bases else None
        has_ctor = False
        ctors = []
        nested = []
        fields = []
        hidden_fields = False
        for c in cursor.get_children():
            if c.kind == ci.CursorKind.VAR_DECL and c.spelling == 'staticMetaObject':
                info.meta = True
            if c.kind == ci.CursorKind.DESTRUCTOR and c.access_specifier != ci.AccessSpecifier.PUBLIC:
                info.public_destructor = False
            if c.access_specifier == ci.AccessSpecifier.PROTECTED and c.kind == ci.CursorKind.CXX_METHOD \
                    and '%s::%s' % (name, c.spelling) in curated['protected'] and not reason and not hand:
                # Not counted: only public members are.
                if rules.add_method(info, c, None, False, curated) is None:
                    info.entries[-1].protected = True
                continue
            if c.access_specifier != ci.AccessSpecifier.PUBLIC:
                hidden_fields = hidden_fields or c.kind == ci.CursorKind.FIELD_DECL
                continue
            if c.kind == ci.CursorKind.CONSTRUCTOR:
                has_ctor = True
                if not is_deprecated(c) and not is_deleted(c):
                    ctors.append(c)
            elif c.kind == ci.CursorKind.CXX_METHOD:
                if c.spelling == 'qt_check_for_QGADGET_macro' or c.spelling in rules.UNCOUNTED:
                    # Declared by Q_GADGET for a compile-time check, defined nowhere.
                    continue
                if is_deprecated(c) or is_deleted(c) or c.spelling.startswith('operator'):
                    if c.spelling == 'operator==' and not is_deleted(c):
                        info.equal = True
                    continue
                key = method_key(name, c)
                if key in tally:
                    continue
                tally[key] = None
                why = reason or hand or rules.member_left_out(curated, name, c.spelling)
                if why:
                    tally[key] = why
                    continue
                tally[key] = rules.add_method(info, c, key if not outer else None, False, curated)
            elif c.kind == ci.CursorKind.ENUM_DECL and c.spelling and not is_deprecated(c):
                keys = [k.spelling for k in c.get_children() if k.kind == ci.CursorKind.ENUM_CONSTANT_DECL
                        and not is_deprecated(k)]
                info.enums.append((c.spelling, c.is_scoped_enum(), keys))
            elif c.kind == ci.CursorKind.FIELD_DECL:
                fields.append(c)
            elif c.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and c.is_definition() \
                    and not reason and not hand:
                nested.append(c)
        for c in cursor.get_children():
            if c.kind == ci.CursorKind.FRIEND_DECL:
                for f in c.get_children():
                    if f.spelling == 'operator==':
                        info.equal = True
        if not info.skip and not info.hand:
            info.fields = [f for f in (rules.field_of(info, c, curated) for c in fields) if f]
        if not info.abstract and not info.skip and not info.hand:
            for c in ctors:
                rules.add_method(info, c, None, True, curated)
            # A struct of public data (options, results) made as C++ makes it.
            if not has_ctor and not info.qobject and info.fields and not hidden_fields:
                rules.add_implicit_constructor(info)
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


PROPERTY = re.compile(r'Q_PROPERTY\(\s*(.+?)\s+\**(\w+)\s+(?:MEMBER\s+\w+\s+)?READ\s+(\w+)(?:\s+WRITE\s+(\w+))?')


def meta_enum_names(text):
    """The enums a Q_ENUM or Q_FLAG gives the meta-object, by their C++ names."""
    flags = dict(re.findall(r'Q_DECLARE_FLAGS\(\s*(\w+)\s*,\s*(\w+)\s*\)', text))
    names = set(re.findall(r'Q_ENUM(?:_NS)?\(\s*(\w+)\s*\)', text))
    for f in re.findall(r'Q_FLAG(?:_NS)?\(\s*(\w+)\s*\)', text):
        names.add(flags.get(f, f))
    return names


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
