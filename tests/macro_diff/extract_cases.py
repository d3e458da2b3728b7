#!/usr/bin/env python3
"""The macro texts of the C++ test tables, as macro_outcomes cases.

    extract_cases.py FILE.cpp... > cases.txt

Takes every string literal (adjacent literals joined) that opens a brace
initialiser ({"macro", ...}) or is the first argument of expectMessage, run,
execToText or exec, and writes one group per TEST/TEST_F, in the order of
the source: like the tests, the cases of one test share an engine. Texts
that the tables build at run time are not found; the rest run whether or
not they are macros (a text that is no macro is one more case).
"""
import re
import sys

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0"}
TEST = re.compile(r"\bTEST(?:_F|_P)?\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
OPENERS = re.compile(r"(\{|\b(?:expectMessage|run|execToText|exec)\s*\()\s*$")


def unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append(ESCAPES.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def strip_comments(src):
    # Line comments outside string literals; block comments are rare here.
    out = []
    for line in src.split("\n"):
        in_str = False
        i = 0
        while i < len(line):
            c = line[i]
            if c == "\\" and in_str:
                i += 2
                continue
            if c == '"':
                in_str = not in_str
            elif not in_str and line.startswith("//", i):
                line = line[:i]
                break
            i += 1
        out.append(line)
    return "\n".join(out)


TOKEN = re.compile(r"'(?:[^'\\\n]|\\.)*'|(?:u8)?\"((?:[^\"\\\n]|\\.)*)\"")
NEXT = re.compile(r'\s*(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def cases_of(src):
    """(test name, macro text) in source order."""
    src = strip_comments(src)
    tests = [(m.start(), f"{m.group(1)}.{m.group(2)}") for m in TEST.finditer(src)]
    found = []
    pos = 0
    while True:
        m = TOKEN.search(src, pos)
        if not m:
            break
        pos = m.end()
        if m.group(1) is None:
            continue  # a character literal
        start, parts = m.start(), [unescape(m.group(1))]
        # Adjacent literals make one text.
        while (n := NEXT.match(src, pos)):
            parts.append(unescape(n.group(1)))
            pos = n.end()
        if not OPENERS.search(src[max(0, start - 40):start]):
            continue
        if not src[pos:].lstrip().startswith((",", ")")):
            continue
        test = "file"
        for at, name in tests:
            if at < start:
                test = name
        found.append((test, "".join(parts)))
    return found


def main():
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            src = f.read()
        group = None
        for test, text in cases_of(src):
            if "\n=== " in "\n" + text or "\n### " in "\n" + text or "\n!! " in "\n" + text:
                continue  # would not read back as one case
            if test != group:
                group = test
                sys.stdout.write(f"### {path}: {test}\n")
            sys.stdout.write(f"=== {test}\n{text}\n")


if __name__ == "__main__":
    main()
