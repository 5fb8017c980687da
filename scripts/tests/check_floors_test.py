#!/usr/bin/env python3
"""The floor check over a small tree of its own: each kind of include it must refuse is named by
file and line, and the includes the floors allow pass. Were the check to lose its teeth (an
include it no longer reads or resolves), the floor tests would pass over every climbing include;
this test fails first.

Floors of the tree: logic base <- mid1, mid2 <- top; windows base <- mid1 <- mid2 <- top.
"""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check_floors.py')
LOGIC = ['base', 'mid1,mid2', 'top']
WINDOWS = ['base', 'mid1', 'mid2', 'top']

# (including file, include, why it fails or None when allowed)
CASES = [
    ('base/a.cpp', 'app/top/t.h', 'base/ climbs to top/'),
    ('mid1/a.cpp', 'app/mid2/m.h', 'mid1/ crosses its shared floor to mid2/'),
    ('mid1/b.cpp', 'app/base/b.h', None),
    ('mid1/c.cpp', 'app/mid1/c.h', None),
    ('mid1/d.cpp', 'app/mid1/ui/w.h', 'the logic includes a window (mid1/ui)'),
    ('mid1/e.cpp', '../base/b.h', None),
    ('mid1/f.cpp', '../top/t.h', 'mid1/ climbs to top/'),
    ('mid1/g.cpp', 'platform/types.h', None),
    ('mid1/h.cpp', 'app/testsupport/fake.h', "includes the tests' support outside a test"),
    ('mid2/ui/a.cpp', 'app/mid1/ui/w.h', None),
    ('mid2/ui/b.cpp', 'app/mid1/m.h', None),
    ('mid2/ui/c.cpp', 'app/mid2/m.h', None),
    ('mid2/ui/d.cpp', 'app/top/t.h', 'mid2/ui/ climbs to top/'),
    ('mid1/ui/a.cpp', 'app/mid2/ui/w.h', 'mid1/ui/ climbs to mid2/ui/'),
    ('mid1/ui/b.cpp', 'app/mid2/m.h', 'mid1/ui/ climbs to mid2/'),
    ('base/ui/a.cpp', 'app/mid1/m.h', 'base/ui/ climbs to mid1/'),
    ('base/ui/b.cpp', 'app/base/b.h', None),
    ('mid1/tests/a_test.cpp', 'app/top/t.h', None),
    ('top/bench/a.cpp', 'app/top/ui/w.h', None),
]


class CheckFloorsTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as repo:
            root = os.path.join(repo, 'app')
            for concern in ('base', 'mid1', 'mid2', 'top'):
                for name in (f'{concern}/b.h', f'{concern}/m.h', f'{concern}/t.h', f'{concern}/ui/w.h'):
                    path = os.path.join(root, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    open(path, 'w').close()
            for name, text in files.items():
                path = os.path.join(root, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w') as out:
                    out.write(text)
            return subprocess.run([sys.executable, SCRIPT, '--root', root, '--floors', *LOGIC,
                                   '--window-floors', *WINDOWS], capture_output=True, text=True)

    def test_each_include_is_judged_by_its_floors(self):
        # Every include on line 3, behind a comment and another include.
        files = {name: f'// {name}\n#include <vector>\n#include "{include}"\n' for name, include, _ in CASES}
        result = self.run_check(files)
        failures = [line for line in result.stdout.splitlines() if line.startswith('app/')]
        expected = sorted(f'app/{name}:3: "{include}": {why}' for name, include, why in CASES if why)
        self.assertEqual(len(failures), len(expected), result.stdout)
        for line, wanted in zip(sorted(failures), expected):
            self.assertTrue(line.startswith(wanted), f'{line!r} is not {wanted!r}')
        self.assertEqual(result.returncode, 1)

    def test_a_tree_that_keeps_its_floors_passes(self):
        files = {name: f'#include "{include}"\n' for name, include, why in CASES if why is None}
        result = self.run_check(files)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('every include keeps to its floors', result.stdout)

    def test_a_folder_outside_the_floors_fails(self):
        result = self.run_check({'stray/a.cpp': '#include "app/base/b.h"\n', 'stray/ui/w.cpp': ''})
        self.assertEqual(result.returncode, 1)
        self.assertIn('app/stray/a.cpp:1: stray/ stands in no floor', result.stdout)
        self.assertIn('app/stray/ui/w.cpp:1: stray/ui/ stands in no floor', result.stdout)


if __name__ == '__main__':
    unittest.main()
