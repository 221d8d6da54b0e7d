#!/usr/bin/env python3
"""Keeps the tree layers, at three levels, from the tables in docs/architecture.md:

- the top-level folders (areas), from the table under "The folders": a source may include only from
  its own area and the areas its row names, each below it in the table;
- each area's own folders, from its table under "Inside the areas" (the editor's, med/src/med/, from
  "The program's subsystems"): the same rule between the folders of one area;
- the editor's files: no circle of includes between its components beyond the few still left (below).

An include counts where it leads: it is looked up as the compiler would (beside the file, then in each
area's src/ and include/ and at the root) and belongs to the area and folder of the file it finds. The
tests, fuzz targets and tools of an area are not its sources and are not checked. A file in an area or
folder the tables do not name fails; so does a table row that lets a folder use one not below it.

A component is a header with the source file of its name; a source without a header of its name is a
component of its own, and a header that defines classes nested in a class of another header of its
folder (with its source) belongs to that header's component: the nested classes are the outer class's
own. Component A uses B when a file of A includes B's header. Run with the tests:
    python3 tools/check_layers.py [repository root] [--counts]
"""
import collections
import os
import re
import sys

NESTED = re.compile(r'^class\s+(C[A-Za-z0-9_]*)::C[A-Za-z0-9_]*\s*[:{]', re.M)
OUTER = re.compile(r'^class\s+(C[A-Za-z0-9_]*)\s*(?:final\s*)?[:{]', re.M)
INCLUDE = re.compile(r'\s*#\s*include\s+"med/([a-z0-9_]+)/([A-Za-z0-9_]+)\.h"')
ANY_INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^">]+)[">]')
ROW = re.compile(r'^\|\s*`([a-z0-9_]+|\.)/`\s*\|.*\|\s*([^|]*)\|\s*$')
AREA_HEADING = re.compile(r'^###\s+`([a-z0-9_]+)/`')
SOURCES = ('.h', '.hpp', '.c', '.cc', '.cpp')
NOT_SOURCES = {'test', 'fuzz', 'tools'}
# The benchmarks use any area, as tests do.
NOT_AREAS = {'bench'}
SKIPPED = {'build', 'node_modules'}

AREAS_TABLE = '## The folders'
PARTS_TABLES = '## Inside the areas'
EDITOR_TABLE = "## The program's subsystems (`med/src/med/`)"

# Circles inside one folder that are still there: each list is the most a circle may take in. A new
# circle, or one that grows past its list, fails; so does a list whose circle is mended, until it is struck.
# None is left.
CIRCLES_LEFT = []


def parse_row(line):
    m = ROW.match(line.strip())
    if not m:
        return None
    uses = {u.strip().strip('`').rstrip('/') for u in m.group(2).split(',')}
    uses.discard('—')
    uses.discard('')
    return m.group(1), uses


def read_tables(architecture):
    """The tables bottom-up, each as (order, allowed): the areas' under the key None, each area's own
    folders under its name (the editor's under "med")."""
    tables, current = {}, ()
    for line in open(architecture, encoding='utf-8'):
        stripped = line.strip()
        if line.startswith('## '):
            if stripped == AREAS_TABLE:
                current = None
            elif stripped == EDITOR_TABLE:
                current = 'med'
            elif stripped == PARTS_TABLES:
                current = 'inside'
            else:
                current = ()
            continue
        if current == 'inside' or (isinstance(current, str) and current != 'med' and line.startswith('### ')):
            heading = AREA_HEADING.match(stripped)
            if heading:
                current = heading.group(1)
                continue
        if current == () or current == 'inside':
            continue
        row = parse_row(line)
        if row:
            order, allowed = tables.setdefault(current, ([], {}))
            order.append(row[0])
            allowed[row[0]] = row[1]
    return tables


def read_table(architecture):
    """The editor's folders bottom-up and what each may use."""
    return read_tables(architecture).get('med', ([], {}))


def table_problems(name, order, allowed):
    problems = []
    for folder in order:
        for used in allowed[folder]:
            if used not in order[:order.index(folder)]:
                problems.append(f'the table {name}lets {folder}/ use {used}/, which is not a folder below it')
    return problems


def areas(root):
    # Build folders (build/, build-fuzz-check/, any with a CMake cache) are made, not written.
    return sorted(d for d in os.listdir(root)
                  if os.path.isdir(os.path.join(root, d)) and not d.startswith(('.', 'build')) and d not in SKIPPED
                  and not os.path.exists(os.path.join(root, d, 'CMakeCache.txt')))


