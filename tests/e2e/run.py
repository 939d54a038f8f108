#!/usr/bin/env python3
"""Runs the end-to-end tests (tests/e2e/test_*.py) in one Wine/Xvfb session.

    python3 tests/e2e/run.py [-k PATTERN ...] [test_file.py ...]

Prints each test's result and, last, one line "e2e: N passed, M failed"
(", K skipped" when some were skipped). A failed test is run once more and
counts as passed only when that second run passes; such a test is a fault to
find, not to hide: it is named in a line of its own and counted in the last
line (", F passed only on a second try"). Exit code 0 only when nothing failed.
Uses SELVIX_WINE_LOADER / SELVIX_WINE_ARCH / SELVIX_BUILD_DIR (from
scripts/wine-env.sh when they are not set).
"""

import argparse
import re
import signal
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import wine_session  # noqa: E402


class Result(unittest.TestResult):
    """Prints one line per test as it ends and counts tests, not subtests."""

    def __init__(self, stream):
        super().__init__()
        self.stream = stream
        self.passed = 0
        self.failed = 0
        self.skipped_count = 0
        self._started = {}
        self._failed_ids = set()
        self._sub_failed = set()

    def _print(self, test, word, detail=None):
        elapsed = time.monotonic() - self._started.get(test.id(), time.monotonic())
        self.stream.write("%-5s %s (%.1fs)\n" % (word, test.id(), elapsed))
        if detail:
            self.stream.write("      " + detail.rstrip().replace("\n", "\n      ") + "\n")
        self.stream.flush()

    def _count_failure(self, test):
        if test.id() not in self._failed_ids:
            self._failed_ids.add(test.id())
            self.failed += 1

    def startTest(self, test):
        super().startTest(test)
        self._started[test.id()] = time.monotonic()

    def stopTest(self, test):
        super().stopTest(test)
        if test.id() in self._sub_failed and test.id() not in self._failed_ids:
            # A test whose subtests failed gets no result of its own.
            self._count_failure(test)
            self._print(test, "FAIL", "(failed subtests above)")

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1
        self._print(test, "PASS")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._count_failure(test)
        self._print(test, "FAIL", self.failures[-1][1])

    def addError(self, test, err):
        super().addError(test, err)
        self._count_failure(test)
        self._print(test, "ERROR", self.errors[-1][1])

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self.skipped_count += 1
        self._print(test, "SKIP", reason)

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.passed += 1
        self._print(test, "XFAIL")

    def addUnexpectedSuccess(self, test):
        super().addUnexpectedSuccess(test)
        self._count_failure(test)
        self._print(test, "XPASS", "unexpected success")

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._sub_failed.add(test.id())
            self.stream.write("      subtest %s failed:\n        %s\n" % (
                subtest,
                self._exc_info_to_string(err, test).rstrip().replace("\n", "\n        ")))
            self.stream.flush()


# The id unittest gives a class's or a module's set-up that failed, in place
# of the tests it kept from running: "setUpClass (test_x.XTest)".
FIXTURE = re.compile(r"^(?:setUpClass|tearDownClass|setUpModule|tearDownModule) \((.+)\)$")


def retry_failed(loader, result):
    """Runs each failed test once more; a failed set-up, the whole class or
    module it belongs to. Wine and X under load now and then miss a beat; a
    test that fails twice is a failure. Returns the tests (or set-ups) that
    passed on their second try; what then passed is counted as passed."""
    failed = sorted(result._failed_ids)
    sys.stdout.write("retrying %d failed test(s) once\n" % len(failed))
    wine_session.allow_another_start()
    second_try = []
    for test_id in failed:
        fixture = FIXTURE.match(test_id)
        retry = Result(sys.stdout)
        loader.loadTestsFromName(fixture.group(1) if fixture else test_id).run(retry)
        if retry.failed == 0 and retry.errors == [] and retry.passed > 0:
            second_try.append(test_id)
            result.passed += retry.passed
            result.failed -= 1
    return second_try


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-k", dest="patterns", action="append", default=[],
                        help="only tests whose name contains this (unittest -k)")
    parser.add_argument("--no-retry", action="store_true",
                        help="do not run failed tests a second time")
    parser.add_argument("files", nargs="*", help="test files (default: every test_*.py)")
    options = parser.parse_args()

    loader = unittest.TestLoader()
    if options.patterns:
        loader.testNamePatterns = ["*%s*" % p if "*" not in p else p for p in options.patterns]
    if options.files:
        suite = unittest.TestSuite()
        for name in options.files:
            module = Path(name).stem
            suite.addTests(loader.loadTestsFromName(module))
    else:
        suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))

    # A terminated run still tears its Xvfb and Wine down (KeyboardInterrupt
    # passes through unittest; SystemExit would be taken for a test error).
    def interrupted(_signum, _frame):
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, interrupted)

    result = Result(sys.stdout)
    started = time.monotonic()
    second_try = []
    try:
        suite.run(result)
        if result.failed and not options.no_retry:
            second_try = retry_failed(loader, result)
    finally:
        wine_session.shutdown()
    for test_id in second_try:
        sys.stdout.write("FLAKY %s: passed only on a second try\n" % test_id)
    summary = "e2e: %d passed, %d failed" % (result.passed, result.failed)
    if result.skipped_count:
        summary += ", %d skipped" % result.skipped_count
    if second_try:
        summary += ", %d passed only on a second try" % len(second_try)
    sys.stdout.write("(%.0fs)\n" % (time.monotonic() - started))
    sys.stdout.write(summary + "\n")
    return 0 if result.failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
