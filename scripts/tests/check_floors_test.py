#!/usr/bin/env python3
"""The floor check over a small tree of its own: each kind of include it must refuse is named by
file and line, in every form the compiler takes, and the includes the floors allow pass. Were the
check to lose its teeth (an include it no longer reads or resolves), the floor tests would pass
over every climbing include; this test fails first.

Floors of the tree: logic base <- mid1, mid2 <- top; windows base <- mid1 <- mid2 <- top.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check_floors.py')
LOGIC = ['base', 'mid1,mid2', 'top']
WINDOWS = ['base', 'mid1', 'mid2', 'top']
# The headers every tree holds, from the repository root: app/ is the folder of concerns, lib/ a
# library beside it, testsupport/ the repository's test helpers.
HEADERS = [f'app/{concern}/{name}' for concern in ('base', 'mid1', 'mid2', 'top')
           for name in ('b.h', 'm.h', 't.h', 'ui/w.h', 'tests/seam.h', 'ui/tests/seam.h')] + [
    'app/testsupport/fake.h', 'lib/l.h', 'testsupport/gate.h']

# (including file in app/, include line, why it fails or None when allowed)
FLOOR_CASES = [
    ('base/a.cpp', '#include "app/top/t.h"', 'base/ climbs to top/'),
    ('base/c.cpp', '#include <app/top/t.h>', 'base/ climbs to top/'),
    ('base/d.cpp', '#include"app/top/t.h"', 'base/ climbs to top/'),
    ('base/e.cpp', '#include<app/mid1/m.h>', 'base/ climbs to mid1/'),
    ('base/f.cpp', '#  include "app/top/t.h"', 'base/ climbs to top/'),
    ('base/g.cpp', '#include "b.h"', None),
    ('mid1/a.cpp', '#include "app/mid2/m.h"', 'mid1/ crosses its shared floor to mid2/'),
    ('mid1/b.cpp', '#include "app/base/b.h"', None),
    ('mid1/c.cpp', '#include <app/base/b.h>', None),
    ('mid1/d.cpp', '#include "app/mid1/ui/w.h"', 'the logic includes a window (mid1/ui)'),
    ('mid1/e.cpp', '#include "../base/b.h"', None),
    ('mid1/f.cpp', '#include "../top/t.h"', 'mid1/ climbs to top/'),
    ('mid1/g.cpp', '#include"../top/t.h"', 'mid1/ climbs to top/'),
    ('mid1/h.cpp', '#include "ui/w.h"', 'the logic includes a window (mid1/ui)'),
    ('mid1/i.cpp', '#include "lib/l.h"', None),
    ('mid1/j.cpp', '#include "app/testsupport/fake.h"', 'includes app/testsupport/, which only tests use'),
    ('mid1/k.cpp', '#include <testsupport/gate.h>', 'includes testsupport/, which only tests use'),
    ('mid1/l.cpp', '#include "tests/seam.h"', 'includes app/mid1/tests/, which only tests use'),
    # An angled name is not looked for beside the file: no file of the tree is named.
    ('mid1/m.cpp', '#include <m.h>', None),
    ('mid2/ui/a.cpp', '#include "app/mid1/ui/w.h"', None),
    ('mid2/ui/b.cpp', '#include "app/mid1/m.h"', None),
    ('mid2/ui/c.cpp', '#include "app/mid2/m.h"', None),
    ('mid2/ui/d.cpp', '#include "app/top/t.h"', 'mid2/ui/ climbs to top/'),
    ('mid2/ui/e.cpp', '#include "app/mid1/tests/seam.h"', 'includes app/mid1/tests/, which only tests use'),
    ('mid2/ui/f.cpp', '#include <app/mid2/ui/tests/seam.h>', 'includes app/mid2/ui/tests/, which only tests use'),
    ('mid2/ui/g.cpp', '#include "../../base/ui/w.h"', None),
    ('mid2/ui/h.cpp', '#include <app/top/ui/w.h>', 'mid2/ui/ climbs to top/ui/'),
    ('mid1/ui/a.cpp', '#include "app/mid2/ui/w.h"', 'mid1/ui/ climbs to mid2/ui/'),
    ('mid1/ui/b.cpp', '#include "app/mid2/m.h"', 'mid1/ui/ climbs to mid2/'),
    ('base/ui/a.cpp', '#include "app/mid1/m.h"', 'base/ui/ climbs to mid1/'),
    ('base/ui/b.cpp', '#include "app/base/b.h"', None),
    ('mid1/tests/a_test.cpp', '#include <app/top/t.h>', None),
    ('mid1/tests/b_test.cpp', '#include "app/top/tests/seam.h"', None),
    ('top/bench/a.cpp', '#include "app/top/ui/w.h"', None),
]

# (including file from the repository root, include line, what keeps folder-circles from reading
# it or None when it reads it or needs not)
FORM_CASES = [
    ('app/mid1/a.cpp', '#include "app/base/b.h"', None),
    ('app/mid1/b.cpp', '#  include "app/base/b.h"', None),
    ('app/mid1/c.cpp', '#include "m.h"', None),
    ('app/mid1/d.cpp', '#include <vector>', None),
    ('app/mid1/e.cpp', '#include <app/base/b.h>', 'names app/base/b.h in angle brackets'),
    ('app/mid1/f.cpp', '#include"app/base/b.h"', 'names app/base/b.h without a blank'),
    ('app/mid1/g.cpp', '#include<app/mid1/m.h>', 'names app/mid1/m.h in angle brackets'),
    ('app/mid1/h.cpp', '#include "../top/t.h"', "names app/top/t.h by a path that is not the file's path"),
    ('app/mid1/i.cpp', '#include "ui/w.h"', "names app/mid1/ui/w.h by a path that is not the file's path"),
    ('app/mid1/j.cpp', '#include "./m.h"', "names app/mid1/m.h by a path that is not the file's path"),
    ('app/mid1/ui/a.cpp', '#include "../m.h"', "names app/mid1/m.h by a path that is not the file's path"),
    ('app/mid1/tests/a_test.cpp', '#include "../m.h"', "names app/mid1/m.h by a path that is not the file's path"),
    ('app/mid1/tests/b_test.cpp', '#include "seam.h"', None),
    ('app/mid1/k.cpp', '#include "lib/l.h"', None),
    ('tools/a.cpp', '#include <lib/l.h>', 'names lib/l.h in angle brackets'),
]


def make_tree(repo, files):
    for name, text in [(header, '') for header in HEADERS] + list(files.items()):
        path = os.path.join(repo, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as out:
            out.write(text)


def run_script(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def on_line_3(cases):
    """Each case's file with its include on line 3, behind a comment and another include."""
    return {name: f'// {name}\n#include <vector>\n{include}\n' for name, include, _ in cases}


