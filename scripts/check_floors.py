#!/usr/bin/env python3
"""Checks that a folder's includes keep to its floors, and that every include of a project file
is written in the one form the folder-circle check reads.

Usage: check_floors.py --root DIR --floors FLOOR... [--window-floors FLOOR...]
       check_floors.py --root DIR --forms-only

DIR is a folder of the repository (songsmith, tonecore) whose sub-folders are concerns. A FLOOR
names the concerns that share it, joined by commas ("library,burner"), bottom floor first; the
build passes the chains written in the folder's CMakeLists.txt, so the chain has one source.

Every include form is read: quotes or angle brackets, with or without a blank after "include",
with blanks after the "#", and paths from the including file's folder ("../x.h", "x.h"). A quoted
name is looked for beside the including file first and then from the repository root, an angled
one from the root only, as the compiler looks for them (every target has the root on its include
path); the floors are judged on the file found.

The logic of a concern (the sources in its folder) includes only its own folder and the concerns
of lower floors: an include of a concern on a higher floor climbs, one of another concern on the
same floor crosses it, and an include of a window (a concern's ui/) fails outright.

With --window-floors, the windows (each concern's ui/) stand in a chain of their own. A window
includes the windows of its own concern and of lower window floors, and the logic of its own
concern and of concerns on lower logic floors.

Tests and benchmarks (tests/, bench/) may drive any floor and are not checked; nor is a file at
DIR's top (the program's main.cpp) or in a folder outside the chains that nothing but tests use
(testsupport/). An include of a file in another concern folder that stands in no floor fails, and
so does an include from a checked file of anything only tests use: a tests/, bench/ or
testsupport/ folder anywhere in the repository (a test seam reached from a window would let it
set what the floors keep read-only).

With --forms-only, DIR is the repository and only the form of includes is checked, in every
source under it (build trees and hidden folders aside): an include that names a file of the
repository is written #include "path/from/the/root", or names a file beside the including one by
its bare name. The folder-circle check (folder-circles) reads no other form, so
an include in angle brackets, without a blank, or by a path from another folder could close a
circle between folders that it does not see.

Every failing include is printed as "file:line: the include: reason"; the exit status is 1 while
any remains. Only the standard library is used, so the check runs wherever the build does.
"""
import argparse
import os
import re
import sys

SOURCE = re.compile(r'\.(c|cc|cpp|h|hpp)$')
# Every form the compiler takes: "#  include", with or without a blank, quotes or angle brackets.
INCLUDE = re.compile(r'^\s*#\s*include(\s*)([<"])([^">]*)[">]')
UNCHECKED = ('tests', 'bench')
TEST_ONLY = 'testsupport'
# Folders whose files only tests build, wherever they lie in the repository.
TESTS_ALONE = UNCHECKED + (TEST_ONLY,)


def floor_numbers(floors):
    """Each concern's floor, counted from 0 at the bottom."""
    numbers = {}
    for number, floor in enumerate(floors):
        for concern in floor.split(','):
            if concern in numbers:
                sys.exit(f'check_floors: {concern} stands on two floors')
            numbers[concern] = number
    return numbers


class Place:
    """Where a file lies: its concern, whether it is a window, whether it is checked."""

    def __init__(self, rel):
        parts = rel.split('/')
        self.concern = parts[0] if len(parts) > 1 else ''
        self.window = len(parts) > 2 and parts[1] == 'ui'
        self.checked = len(parts) > 1 and parts[0] != TEST_ONLY and not any(p in UNCHECKED for p in parts[:-1])

    def describe(self):
        return f"{self.concern}/ui/" if self.window else f"{self.concern}/"


class Floors:
    def __init__(self, logic, windows):
        self.logic = floor_numbers(logic)
        # Without a window chain, no folder may have windows.
        self.windows = floor_numbers(windows or [])

    def judge(self, source, target):
        """Why an include from source to target breaks the floors, or None."""
        if not source.window and target.window:
            return f'the logic includes a window ({target.concern}/ui)'
        if target.concern == source.concern:
            return None
        if source.window:
            return self.judge_window(source, target)
        return self.compare(source, target, self.logic, 'logic')

    def judge_window(self, source, target):
        if target.window:
            return self.compare(source, target, self.windows, 'window')
        # A window may use the logic that its own concern's logic may use, and what any window
        # below it may: the chains differ where two concerns of one logic floor have their
        # windows in a line (find's below burn's), and dialogs/ has windows only.
        if target.concern not in self.logic:
            return f'includes {target.describe()}, which stands in no logic floor'
        mine = self.windows[source.concern]
        for concern, floor in self.windows.items():
            if concern in self.logic and (concern == source.concern or floor < mine) and (
                    concern == target.concern or self.logic[target.concern] < self.logic[concern]):
                return None
        return (f'{source.describe()} climbs to {target.describe()}, which neither its own logic '
                f'nor a window below it may use')

    @staticmethod
    def compare(source, target, chain, kind):
        if target.concern not in chain:
            return f'includes {target.describe()}, which stands in no {kind} floor'
        mine = chain[source.concern]
        theirs = chain[target.concern]
        if theirs < mine:
            return None
        verb = 'crosses its shared floor to' if theirs == mine else 'climbs to'
        return f'{source.describe()} {verb} {target.describe()} ({kind} floor {theirs}, its own {mine})'


