#!/usr/bin/env python3
"""Quick self-check of the differential harness (a ctest test): generated
cases and the goldens run through the driver on this engine to the end, one
outcome per case, none of them a crash.

    selfcheck.py MACRO_OUTCOMES HARNESS_DIR
"""
import os
import subprocess
import sys


def main():
    driver, here = sys.argv[1], sys.argv[2]
    gen = subprocess.run([sys.executable, os.path.join(here, "gen_macros.py"), "300", "7"], check=True,
                         capture_output=True, text=True).stdout
    golden = os.path.join(here, "..", "macro", "golden")
    files = ["-"] + sorted(os.path.join(golden, f) for f in os.listdir(golden) if f.endswith(".macro"))
    expected = sum(1 for line in gen.split("\n") if line.startswith(("=== ", "!! ")))
    for f in files[1:]:
        with open(f, encoding="utf-8") as src:
            expected += sum(1 for line in src if line.startswith("=== "))
    run = subprocess.run([driver] + files, input=gen.encode(), capture_output=True, timeout=300)
    lines = [l for l in run.stdout.decode("utf-8", "replace").split("\n") if l]
    ok = run.returncode == 0 and len(lines) == expected and all(len(l.split("\t")) == 6 for l in lines)
    print(f"{len(lines)} outcomes of {expected} cases, exit status {run.returncode}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
