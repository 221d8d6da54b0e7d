#!/usr/bin/env python3
"""The layer check on a small tree of its own: what it must refuse and what it must let pass."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = """# Map

## The folders

| folder | what it holds | may use |
|---|---|---|
| `med/` | the program | — |

## The program's subsystems (`med/src/med/`)

| folder | what it holds | may use |
|---|---|---|
| `base/` | the bottom | — |
| `mid/` | the middle | `base/` |
| `top/` | the top | `base/`, `mid/` |

## Where a render travels
"""


AREAS = """# Map

## The folders

| folder | what it holds | may use |
|---|---|---|
| `base/` | the bottom | — |
| `meta/` | a file format | — |
| `lib/` | a library | `base/`, `meta/` |
| `med/` | the program | `base/`, `lib/` |

## Inside the areas

### `lib/`

| folder | what it holds | may use |
|---|---|---|
| `core/` | its core | — |
| `net/` | its network | `core/` |

## The program's subsystems (`med/src/med/`)

| folder | what it holds | may use |
|---|---|---|
| `app/` | the start | — |
"""


class LayerCheck(unittest.TestCase):
    def tree(self, files, table=TABLE, circles_left=(), inside='med/src/med'):
        root = tempfile.mkdtemp(prefix='layers_')
        self.addCleanup(lambda: __import__('shutil').rmtree(root, ignore_errors=True))
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'architecture.md'), 'w') as out:
            out.write(table)
        for path, text in files.items():
            full = os.path.join(root, inside, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as out:
                out.write(text)
        return check_layers.check(root, list(circles_left))[0]

    def test_areas(self):
        below = {'base/src/base/A.h': '', 'meta/src/meta/M.h': '', 'lib/src/lib/core/C.h': '#include "base/A.h"\n',
                 'lib/src/lib/net/N.h': '', 'lib/src/lib/net/N.cpp': '#include "lib/core/C.h"\n#include "meta/M.h"\n',
                 'med/src/med/app/P.h': '', 'med/src/med/app/P.cpp': '#include "lib/net/N.h"\n'}
        cases = [
            ('includes down the areas and their folders pass', {}, []),
            ('an include up to another area fails with its line',
             {'base/src/base/A.cpp': '#include "base/A.h"\n#include "med/app/P.h"\n'},
             ['base/src/base/A.cpp:2: base/ may not use med/']),
            ('an include counts for the area of the file it finds, whatever its path says',
             {'base/src/base/B.cpp': '#include "other/X.h"\n', 'meta/src/other/X.h': ''},
             ['base/src/base/B.cpp:1: base/ may not use meta/']),
            ('an include its row does not name fails, though the area is below',
             {'meta/src/meta/E.cpp': '#include "base/A.h"\n'}, ['meta/src/meta/E.cpp:1: meta/ may not use base/']),
            ('two areas using each other fail as a pair',
             {'base/src/base/F.cpp': '#include "lib/core/C.h"\n'},
             ['base/src/base/F.cpp:1: base/ may not use lib/', 'base/ and lib/ use each other']),
            ('an area the table lacks fails', {'extra/src/extra/G.h': ''}, ['the folder extra/ is not in the table']),
            ('an include up between the folders of an area fails',
             {'lib/src/lib/core/H.cpp': '#include "lib/net/N.h"\n'},
             ['lib/src/lib/core/H.cpp:1: core/ may not use net/', 'in lib/: core/ and net/ use each other']),
            ('a folder the table of its area lacks fails', {'lib/src/lib/ui/U.h': ''},
             ['the folder ui/ is not in the table of lib/']),
            ('an area with folders and no table fails', {'base/src/base/one/O.h': '', 'base/src/base/two/T.h': ''},
             ['base/ has folders of its own (one, two) but no table']),
            ('the tests, fuzz targets and tools of an area may use any area, as may the benches',
             {'base/test/t_test.cpp': '#include "med/app/P.h"\n', 'base/fuzz/f.cpp': '#include "lib/net/N.h"\n',
              'base/tools/make.cpp': '#include "lib/net/N.h"\n', 'bench/b.cpp': '#include "med/app/P.h"\n'}, []),
            ('build folders are no areas',
             {'build-fuzz/gen/G.cpp': '#include "med/app/P.h"\n', 'out/CMakeCache.txt': '', 'out/H.cpp': ''}, []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = self.tree(dict(below, **files), AREAS, inside='')
                self.assertEqual(len(problems), len(expected), problems)
                for want, got in zip(expected, problems):
                    self.assertIn(want, got)

    def test_a_table_of_areas_that_lets_one_use_an_area_above_it_fails(self):
        table = AREAS.replace('| `base/` | the bottom | — |', '| `base/` | the bottom | `med/` |')
        problems = self.tree({'base/src/base/A.h': ''}, table, inside='')
        self.assertTrue(any('lets base/ use med/' in p for p in problems), problems)
        problems = self.tree({'base/src/base/A.h': ''}, AREAS.replace('## The folders', '## Other'), inside='')
        self.assertTrue(any('no table of the top-level folders' in p for p in problems), problems)

    def test_cases(self):
        cases = [
            ('downward includes pass',
             {'base/A.h': '', 'mid/B.h': '#include "med/base/A.h"\n', 'top/C.cpp': '#include "med/mid/B.h"\n'}, []),
            ('an include upward fails with its line',
             {'base/A.cpp': '\n#include "med/top/C.h"\n', 'top/C.h': ''}, ['base/A.cpp:2: base/ may not use top/']),
            ('a folder the table lacks fails',
             {'other/D.h': ''}, ['the folder other/ is not in the table']),
            ('a circle inside a folder fails',
             {'mid/B.h': '', 'mid/B.cpp': '#include "med/mid/E.h"\n', 'mid/E.h': '', 'mid/E.cpp': '#include "med/mid/B.h"\n'},
             ['a circle of includes: mid/B mid/E']),
            ('a class and the nested classes it makes, in headers of their own, are one component',
             {'mid/W.h': 'class CW : public Base {\n};\n', 'mid/W.cpp': '#include "med/mid/WPage.h"\n',
              'mid/WPage.h': '#include "med/mid/W.h"\nclass CW::CPage : public Page {\n};\n'}, []),
            ('a source implementing a header of another name is no circle',
             {'mid/B.h': '', 'mid/BCommands.cpp': '#include "med/mid/B.h"\n'}, []),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = self.tree(files)
                self.assertEqual(len(problems), len(expected), problems)
                for want, got in zip(expected, problems):
                    self.assertIn(want, got)

    def test_circles_left(self):
        pair = {'mid/B.h': '', 'mid/B.cpp': '#include "med/mid/E.h"\n',
                'mid/E.h': '', 'mid/E.cpp': '#include "med/mid/B.h"\n'}
        grown = dict(pair, **{'mid/E.cpp': '#include "med/mid/F.h"\n',
                              'mid/F.h': '', 'mid/F.cpp': '#include "med/mid/B.h"\n'})
        mended = dict(pair, **{'mid/E.cpp': ''})
        cases = [
            ('a circle listed as left passes', pair, []),
            ('a circle that grew past its list fails', grown, ['a circle of includes: mid/B mid/E mid/F']),
            ('a list whose circle is mended fails until it is struck', mended,
             ['a circle listed as left is mended, strike it: mid/B mid/E']),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = self.tree(files, circles_left=[{'mid/B', 'mid/E'}])
                self.assertEqual(len(problems), len(expected), problems)
                for want, got in zip(expected, problems):
                    self.assertIn(want, got)

    def test_a_table_that_lets_a_folder_use_one_above_it_fails(self):
        table = TABLE.replace('| `base/` | the bottom | — |', '| `base/` | the bottom | `top/` |')
        problems = self.tree({'base/A.h': ''}, table)
        self.assertTrue(any('lets base/ use top/' in p for p in problems), problems)


if __name__ == '__main__':
    unittest.main()