def failure_lines(result):
    """The lines that name a file and line, sorted."""
    return sorted(line for line in result.stdout.splitlines() if re.match(r'\S+:\d+: ', line))


class CheckFloorsTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as repo:
            make_tree(repo, {f'app/{name}': text for name, text in files.items()})
            return run_script('--root', os.path.join(repo, 'app'), '--floors', *LOGIC,
                              '--window-floors', *WINDOWS)

    def assert_fails_as(self, result, expected):
        failures = failure_lines(result)
        self.assertEqual(len(failures), len(expected), result.stdout)
        for line, wanted in zip(failures, sorted(expected)):
            self.assertTrue(line.startswith(wanted), f'{line!r} is not {wanted!r}')
        self.assertEqual(result.returncode, 1)

    def test_each_include_is_judged_by_its_floors(self):
        result = self.run_check(on_line_3(FLOOR_CASES))
        self.assert_fails_as(result, [f'app/{name}:3: {include}: {why}'
                                              for name, include, why in FLOOR_CASES if why])

    def test_a_tree_that_keeps_its_floors_passes(self):
        files = {name: f'{include}\n' for name, include, why in FLOOR_CASES if why is None}
        result = self.run_check(files)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('every include keeps to its floors', result.stdout)

    def test_a_folder_outside_the_floors_fails(self):
        result = self.run_check({'stray/a.cpp': '#include "app/base/b.h"\n', 'stray/ui/w.cpp': ''})
        self.assertEqual(result.returncode, 1)
        self.assertIn('app/stray/a.cpp:1: stray/ stands in no floor', result.stdout)
        self.assertIn('app/stray/ui/w.cpp:1: stray/ui/ stands in no floor', result.stdout)

    def run_forms(self, files):
        with tempfile.TemporaryDirectory() as repo:
            make_tree(repo, files)
            # A build tree's generated sources are the build's, not the repository's.
            make_tree(repo, {'build/CMakeCache.txt': '',
                             'build/gen/moc_w.cpp': '#include "../../app/base/b.h"\n'})
            return run_script('--root', repo, '--forms-only')

    def test_each_include_of_a_project_file_is_in_the_form_folder_circles_reads(self):
        result = self.run_forms(on_line_3(FORM_CASES))
        self.assert_fails_as(result, [f'{name}:3: {include}: {why}'
                                      for name, include, why in FORM_CASES if why])
        # Each names the form to write instead: the file's path from the root, in quotes.
        for line in failure_lines(result):
            path = line.split(': names ')[1].split()[0]
            self.assertTrue(line.endswith(f'; write #include "{path}"'), line)

    def test_a_tree_in_the_read_form_passes(self):
        files = {name: f'{include}\n' for name, include, why in FORM_CASES if why is None}
        result = self.run_forms(files)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn('every include is written in the form folder-circles reads', result.stdout)


if __name__ == '__main__':
    unittest.main()
