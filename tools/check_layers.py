#!/usr/bin/env python3
"""Keeps the editor's folders layers: reads the table of med/src/med/'s folders in docs/architecture.md
and fails when a file includes from a folder its row does not allow, when a file stands in a folder the
table does not name, or when the files' includes form a circle beyond the few still left (below).

A component is a header with the source file of its name; a source without a header of its name is a
component of its own, and a header that defines classes nested in a class of another header of its
folder (with its source) belongs to that header's component: the nested classes are the outer class's
own. Component A uses B when a file of A includes B's header. Run with the tests:
    python3 tools/check_layers.py [repository root]
"""
import collections
import os
import re
import sys

NESTED = re.compile(r'^class\s+(C[A-Za-z0-9_]*)::C[A-Za-z0-9_]*\s*[:{]', re.M)
OUTER = re.compile(r'^class\s+(C[A-Za-z0-9_]*)\s*(?:final\s*)?[:{]', re.M)
INCLUDE = re.compile(r'\s*#\s*include\s+"med/([a-z_]+)/([A-Za-z0-9_]+)\.h"')
ROW = re.compile(r'^\|\s*`([a-z_]+)/`\s*\|.*\|\s*([^|]*)\|\s*$')

# Circles inside one folder that are still there: each list is the most a circle may take in. A new
# circle, or one that grows past its list, fails; so does a list whose circle is mended, until it is struck.
# None is left.
CIRCLES_LEFT = []


def read_table(architecture):
    """The folders bottom-up and what each may use, from the table under "The program's subsystems"."""
    order, allowed, inside = [], {}, False
    for line in open(architecture, encoding='utf-8'):
        if line.startswith('## '):
            inside = line.strip() == "## The program's subsystems (`med/src/med/`)"
            continue
        m = ROW.match(line.strip()) if inside else None
        if m:
            folder = m.group(1)
            uses = {u.strip().strip('`').rstrip('/') for u in m.group(2).split(',')}
            uses.discard('—')
            uses.discard('')
            order.append(folder)
            allowed[folder] = uses
    return order, allowed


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


def circles(edges, nodes):
    """The strongly connected sets of more than one component (Tarjan, without recursion)."""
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


def check(root, circles_left=None):
    circles_left = CIRCLES_LEFT if circles_left is None else circles_left
    order, allowed = read_table(os.path.join(root, 'docs', 'architecture.md'))
    problems = []
    if not order:
        return ["docs/architecture.md has no table of the editor's folders"], collections.Counter()
    for folder in order:
        for used in allowed[folder]:
            if used not in order[:order.index(folder)]:
                problems.append(f'the table lets {folder}/ use {used}/, which is not a folder below it')
    source_root = os.path.join(root, 'med', 'src', 'med')
    found = components(source_root)
    edges = collections.defaultdict(set)
    counts = collections.Counter()
    for component, files in found.items():
        folder = component.split('/')[0]
        if folder not in allowed:
            problems.append(f'{files[0]}: the folder {folder}/ is not in the table')
            continue
        for path in files:
            for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1) + '/' + m.group(2)
                if target != component:
                    edges[component].add(target)
                if m.group(1) == folder:
                    continue
                counts[(folder, m.group(1))] += 1
                if m.group(1) not in allowed[folder]:
                    problems.append(f'{os.path.relpath(path, root)}:{number}: {folder}/ may not use {m.group(1)}/')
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
    return problems, counts


def main():
    roots = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = roots[0] if roots else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    problems, counts = check(root)
    if '--counts' in sys.argv:
        for (user, used), number in sorted(counts.items()):
            print(f'{user} -> {used}: {number}')
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problems with the layers of med/src/med/ (see docs/architecture.md)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
