#!/usr/bin/env python3
"""The test run's leftover check on folders of its own: it fails naming what is left, and only then."""
import os
import shutil
import subprocess
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'test_leftovers.sh')


class Leftovers(unittest.TestCase):
    def test_names_what_the_tests_left_and_fails_only_then(self):
        # (what, made in the temporary folder, made in the home, named in the report)
        cases = [
            ('nothing', [], [], []),
            ('a test home of a program ended with _exit', ['vesk_fav_test.AbC123/'], [], ['vesk_fav_test.AbC123']),
            ('a scratch file', ['kmf2_ffmpeg_9.mp4'], [], ['kmf2_ffmpeg_9.mp4']),
            ('a hidden one', ['.X-left'], [], ['.X-left']),
            ('the desktop trash in the home', [], ['.local/share/Trash/files/VTS_01_1.VOB'],
             ['.local (', 'share/Trash']),
            ('both places', ['med_produce_x/'], ['.cache/frameloom/tmp/'], ['med_produce_x', '.cache (']),
        ]
        for what, in_tmp, in_home, named in cases:
            with self.subTest(what):
                root = tempfile.mkdtemp(prefix='leftovers_')
                self.addCleanup(shutil.rmtree, root, True)
                tmp, home = os.path.join(root, 'tmp'), os.path.join(root, 'home')
                for base, made in ((tmp, in_tmp), (home, in_home)):
                    os.makedirs(base)
                    for name in made:
                        path = os.path.join(base, name)
                        os.makedirs(path if name.endswith('/') else os.path.dirname(path), exist_ok=True)
                        if not name.endswith('/'):
                            open(path, 'w').close()
                run = subprocess.run([CHECK, tmp, home], capture_output=True, text=True)
                self.assertEqual(run.returncode, 1 if named else 0, run.stdout + run.stderr)
                for text in named:
                    self.assertIn(text, run.stdout)
                self.assertEqual('$TMPDIR' in run.stdout, bool(in_tmp), run.stdout)
                self.assertEqual('$HOME' in run.stdout, bool(in_home), run.stdout)


if __name__ == '__main__':
    unittest.main()