class Include:
    """One include line: how it is written and the repository's file it names, if any."""

    def __init__(self, found, including, repo):
        self.text = found.group(0).strip()
        self.blank = bool(found.group(1))
        self.quoted = found.group(2) == '"'
        self.name = found.group(3)
        self.path = self.resolve(including, repo)

    def resolve(self, including, repo):
        """The included file as a path from the repository root, or None when the repository
        holds none of that name (a system or library header)."""
        places = [os.path.dirname(including)] if self.quoted else []
        for place in places + [repo]:
            path = os.path.normpath(os.path.join(place, self.name))
            if os.path.isfile(path):
                return inside(repo, path)
        return None

    def form_fault(self, including):
        """Why the folder-circle check cannot see this include of a project file, or None. It
        reads #include "path/from/the/root" alone; a bare name beside the including file ties
        no two folders, so it needs no seeing."""
        if self.quoted and self.blank and (self.name == self.path or (
                self.name == os.path.basename(self.path)
                and os.path.dirname(self.path) == os.path.dirname(including))):
            return None
        if not self.quoted:
            why = 'in angle brackets'
        elif not self.blank:
            why = 'without a blank after "include"'
        else:
            why = "by a path that is not the file's path from the repository root"
        return (f'names {self.path} {why}, which folder-circles does not read; '
                f'write #include "{self.path}"')


def inside(folder, path):
    """path as a path inside folder, or None when it lies elsewhere."""
    rel = os.path.relpath(path, folder)
    return None if rel == os.pardir or rel.startswith(os.pardir + os.sep) else rel


def tests_alone(path):
    """The folder of path that only tests use ("songsmith/burner/tests/"), or None."""
    parts = path.split(os.sep)[:-1]
    for end, part in enumerate(parts):
        if part in TESTS_ALONE:
            return '/'.join(parts[:end + 1]) + '/'
    return None


def sources(root):
    """Every source under root, build trees (a folder holding CMakeCache.txt) and hidden folders
    aside."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.join(folder, name)


def includes(path, repo):
    """(line number, Include) for each include in path of a file the repository holds."""
    with open(path, encoding='utf-8', errors='replace') as text:
        for number, line in enumerate(text, 1):
            found = INCLUDE.match(line)
            if found:
                include = Include(found, path, repo)
                if include.path is not None:
                    yield number, include


def check_floors(root, floors):
    repo = os.path.dirname(root)
    failures = []
    for path in sources(root):
        source = Place(os.path.relpath(path, root))
        if not source.checked:
            continue
        name = os.path.relpath(path, repo)
        if source.concern not in (floors.windows if source.window else floors.logic):
            failures.append(f'{name}:1: {source.describe()} stands in no floor')
            continue
        for number, include in includes(path, repo):
            seam = tests_alone(include.path)
            if seam:
                reason = f'includes {seam}, which only tests use'
            else:
                rel = inside(root, os.path.join(repo, include.path))
                reason = rel and floors.judge(source, Place(rel))
            if reason:
                failures.append(f'{name}:{number}: {include.text}: {reason}')
    return failures


def check_forms(repo):
    failures = []
    for path in sources(repo):
        name = os.path.relpath(path, repo)
        for number, include in includes(path, repo):
            reason = include.form_fault(name)
            if reason:
                failures.append(f'{name}:{number}: {include.text}: {reason}')
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', required=True)
    parser.add_argument('--floors', nargs='+')
    parser.add_argument('--window-floors', nargs='+')
    parser.add_argument('--forms-only', action='store_true')
    args = parser.parse_args()
    if bool(args.floors) == args.forms_only:
        parser.error('give either --floors or --forms-only')
    root = os.path.abspath(args.root)
    folder = os.path.basename(root)
    if args.forms_only:
        failures = check_forms(root)
        broken = 'are written in a form folder-circles does not read'
        kept = 'is written in the form folder-circles reads'
    else:
        failures = check_floors(root, Floors(args.floors, args.window_floors))
        broken = f'break the floors of {folder}/ (chains in {folder}/CMakeLists.txt)'
        kept = 'keeps to its floors'
    for failure in failures:
        print(failure)
    if failures:
        print(f'{len(failures)} includes {broken}')
        return 1
    print(f'{folder}/: every include {kept}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
