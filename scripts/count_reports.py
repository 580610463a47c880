#!/usr/bin/env python3
"""Sums up a run of scripts/test.sh from CTest's JUnit reports.

    count_reports.py MANIFEST

Each line of MANIFEST describes one stage, fields separated by tabs:
    NAME  EXIT_STATUS  PACKAGES_FILE  LOG  REPORT...
where PACKAGES_FILE lists the stage's Debian packages one a line, LOG is
the stage's log and the reports are the JUnit files the stage's ctest calls
wrote (--output-junit). Prints each stage's counts, its failed tests, its
skips summed up by reason ("311 skipped: REASON"), a "failed stages:" line
when a stage failed, and closes with "N passed, N failed, N skipped". Every
failed and skipped test, with its reason, is appended to the stage's LOG
(when the field is not empty). Exits 1 when anything failed.

Counting rules:
- a test case with a <failure> or <error> element, or whose status is
  neither run nor skipped, failed; one with <skipped> was skipped;
- a stage that exits non-zero without a failed test in its reports, or whose
  reports are missing or unreadable, counts one failure more;
- with CI=true in the environment, a skipped test whose output carries the
  line "missing package: NAME", NAME listed in the stage's packages,
  failed: in CI every listed package is installed, so such a skip means the
  stage's set-up is broken.
Tests that cmake/wine-run.sh had to start twice (Wine did not start the
program the first time) are listed.
"""
import collections
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

MISSING_PACKAGE = re.compile(r"^missing package: (\S+).*$", re.MULTILINE)
# cmake/wine-run.sh starts a program once more only when Wine did not start it.
WINE_RESTART = re.compile(r"^wine-run\.sh: Wine did not start .*starting it once more$", re.MULTILINE)


def listed_packages(path):
    packages = set()
    if path and os.path.isfile(path):
        with open(path, encoding="utf-8") as listing:
            for line in listing:
                line = line.split("#", 1)[0].strip()
                if line:
                    packages.add(line)
    return packages


def test_output(case):
    parts = []
    for tag in ("system-out", "system-err", "skipped", "failure", "error"):
        for element in case.iter(tag):
            parts.append(element.get("message") or "")
            parts.append(element.text or "")
    return "\n".join(parts)


def first_line(text):
    for line in text.splitlines():
        line = line.strip()
        if line:
            return line[:160]
    return ""


def skip_reason(case):
    output = test_output(case)
    # GoogleTest's skip message follows its "Skipped" line.
    lines = [line.strip() for line in output.splitlines()]
    for index, line in enumerate(lines):
        if line.endswith("Skipped") and index + 1 < len(lines) and lines[index + 1]:
            return lines[index + 1][:160]
    match = MISSING_PACKAGE.search(output)
    if match:
        return match.group(0)
    return first_line(output)


def count_stage(name, status, packages_file, reports, ci):
    passed = failed = skipped = 0
    failures = []
    skips = []
    restarts = []
    problems = []
    packages = listed_packages(packages_file)
    if not reports:
        problems.append("wrote no test report")
    for report in reports:
        try:
            root = ElementTree.parse(report).getroot()
        except (OSError, ElementTree.ParseError) as error:
            problems.append(f"unreadable report {os.path.basename(report)}: {error}")
            continue
        for case in root.iter("testcase"):
            test = case.get("name", "?")
            if WINE_RESTART.search(test_output(case)):
                restarts.append(test)
            if case.find("failure") is not None or case.find("error") is not None:
                failed += 1
                failures.append(test)
            elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
                reason = skip_reason(case)
                missing = MISSING_PACKAGE.search(test_output(case))
                if ci and missing and missing.group(1) in packages:
                    failed += 1
                    failures.append(f"{test} (skipped in CI: {missing.group(0)})")
                elif case.get("status") == "notrun" and case.find("skipped") is None:
                    failed += 1
                    failures.append(f"{test} (not run)")
                else:
                    skipped += 1
                    skips.append((test, reason))
            elif case.get("status", "run") == "run":
                passed += 1
            else:
                failed += 1
                failures.append(f"{test} (status {case.get('status')})")
    if status != 0 and failed == 0:
        problems.append(f"exited with status {status} without a failed test")
    if problems:
        failed += 1
    return passed, failed, skipped, failures, skips, restarts, problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ci = os.environ.get("CI", "").lower() == "true"
    totals = [0, 0, 0]
    failed_stages = []
    with open(sys.argv[1], encoding="utf-8") as manifest:
        stages = [line.rstrip("\n").split("\t") for line in manifest if line.strip()]
    for fields in stages:
        name, status, packages_file, log = fields[0], int(fields[1]), fields[2], fields[3]
        reports = fields[4:]
        passed, failed, skipped, failures, skips, restarts, problems = count_stage(
            name, status, packages_file, [r for r in reports if r], ci)
        print(f"stage {name}: {passed} passed, {failed} failed, {skipped} skipped")
        for problem in problems:
            print(f"  stage failed: {problem}")
        for failure in failures:
            print(f"  FAILED   {failure}")
        # Skips once per reason, most frequent first; every test in the log.
        reasons = collections.Counter(reason for _, reason in skips)
        for reason, count in sorted(reasons.items(), key=lambda item: (-item[1], item[0])):
            print(f"  {count} skipped: {reason}")
        for test in restarts:
            print(f"  STARTED TWICE  {test} (Wine did not start it the first time)")
        if log and (failures or skips or problems):
            with open(log, "a", encoding="utf-8") as stage_log:
                stage_log.write(f"\n=== {name}: {passed} passed, {failed} failed, {skipped} skipped\n")
                for problem in problems:
                    stage_log.write(f"stage failed: {problem}\n")
                for failure in failures:
                    stage_log.write(f"FAILED   {failure}\n")
                for test, reason in skips:
                    stage_log.write(f"SKIPPED  {test}: {reason}\n")
        totals = [totals[0] + passed, totals[1] + failed, totals[2] + skipped]
        if failed:
            failed_stages.append(name)
    if failed_stages:
        print("failed stages: " + " ".join(failed_stages))
    print(f"{totals[0]} passed, {totals[1]} failed, {totals[2]} skipped")
    return 1 if totals[1] else 0


if __name__ == "__main__":
    sys.exit(main())
