#!/usr/bin/python3
"""Writes the hook's script classes of the Qt API from the Qt headers.

    tools/qtbindings/generate.py [--qt-include DIR] [--jobs N] [--also-check DIR]

Run it from anywhere when the Qt headers change (the configure step refuses
headers other than those of qtheaders.stamp) and commit what it writes to
hook/src/wrappers/qt/bindings/generated/: one source per part of a module,
the list of registration functions, the stamp of the headers,
ownership.txt, positions.txt, bases.txt and coverage.txt, every method left
out with its reason.

It is six parts and this driver: headers.py parses QtCore, QtGui and
QtWidgets with libclang (Debian's python3-clang-14); rules.py decides what is
bound and how, from the types and from curated.txt, the exception list with
a reason on each line; ownership.py gives members what changes hands and
lists them in ownership.txt; positions.py guards positions into a value and lists
the members it guards in positions.txt; bases.py makes the second bases of a
class bases of its table and lists every class's bases in bases.txt;
emit.py writes the thunks and tables. A member that
does not compile against these headers is left out too, with the compiler's
word: the driver checks each unit with clang++ -fsyntax-only until it is
clean. What needs a Qt feature (curated.txt's "feature" lines) sits inside
#if QT_CONFIG(feature), so that the same output builds against a Qt that
turns the feature off; --also-check DIR compiles it against that Qt's
headers as well (the static release's Qt) and fails on any error there.
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bases  # noqa: E402
import emit  # noqa: E402
import headers  # noqa: E402
import ownership  # noqa: E402
import positions  # noqa: E402
import rules  # noqa: E402
from headers import MODULES, ci  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
OUT = os.path.join(ROOT, 'hook', 'src', 'wrappers', 'qt', 'bindings', 'generated')
CURATED = os.path.join(ROOT, 'tools', 'qtbindings', 'curated.txt')
# Rows per generated source: the compiler's peak for a unit grows with its
# thunks. With 1,300 no unit needs more than 800 MiB in g++'s Release build
# (-O1) or 400 MiB in clang's sanitized Debug build.
ROWS_PER_UNIT = 1300
# What scripts/build-static-qt turns off in the static release's Qt; its
# report counts against the classes that Qt has.
STATIC_RELEASE_WITHOUT = ('opengl', 'sessionmanager')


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


def decide(classes, curated, resolver, guarded):
    """Drops what has no script class; the reason of each counted member
    dropped. `guarded` gets the members the position rule guards."""
    dropped = {}
    for info in classes.values():
        kept = []
        for e in info.entries:
            ownership.storage_handle(e)
            why = resolver.why_not(e)
            if why:
                if e.key:
                    dropped.setdefault(e.key, why)
            else:
                kept.append(e)
        info.entries = kept
        rules.guards_of(info, curated)
        guarded += positions.position_checks(info, curated)
        props = []
        for e, name, getter, setter in info.properties:
            script_type = resolver.script_type(e.cresult) if e in kept else None
            # A property whose type no script class names is left out quietly.
            if script_type:
                props.append((e, name, getter, setter, script_type))
        info.properties = props
        info.fields = [f for f in info.fields if not info.holder and resolver.ok(f.ctype, True)
                       and f.ctype.kind != ci.TypeKind.VOID]
    ownership.assign_ownership(classes, curated)
    return dropped


def list_bases(classes, resolver):
    """The list classes that classes derive from, registered as lists their
    members name are; gives their names."""
    for info in classes.values():
        if info.base_type is not None and not info.skip and not info.hand:
            resolver.ok(info.base_type)
    return set(resolver.hand_lists.values()) | set(resolver.lists.values())


def split_units(classes):
    """The units: per module, split by rows, a header's classes together."""
    units = []
    for module in MODULES:
        infos = [c for c in classes.values() if c.module == module and not c.skip and not c.hand]
        first = {}
        for j, info in enumerate(infos):
            first.setdefault(info.header, j)
        infos.sort(key=lambda info: first[info.header])
        chunk, rows, k = [], 0, 0
        for j, info in enumerate(infos):
            chunk.append(info)
            rows += len(info.entries) + len(info.fields)
            same_header = j + 1 < len(infos) and infos[j + 1].header == info.header
            if rows >= ROWS_PER_UNIT and not same_header:
                units.append(('%s%d' % (module.lower(), k), module, chunk))
                chunk, rows, k = [], 0, k + 1
        if chunk:
            units.append(('%s%d' % (module.lower(), k), module, chunk))
    return units


