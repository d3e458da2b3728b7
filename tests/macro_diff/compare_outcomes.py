#!/usr/bin/env python3
"""Compares two macro_outcomes outputs case by case.

    compare_outcomes.py OLD.out NEW.out [SHOW]

Prints the first SHOW (10) differing cases, each with the cases run before
it in its group (their state carries over), and both outcomes; then
"identical: N cases" or "K of N cases differ". Exit status 0 when identical.
"""
import sys


def read(path):
    cases = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 6:
                continue
            number, group, group_name, name, text, outcome = fields
            cases[int(number)] = (int(group), group_name, name, text, outcome)
    return cases


def shown(text):
    return text.replace("\\n", "\n    ").replace("\\t", "\t").replace("\\\\", "\\")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: compare_outcomes.py OLD.out NEW.out [SHOW]")
    old, new = read(sys.argv[1]), read(sys.argv[2])
    show = int(sys.argv[3]) if len(sys.argv) == 4 else 10
    numbers = sorted(set(old) | set(new))
    differ = [n for n in numbers if old.get(n, (0, "", "", "", "(missing)"))[4] !=
              new.get(n, (0, "", "", "", "(missing)"))[4]]
    for n in differ[:show]:
        group, group_name, name, text, outcome = old.get(n) or new.get(n)
        print(f"--- case {n} ({group_name} / {name})")
        earlier = [m for m in range(n - 1, 0, -1) if (old.get(m) or new.get(m) or (None,))[0] == group]
        for m in sorted(earlier)[-5:]:
            print(f"  before: {shown((old.get(m) or new.get(m))[3])}")
        print(f"  macro:  {shown(text)}")
        print(f"  old:    {shown(old[n][4]) if n in old else '(missing)'}")
        print(f"  new:    {shown(new[n][4]) if n in new else '(missing)'}")
    if differ:
        print(f"{len(differ)} of {len(numbers)} cases differ")
        return 1
    print(f"identical: {len(numbers)} cases")
    return 0


if __name__ == "__main__":
    sys.exit(main())