def sources(root):
    """Each area's source files (its tests, fuzz targets and tools left out), as paths from the root."""
    found = collections.defaultdict(list)
    for area in areas(root):
        if area in NOT_AREAS:
            continue
        for folder, subfolders, names in os.walk(os.path.join(root, area)):
            subfolders[:] = sorted(s for s in subfolders if s not in NOT_SOURCES and s not in SKIPPED
                                   and not s.startswith('.'))
            for name in sorted(names):
                if name.endswith(SOURCES):
                    found[area].append(os.path.relpath(os.path.join(folder, name), root))
    return found


def part_of(path):
    """The area of a path from the root and the folder of the area it stands in ("." for the area's own
    files): src/ and include/ and a folder named like the area under them are no folders of their own."""
    pieces = path.split(os.sep)
    area, rest = pieces[0], pieces[1:]
    if rest and rest[0] in ('src', 'include'):
        rest = rest[1:]
        if rest and rest[0] == area:
            rest = rest[1:]
    return area, (rest[0] if len(rest) > 1 else '.')


def include_roots(root):
    found = []
    for area in areas(root):
        for sub in ('src', 'include'):
            if os.path.isdir(os.path.join(root, area, sub)):
                found.append(sub and os.path.join(area, sub))
    return found + ['']


def includes(root, path, roots):
    """(line number, path from the root) of each include of the file that leads to a file of the tree."""
    found = []
    here = os.path.dirname(path)
    for number, line in enumerate(open(os.path.join(root, path), encoding='utf-8', errors='replace'), 1):
        m = ANY_INCLUDE.match(line)
        if not m:
            continue
        for base in ([here] if m.group(1) == '"' else []) + roots:
            target = os.path.normpath(os.path.join(base, m.group(2)))
            if not target.startswith('..') and os.path.isfile(os.path.join(root, target)):
                found.append((number, target))
                break
    return found


def circles(edges, nodes):
    """The strongly connected sets of more than one node (Tarjan, without recursion)."""
    index, low, on, stack, result, counter = {}, {}, set(), [], [], [0]
    for root in nodes:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                elif child in on:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                members = set()
                while True:
                    member = stack.pop()
                    on.discard(member)
                    members.add(member)
                    if member == node:
                        break
                if len(members) > 1:
                    result.append(members)
    return result


def both_ways(counts):
    return sorted({tuple(sorted(pair)) for pair in counts if (pair[1], pair[0]) in counts})


def check_layer(name, order, allowed, counts, uses, what):
    """The problems of one level: its table, its files' folders, their includes, pairs and circles.
    uses: (path, line, user, used) for every include between two folders of the level."""
    problems = table_problems(name, order, allowed)
    for path, number, user, used in uses:
        if user in allowed and used not in allowed[user]:
            problems.append(f'{path}:{number}: {user}/ may not use {used}/')
    for a, b in both_ways(counts):
        problems.append(f'{what}{a}/ and {b}/ use each other')
    return problems


def check_areas(root, tables, found, roots, graphs):
    """The areas' table and the parts' tables of each area."""
    problems = []
    if None not in tables:
        problems.append("docs/architecture.md has no table of the top-level folders")
    order, allowed = tables.get(None, ([], {}))
    area_uses, area_counts = [], collections.Counter()
    part_uses, part_counts = collections.defaultdict(list), collections.defaultdict(collections.Counter)
    for area, paths in found.items():
        if None in tables and area not in allowed:
            problems.append(f'{paths[0]}: the folder {area}/ is not in the table')
        parts = sorted({part_of(p)[1] for p in paths} - {'.'})
        if len(parts) > 1 and area not in tables:
            problems.append(f'{area}/ has folders of its own ({", ".join(parts)}) but no table')
        inner = tables.get(area, ([], {}))[1]
        for path in paths:
            user = part_of(path)[1]
            if area in tables and user != '.' and user not in inner:
                problems.append(f'{path}: the folder {user}/ is not in the table of {area}/')
            for number, target in includes(root, path, roots):
                target_area, used = part_of(target)
                if target_area != area:
                    area_counts[(area, target_area)] += 1
                    area_uses.append((path, number, area, target_area))
                elif used != user and '.' not in (user, used):
                    part_counts[area][(user, used)] += 1
                    part_uses[area].append((path, number, user, used))
    for area in order:
        if area not in found:
            problems.append(f'the table names {area}/, which holds no sources')
    problems += check_layer('', order, allowed, area_counts, area_uses, '')
    for area in sorted({a for a in tables if a is not None} | set(part_counts)):
        inner_order, inner_allowed = tables.get(area, ([], {}))
        problems += check_layer(f'of {area}/ ', inner_order, inner_allowed, part_counts.get(area, {}),
                                part_uses.get(area, []), f'in {area}/: ')
    graphs[None] = (order, area_counts)
    for area in sorted({a for a in tables if a is not None} | set(part_counts)):
        graphs[area] = (tables.get(area, ([], {}))[0], part_counts.get(area, collections.Counter()))
    return problems