def write_inits(qt_ver, units, lists, curated, func_sets):
    """The registration list, in module and header order."""
    names = []
    for unit in units:
        for info in unit[2]:
            if info.header not in names:
                names.append(info.header)
    if lists:
        names.insert(0, 'qlist')
    inits = ['Hand::wexelinit_%s' % h for h in curated['handheader'] if h not in names]
    inits += ['wexelinit_%s' % h for h in names]
    ginits = ['Hand::wexelginit_%s' % h for h in curated['handglobal']]
    ginits += ['wexelginit_%s' % h for h in func_sets]
    with open(os.path.join(OUT, 'qtbindingsinit.h'), 'w') as f:
        f.write('// Generated by tools/qtbindings/generate.py from the headers of Qt %s; do not edit.\n' % qt_ver)
        f.write('#pragma once\n\nnamespace Wexel {\n\n')
        for h in names:
            f.write('void wexelinit_%s();\n' % h)
        for h in func_sets:
            f.write('void wexelginit_%s();\n' % h)
        f.write('\n// Every header with classes, in registration order, then every header with\n'
                '// free functions.\n')
        f.write('#define WEXEL_INITS \\\n')
        f.write(', \\\n'.join('    ' + i for i in inits))
        f.write('\n#define WEXEL_GINITS \\\n')
        f.write(', \\\n'.join('    ' + i for i in ginits))
        f.write('\n// The enums a member takes any int of (curated.txt\'s "open-enum" lines).\n')
        f.write('#define WEXEL_OPEN_ENUMS \\\n')
        f.write(', \\\n'.join('    "%s"' % e for e in curated['open-enum']))
        f.write('\n\n} // namespace Wexel\n')


def needs_absent(info, e, without):
    """Whether a member exists only in a Qt with one of the features `without` turns off."""
    return bool((set(info.features) | set(e.guard if e else ())) & set(without))


