#!/usr/bin/env python3
"""Prints a short summary of a ctest run from its JUnit report (ctest --output-junit): how many tests
passed, failed and were skipped, the failed ones by name, and the ten slowest.

Usage: tools/test_summary.py build/Testing/results.xml
       tools/test_summary.py --costs build/Testing/results.xml > tools/test_costs.txt

--costs prints the tests of two seconds or more in ctest's cost-data form instead: run-tests.sh gives
that file to a build without costs of its own, so that ctest starts the slowest tests first.
"""
import sys
import xml.etree.ElementTree as ET


def summarise(path):
    cases = ET.parse(path).getroot().iter("testcase")
    passed, failed, skipped, times = [], [], [], []
    for case in cases:
        name = case.get("name", "?")
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            seconds = 0.0
        times.append((seconds, name))
        if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
            failed.append(name)
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped.append(name)
        else:
            passed.append(name)
    lines = [f"{len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped"]
    lines += [f"  failed: {name}" for name in failed]
    lines.append("slowest:")
    lines += [f"  {seconds:8.2f} s  {name}" for seconds, name in sorted(times, reverse=True)[:10]]
    return "\n".join(lines)


def costs(path, least=2.0):
    lines = []
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name", "")
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            continue
        if name and " " not in name and seconds >= least:
            lines.append((seconds, name))
    return "\n".join(f"{name} 1 {seconds:.2f}" for seconds, name in sorted(lines, reverse=True))


def main(argv):
    cost_form = len(argv) == 3 and argv[1] == "--costs"
    if len(argv) != 2 and not cost_form:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        print(costs(argv[2]) if cost_form else summarise(argv[1]))
    except (OSError, ET.ParseError) as error:
        print(f"no test summary: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