def components(source_root):
    """Each component's folder-qualified name with its files."""
    found = collections.defaultdict(list)
    for folder in sorted(os.listdir(source_root)):
        path = os.path.join(source_root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith(('.h', '.cpp')):
                found[folder + '/' + name.rsplit('.', 1)[0]].append(os.path.join(path, name))
    return found


def owners(found):
    """Each component whose header only adds nested classes to another's class, mapped to that one."""
    declared = {}
    for component, files in found.items():
        for path in files:
            if path.endswith('.h'):
                for name in OUTER.findall(open(path, encoding='utf-8', errors='replace').read()):
                    declared.setdefault(name, component)
    owner = {}
    for component, files in found.items():
        for path in files:
            if not path.endswith('.h'):
                continue
            for outer in NESTED.findall(open(path, encoding='utf-8', errors='replace').read()):
                home = declared.get(outer)
                if home and home != component and home.split('/')[0] == component.split('/')[0]:
                    owner[component] = home
    return owner


def check_components(root, circles_left):
    """The circles between the editor's components."""
    problems = []
    source_root = os.path.join(root, 'med', 'src', 'med')
    if not os.path.isdir(source_root):
        return problems
    found = components(source_root)
    edges = collections.defaultdict(set)
    for component, files in found.items():
        for path in files:
            for line in open(path, encoding='utf-8', errors='replace'):
                m = INCLUDE.match(line)
                if m and m.group(1) + '/' + m.group(2) != component:
                    edges[component].add(m.group(1) + '/' + m.group(2))
    owner = owners(found)
    joined = collections.defaultdict(set)
    for component, used in edges.items():
        for target in used:
            a, b = owner.get(component, component), owner.get(target, target)
            if a != b:
                joined[a].add(b)
    found_circles = circles(joined, sorted({owner.get(c, c) for c in found}))
    for members in found_circles:
        if not any(members <= left for left in circles_left):
            problems.append('a circle of includes: ' + ' '.join(sorted(members)))
    for left in circles_left:
        if not any(members & left for members in found_circles):
            problems.append('a circle listed as left is mended, strike it: ' + ' '.join(sorted(left)))
    return problems


def check(root, circles_left=None, graphs=None):
    """The problems, and the number of includes from each area to each other one."""
    circles_left = CIRCLES_LEFT if circles_left is None else circles_left
    graphs = {} if graphs is None else graphs
    tables = read_tables(os.path.join(root, 'docs', 'architecture.md'))
    if 'med' not in tables:
        return ["docs/architecture.md has no table of the editor's folders"], collections.Counter()
    problems = check_areas(root, tables, sources(root), include_roots(root), graphs)
    problems += check_components(root, circles_left)
    return problems, graphs[None][1]


def summary(name, order, counts):
    edges = collections.defaultdict(set)
    for a, b in counts:
        edges[a].add(b)
    allowed_pairs = len(order) * (len(order) - 1) // 2
    return (f'{name}: {len(order)} folders, {len(counts)} directions taken (of {allowed_pairs} the order allows), '
            f'{len(both_ways(counts))} pairs both ways, {len(circles(edges, sorted(edges)))} circles')


def main():
    roots = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = roots[0] if roots else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    graphs = {}
    problems, counts = check(root, graphs=graphs)
    if '--counts' in sys.argv:
        for key in [None] + sorted(k for k in graphs if k is not None):
            for (user, used), number in sorted(graphs[key][1].items()):
                print(f'{(key + ": ") if key else ""}{user} -> {used}: {number}')
    for key in [None] + sorted(k for k in graphs if k is not None):
        if key in graphs:
            print(summary(f'{key}/' if key else 'the top-level folders', *graphs[key]))
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problems with the layers (see docs/architecture.md)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