def write_coverage(qt_ver, classes, counted, class_totals, curated, dropped, failed_all, functions_out):
    """A member counts as bound when a script can call one of its entries
    and its result arrives; a method name when one of its members does."""
    bound_keys = set()
    absent_keys = set()
    for info in classes.values():
        for i, e in enumerate(info.entries):
            if e.key and ('entry', info.name, i) not in failed_all:
                bound_keys.add(e.key)
                if needs_absent(info, e, STATIC_RELEASE_WITHOUT):
                    absent_keys.add(e.key)
        if needs_absent(info, None, STATIC_RELEASE_WITHOUT):
            absent_keys.update(k for m in counted.values() for k in m if k.split('::')[0] == info.name)
    for name, feature in curated['feature'].items():
        if feature in STATIC_RELEASE_WITHOUT:
            absent_keys.update(k for m in counted.values() for k in m
                               if k.startswith(name + '::') or k.startswith(name + '('))
    report = ['# Generated by tools/qtbindings/generate.py from the headers of Qt %s.' % qt_ver,
              '# Every public, non-deprecated ordinary method of the modules left out, with its reason.']
    summary, static_summary = [], []
    totals = collections.Counter()
    for module in MODULES:
        keys = counted[module]
        bound = 0
        names, bound_names, names_there, bound_there = set(), set(), set(), set()
        keys_there = bound_keys_there = 0
        for key, why in keys.items():
            name = key.split('(')[0]
            names.add(name)
            there = key not in absent_keys
            if there:
                names_there.add(name)
                keys_there += 1
            if why is None and key in bound_keys:
                bound += 1
                bound_names.add(name)
                if there:
                    bound_keys_there += 1
                    bound_there.add(name)
                continue
            if why is None and key in dropped:
                why = dropped[key]
            if why is None:
                why = 'does not compile'
                cls = key.split('::')[0]
                info = classes.get(cls)
                for i, e in enumerate(info.entries if info else ()):
                    if e.key == key and ('entry', cls, i) in failed_all:
                        why = 'does not compile: ' + failed_all[('entry', cls, i)]
                        break
            report.append('%s\t%s' % (key, why))
        totals.update(keys=len(keys), bound=bound, names=len(names), bound_names=len(bound_names),
                      keys_there=keys_there, bound_there=bound_keys_there, names_there=len(names_there),
                      bound_names_there=len(bound_there))
        listed = class_totals[module]
        with_class = sum(1 for n in listed if not classes[n].skip or n in curated['elsewhere'])
        summary.append('%s: %d of %d classes, %d of %d method names (%.1f %%), %d of %d methods (%.1f %%)'
                       % (module, with_class, len(listed), len(bound_names), len(names),
                          100.0 * len(bound_names) / max(1, len(names)), bound, len(keys),
                          100.0 * bound / max(1, len(keys))))
        there = [n for n in listed if not needs_absent(classes[n], None, STATIC_RELEASE_WITHOUT)]
        there_with_class = sum(1 for n in there if not classes[n].skip or n in curated['elsewhere'])
        static_summary.append('%s: %d of %d classes, %d of %d method names (%.1f %%), %d of %d methods (%.1f %%)'
                              % (module, there_with_class, len(there), len(bound_there), len(names_there),
                                 100.0 * len(bound_there) / max(1, len(names_there)), bound_keys_there,
                                 keys_there, 100.0 * bound_keys_there / max(1, keys_there)))
    t = totals
    summary.append('all: %d of %d method names (%.1f %%), %d of %d methods (%.1f %%)'
                   % (t['bound_names'], t['names'], 100.0 * t['bound_names'] / max(1, t['names']),
                      t['bound'], t['keys'], 100.0 * t['bound'] / max(1, t['keys'])))
    static_summary.append('all: %d of %d method names (%.1f %%), %d of %d methods (%.1f %%)'
                          % (t['bound_names_there'], t['names_there'],
                             100.0 * t['bound_names_there'] / max(1, t['names_there']),
                             t['bound_there'], t['keys_there'], 100.0 * t['bound_there'] / max(1, t['keys_there'])))
    head = ['Counted: public, non-deprecated ordinary methods but the meta-call entry points moc declares (%s); '
            'bound: a script can call it and its result arrives.' % ', '.join(sorted(rules.UNCOUNTED))]
    head += summary
    head += ["The static release's Qt, built without %s, counted against the classes and members it has:"
             % ' and '.join(STATIC_RELEASE_WITHOUT)]
    head += ['  ' + s for s in static_summary]
    report += ['# Free functions left out, with their reasons.']
    report += ['%s\t%s' % (name, why) for name, why in functions_out.items()]
    with open(os.path.join(OUT, 'coverage.txt'), 'w') as f:
        f.write('\n'.join(['# ' + s for s in head] + report) + '\n')
    print('\n'.join(head))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--qt-include', default=None)
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--also-check', action='append', default=[], metavar='QT_INCLUDE',
                        help='also compile the output against the headers of another build of Qt '
                             '(one that turns features off); what fails there fails the run')
    opts = parser.parse_args()
    ci.Config.set_library_file(headers.LIBCLANG)
    inc = opts.qt_include or headers.qt_include_dir()
    qt_ver = headers.qt_version(inc)
    curated = rules.read_curated(CURATED)
    tu = headers.parse(inc, [])
    classes, counted, class_totals, functions = headers.collect(tu, inc, curated, rules)
    known = set(classes) | set(curated['hand'])
    qt_enums = headers.meta_enum_names(open(os.path.join(inc, 'QtCore', 'qnamespace.h')).read())
    resolver = rules.Resolver(classes, curated['hand'], curated['elsewhere'], qt_enums)
    guarded = []
    dropped = decide(classes, curated, resolver, guarded)
    known |= list_bases(classes, resolver)
    with_second = bases.second_bases(classes)
    bases.add_base_members(classes)
    func_sets, functions_out = rules.collect_functions(functions, curated, resolver)
    lists = list(resolver.lists.items())
    list_features = rules.assign_features(classes, func_sets, lists, curated)
    os.makedirs(OUT, exist_ok=True)
    flags = compile_flags(inc)
    also_flags = [compile_flags(other) for other in opts.also_check]
    also_failed = []

    def check_also(w):
        for other, other_flags in zip(opts.also_check, also_flags):
            for owner, message in compile_errors(w, other_flags, fatal=False).items():
                also_failed.append('%s: %s against %s: %s' % (w.name, owner, other, message))

    units = split_units(classes)
    if lists:
        # The list classes are templates, costly to compile: a unit of their own.
        units.append(('lists', None, []))

    def build(unit):
        name, module, infos = unit
        failed = {}
        for _ in range(12):
            w = emit.write_unit(name, qt_ver, infos, known, failed, curated['handheader'],
                                lists if name == 'lists' else (), list_features)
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
            w = emit.write_functions(qt_ver, func_sets, failed)
            more = compile_errors(w, flags)
            if not more:
                check_also(w)
                return 'functions', w, failed
            failed.update(more)
        sys.exit('generate.py: the free functions still fail after twelve rounds')

    failed_all = {}
    writers = {}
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
    write_inits(qt_ver, units, lists, curated, func_sets)
    with open(os.path.join(OUT, 'qtheaders.stamp'), 'w') as f:
        f.write(headers.stamp_of(inc) + '\n')
    positions.write_report(os.path.join(OUT, 'positions.txt'), qt_ver, guarded)
    bases.write_report(os.path.join(OUT, 'bases.txt'), qt_ver, classes, with_second)
    write_coverage(qt_ver, classes, counted, class_totals, curated, dropped, failed_all, functions_out)
    with open(os.path.join(OUT, 'ownership.txt'), 'w') as f:
        f.write('# The members the ownership rules of tools/qtbindings/ownership.py match:\n'
                '# kind class member (parameters) rule; the sweep of tests/e2e reads it.\n')
        f.write('\n'.join(ownership.ownership_table(classes, failed_all)) + '\n')


if __name__ == '__main__':
    main()
