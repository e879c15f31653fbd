"""Checks that every unit test ctest lists for a build has the given TIMEOUT property.

    check_time_limits.py CTEST BUILD_DIR SECONDS

The unit tests are the ones whose command runs a program of BUILD_DIR/tests.
"""
import json
import os
import subprocess
import sys


def main():
    ctest, build, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    listed = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                            check=True, capture_output=True, text=True).stdout
    programs = os.path.join(os.path.realpath(build), "tests") + os.sep
    unit, wrong = 0, []
    for test in json.loads(listed)["tests"]:
        command = test.get("command") or [""]
        if not os.path.realpath(command[0]).startswith(programs):
            continue
        unit += 1
        limits = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if limits != [seconds]:
            wrong.append("%s: %s" % (test["name"], limits[0] if limits else "no TIMEOUT"))
    if unit == 0:
        print("ctest lists no unit test of %s" % programs)
        return 1
    if wrong:
        print("%d of %d unit tests lack the time limit of %g s:" % (len(wrong), unit, seconds))
        print("\n".join(wrong[:20]))
        return 1
    print("%d unit tests each stop after %g s" % (unit, seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
