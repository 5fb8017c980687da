#!/usr/bin/env python3
"""Checks that a folder's includes keep to its floors.

Usage: check_floors.py --root DIR --floors FLOOR... [--window-floors FLOOR...]

DIR is a folder of the repository (songsmith, tonecore) whose sub-folders are concerns. A FLOOR
names the concerns that share it, joined by commas ("library,burner"), bottom floor first; the
build passes the chains written in the folder's CMakeLists.txt, so the chain has one source.

The logic of a concern (the sources in its folder) includes only its own folder and the concerns
of lower floors: an include of a concern on a higher floor climbs, one of another concern on the
same floor crosses it, and an include of a window (a concern's ui/) fails outright.

With --window-floors, the windows (each concern's ui/) stand in a chain of their own. A window
includes the windows of its own concern and of lower window floors, and the logic of its own
concern and of concerns on lower logic floors.

Tests and benchmarks (tests/, bench/) may drive any floor and are not checked; nor is a file at
DIR's top (the program's main.cpp) or in a folder outside the chains that nothing but tests use
(testsupport/). An include of a file in another concern folder that stands in no floor, or of
testsupport/ from a checked file, fails.

Every failing include is printed as "file:line: reason"; the exit status is 1 while any remains.
Only the standard library is used, so the check runs wherever the build does.
"""
import argparse
import os
import re
import sys

SOURCE = re.compile(r'\.(c|cc|cpp|h|hpp)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
UNCHECKED = ('tests', 'bench')
TEST_ONLY = 'testsupport'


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
        if target.concern == TEST_ONLY:
            return "includes the tests' support outside a test"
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


def resolve(root, repo, including, name):
    """The included file as a path inside root, or None when it lies elsewhere."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    path = beside if os.path.exists(beside) else os.path.normpath(os.path.join(repo, name))
    rel = os.path.relpath(path, root)
    return None if rel.startswith('..') else rel


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if SOURCE.search(name):
                yield os.path.join(folder, name)


def check(root, floors):
    repo = os.path.dirname(root)
    failures = []
    for path in sources(root):
        source = Place(os.path.relpath(path, root))
        if not source.checked:
            continue
        if source.concern not in (floors.windows if source.window else floors.logic):
            failures.append(f'{os.path.relpath(path, repo)}:1: {source.describe()} stands in no floor')
            continue
        with open(path, encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                rel = resolve(root, repo, path, found.group(1))
                if rel is None:
                    continue
                reason = floors.judge(source, Place(rel))
                if reason:
                    failures.append(f'{os.path.relpath(path, repo)}:{number}: "{found.group(1)}": {reason}')
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', required=True)
    parser.add_argument('--floors', nargs='+', required=True)
    parser.add_argument('--window-floors', nargs='+')
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    failures = check(root, Floors(args.floors, args.window_floors))
    for failure in failures:
        print(failure)
    if failures:
        print(f'{len(failures)} includes break the floors of {os.path.basename(root)}/ '
              f'(chains in {os.path.basename(root)}/CMakeLists.txt)')
        return 1
    print(f'{os.path.basename(root)}/: every include keeps to its floors')
    return 0


if __name__ == '__main__':
    sys.exit(main())
