#!/usr/bin/env python3
"""Random macro cases for the differential run, in macro_outcomes' input form.

    gen_macros.py COUNT SEED > cases.txt

Writes COUNT cases in groups of one to six (a group runs on one engine:
globals, system variables and procedures carry over, locals do not). The
same COUNT and SEED give the same cases.

Every case ends quickly on any engine that keeps the language's rules, as
the engine has no iteration limit of its own:
- loops count with counters of their own (lcN), from 0 to at most 5, and
  nest at most two deep;
- "plain" code, which may sit anywhere, reads only variables that hold plain
  values (numbers, texts, truth values, lists of plain elements) and calls
  user functions whose bodies are plain; a user function's body calls at
  most one other user function, once and outside loops; only the recursion
  shapes below call themselves more than once, on a parameter cut to six;
- the re-entrant shapes run a stored block again from inside its own run
  while a counter of their own (kN) stays below a limit of at most four;
  the held-object shapes run a block, or read a list, again from inside
  itself while their counter stays below three, from 0 in every round;
- closures and stored expressions (the "stored" variables c, d, #c, &&c, $r) run
  again whenever they are read; their bodies read at most one stored
  variable, outside loops, so a chain of them is a line that either ends or
  trips the depth guard after its limit, never a tree. Stored variables are
  read only at the top of a macro and in its loops.
"""
import random
import sys

PLAIN_LOCALS = ["a", "b", "x", "y", "n", "t", "q"]
PLAIN_GLOBALS = ["#g", "&h", "&&m", "$s", "#p", "&&", "##", "##j"]
STORED = ["c", "d", "#c", "&&c"]
STRINGS = ['"ab"', '""', '"1"', '"1.0"', '"abc"', '"税込"', '"ソ表"', '"a\\"b"', '"x\\ny"', '"C:\\dir"',
           '"10"', '"  5 "', '"2024/04/01"', '"1,000"', '"1.5e2"', '"b"', '"a,b,c"', '"ｶﾅ"', '"12.50"',
           '"__NULL_CHECK"', '"-3"', '"x"']
DECIMALS = ["1.05", "1.50", "0.1", "0.2", "2.5", "007.50", "3.", "0.3333", "12.345", "0.0000000001",
            "99.99", "1234567890123456", "2147483648", "0.5", "1.25", "4294967296", "100000000000"]
DATES = ['"2024/04/01"', '"2024/04/30"', '"2023/02/28"', '"2023/03/01"', '"2024/13/01"', '"abc"',
         '"2024/4/5"', '"2024/04/10"', '"2024/05/10"', '""']
ARITH = ["+", "-", "*", "/", "\\", "%", "^"]
COMPARE = ["==", "!=", "<", "<=", ">", ">="]
LOGIC = ["and", "or"]
MATH1 = ["abs", "sqr", "sin", "cos", "tan", "atan", "log", "ln", "int"]
MATHN = ["max", "min", "avr", "sum"]
ROUND_CODES = ['"M"', '"V"', '" m "', '"KM"', '"x"', '"32423"', '""']
SYNTAX_FAULTS = ["=<", "=>", "1.2.3", "(1 +", ")", ",", ";", "ｱ", "max(1)", "-x", "* 2", "{}", "{ }",
                 "[1 : ]", "\"open", "a + ", "= 5", "procedure", "1 2", "x <- a + b", "'c", "?", "$$$"]


class Gen:
    def __init__(self, rng):
        self.r = rng
        self.loop_no = 0
        self.functions = {}  # name -> ("plain", params) | ("rec",) | ("deep",)

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    # ---- plain values

    def number(self):
        k = self.r.randrange(10)
        if k < 5:
            return str(self.r.randrange(0, 21))
        if k < 8:
            return self.pick(DECIMALS)
        return str(self.r.randrange(21, 100000))

    def literal(self, start=False):
        k = self.r.randrange(12)
        if k < 5:
            return self.number()
        if k < 8:
            return self.pick(STRINGS)
        if k == 8:
            return self.pick(["true", "false"])
        if k == 9:
            return "PI"
        neg = "-" + self.number()
        return neg if start else "(" + neg + ")"

    def plain_var(self):
        return self.pick(PLAIN_LOCALS) if self.chance(0.7) else self.pick(PLAIN_GLOBALS)

    def plain_list(self, d):
        k = self.r.randrange(6)
        if k == 0:
            return self.pick(["l", "#l"])  # a variable that may hold a list
        if k == 1:
            names = self.r.sample(["a", "b", "x", "k", "m"], self.r.randrange(1, 4))
            return "{" + " : ".join(f"{v} = {self.pexpr(d + 1, True)}" for v in names) + "}"
        if k == 2:
            return "{" + " : ".join(self.plain_list(d + 2) if self.chance(0.5) else self.pexpr(d + 2, True)
                                    for _ in range(self.r.randrange(1, 4))) + "}"
        return "{" + " : ".join(self.pexpr(d + 1, True) for _ in range(self.r.randrange(1, 5))) + "}"

    def index(self, d):
        k = self.r.randrange(8)
        if k < 3:
            return str(self.r.randrange(0, 6))
        if k == 3:
            return self.pick(["2.9", "true", "false", "(-1)", "1.5"])
        if k == 4:
            return self.pick(['"a"', '"b"', '"k"', '"zz"', '""'])
        if k == 5:
            return self.pick(["q", "##j"])  # NULL, mostly
        return "(" + self.pexpr(d + 1) + ")"

    def call_args(self, n, d):
        return " : ".join(self.pexpr(d + 1, True) for _ in range(n))

    def builtin(self, d):
        k = self.r.randrange(14)
        if k == 0:
            return f"{self.pick(MATH1)}[{self.pexpr(d + 1, True)}]"
        if k == 1:
            return f"{self.pick(MATHN)}[{self.call_args(self.r.randrange(1, 4), d)}]"
        if k == 2:
            bounds = " : ".join(str(self.r.randrange(0, 200, 10)) for _ in range(self.r.randrange(1, 4)))
            rel = self.pick(['"<"', '"<="', '"<>"'])
            return f"pos[{self.pexpr(d + 1, True)} : {rel} : {bounds}]"
        if k == 3:
            return f"val[{self.pexpr(d + 1, True)}]"
        if k == 4:
            f = self.pick(["round", "round45", "roundd", "roundu", "rounde"])
            n = self.r.randrange(1, 6 if f == "round" else 4)
            args = [self.pexpr(d + 1, True)]
            if n >= 2:
                args.append(self.pick(ROUND_CODES) if f == "round" and n == 2 and self.chance(0.5)
                            else str(self.r.randrange(0, 5)))
            if n >= 3:
                args.append(self.pick(['"cut"', '"45"', '"up"', '"*"', '"#"', "1", "3", '".#"', '"#."', '"#<"']))
            if n >= 4:
                args.append(self.pick(['".#"', '"#."', '"#<"', "0", "1", "2"]))
            if n >= 5:
                args.append(str(self.r.randrange(0, 12)))
            return f"{f}[{' : '.join(args)}]"
        if k == 5:
            delim = " : " + self.pick(['";"', '",;"', '"b"']) if self.chance(0.3) else ""
            return f"strings[{self.pexpr(d + 1, True)} : {self.index(d)}{delim}]"
        if k == 6:
            return f"substring[{self.pexpr(d + 1, True)} : {self.index(d)} : {self.index(d)}]"
        if k == 7:
            return f"strpos[{self.pexpr(d + 1, True)} : {self.pexpr(d + 1, True)}]"
        if k == 8:
            return f"{self.pick(['upper', 'isnull', 'visualize'])}[{self.pexpr(d + 1, True)}]"
        if k == 9:
            return f"replacestr[{self.call_args(3, d)}]"
        if k == 10:
            return f"merge[{self.call_args(self.r.randrange(1, 4), d)}]"
        if k == 11:
            f = self.pick(["datediff", "dateovlp", "isdate"])
            n = {"datediff": 2, "dateovlp": 4, "isdate": 1}[f]
            if self.chance(0.1):
                n += self.pick([-1, 1])
            return f"{f}[{' : '.join(self.pick(DATES) for _ in range(max(n, 1)))}]"
        if k == 12:
            buttons = self.pick(['"MB_YESNO"', '"MB_OKCANCEL"', '"mb_yesno"', '4'])
            return f'messagebox[{self.pick(STRINGS)} : "cap" : {buttons}]'
        # a wrong number of arguments
        return f"{self.pick(['abs', 'strpos', 'upper', 'if', 'isnull', 'regist'])}[{self.call_args(self.r.randrange(1, 5), d)}]"

    def user_call(self, d):
        plain = [n for n, f in self.functions.items() if f[0] != "deep"]
        if not plain:
            return None
        name = self.pick(plain)
        f = self.functions[name]
        n = len(f[1]) if f[0] == "plain" else 1
        if self.chance(0.1):
            n = max(1, n + self.pick([-1, 1]))
        if f[0] == "rec":
            return f"{name}[{self.r.randrange(0, 8) if self.chance(0.7) else self.pexpr(d + 1, True)}]"
        return f"{name}[{self.call_args(n, d)}]"

    # Typed plain expressions, so that most macros get past their first
    # operator: numbers in a, b, n, texts in x, t, a truth value in y (when
    # the macro's start sets them).

    def num(self, d=0, start=False):
        if d > 3:
            return self.number() if self.chance(0.6) else self.pick(["a", "b", "n"])
        k = self.r.randrange(20)
        if k < 5:
            return self.number() if start or self.chance(0.8) else self.literal(start)
        if k < 9:
            return self.pick(["a", "b", "n", "#g", "&&m", "$s"])
        if k < 14:
            e = f"{self.num(d + 1, start)} {self.pick(ARITH + ['+', '-', '*'] * 2)} {self.num(d + 1)}"
            return e if start or self.chance(0.3) else f"({e})"
        if k == 14:
            return f"{self.pick(MATH1 + MATHN)}[{self.num(d + 1, True)}]"
        if k == 15:
            return f"{{{' : '.join(self.num(d + 2, True) for _ in range(self.r.randrange(1, 4)))}}} @ {self.r.randrange(1, 4)}"
        if k == 16:
            return f"if[{self.cond(d + 1)} : {self.num(d + 1, True)} : {self.num(d + 1, True)}]"
        if k == 17:
            c = self.user_call(d)
            if c:
                return c
        if k == 18:
            f = self.pick(["round", "round45", "roundd", "roundu", "rounde"])
            return f"{f}[{self.num(d + 1, True)} : {self.r.randrange(0, 4)}]"
        return self.builtin(d)

    def text(self, d=0, start=False):
        if d > 3:
            return self.pick(STRINGS) if self.chance(0.6) else self.pick(["x", "t"])
        k = self.r.randrange(12)
        if k < 4:
            return self.pick(STRINGS)
        if k < 6:
            return self.pick(["x", "t", "#g", "&h"])
        if k < 8:
            e = f"{self.text(d + 1, start)} + {self.pick([self.text(d + 1), self.num(d + 1)])}"
            return e if start or self.chance(0.3) else f"({e})"
        if k == 8:
            return f"merge[{self.text(d + 1, True)} : {self.num(d + 1, True)}]"
        if k == 9:
            return f"substring[{self.text(d + 1, True)} : {self.r.randrange(0, 4)} : {self.r.randrange(-1, 4)}]"
        if k == 10:
            return f"visualize[{self.num(d + 1, True)}]"
        return f"{self.pick(['upper', 'strings'])}[{self.text(d + 1, True)}{' : 2' if self.chance(0.5) else ''}]"

    def cond(self, d=0):
        if d > 3:
            return self.pick(["true", "false", "y", "a < b"])
        k = self.r.randrange(10)
        if k < 4:
            return f"({self.num(d + 1)} {self.pick(COMPARE)} {self.num(d + 1)})"
        if k < 6:
            return f"({self.text(d + 1)} {self.pick(COMPARE)} {self.text(d + 1)})"
        if k == 6:
            return f"({self.cond(d + 1)} {self.pick(LOGIC)} {self.cond(d + 1)})"
        if k == 7:
            return self.pick(["true", "false", "y", "isnull[q]", "isnull[a]", f"isdate[{self.pick(DATES)}]"])
        if k == 8:
            return f"({self.pick(['a', 'n', 'b'])} {self.pick(COMPARE)} {self.r.randrange(0, 5)})"
        return f"({self.pexpr(d + 1)} {self.pick(COMPARE)} {self.pexpr(d + 1)})"

    def pexpr(self, d=0, start=False):
        k = self.r.randrange(20)
        if k < 7:
            return self.num(d, start)
        if k < 11:
            return self.text(d, start)
        if k < 13:
            return self.cond(d)
        return self.wild(d, start)

    def wild(self, d=0, start=False):
        """A plain expression of any kind: its value is never a closure nor
        a stored expression."""
        if d > 3:
            return self.literal(start) if self.chance(0.5) else self.plain_var()
        k = self.r.randrange(100)
        if k < 16:
            return self.literal(start)
        if k < 30:
            return self.plain_var()
        if k < 48:
            ops = ARITH * 3 + COMPARE * 2 + LOGIC
            left = self.pexpr(d + 1, start)
            right = self.pexpr(d + 1)
            e = f"{left} {self.pick(ops)} {right}"
            return e if start or self.chance(0.3) else f"({e})"
        if k < 56:
            return self.builtin(d)
        if k < 62:
            lst = self.plain_list(d)
            if self.chance(0.6):
                return f"{lst} @ {self.index(d)}"
            return f"{self.index(d)} select {lst}"
        if k < 70:
            cond = self.cond(d + 1) if self.chance(0.8) else self.pexpr(d + 1, True)
            if self.chance(0.5):
                return f"if[{cond} : {self.pexpr(d + 1, True)}]"
            if self.chance(0.3):
                return f"if[{cond} : [{self.pstmts(d + 1, 2, False)}] : [{self.pstmts(d + 1, 2, False)}]]"
            return f"if[{cond} : {self.pexpr(d + 1, True)} : {self.pexpr(d + 1, True)}]"
        if k < 78:
            c = self.user_call(d)
            if c:
                return c
            return self.literal(start)
        if k < 82:
            return f"({self.pstmts(d + 1, 3, False)})"
        if k < 86:
            return f"(({self.pexpr(d + 1)}) catch ({self.pexpr(d + 1)}))"
        if k < 90:
            return f"({self.plain_var()} = {self.pexpr(d + 1, True)})"
        if k < 93:
            return f"({self.cond(d + 1)} {self.pick(['ifTrue', 'ifFalse'])} [{self.pstmts(d + 1, 2, False)}])"
        if k < 96:
            return f"(l = {self.plain_list(d)})" if self.chance(0.5) else f"(#l = {self.plain_list(d)})"
        return self.pick(["PI", "true", "q", "##j", "&&", "isnull[q]", "$DebugLevel"])

    # ---- plain statements

    def loop(self, d, body_fn):
        self.loop_no += 1
        c = f"lc{self.loop_no}"
        n = self.r.randrange(0, 6)
        k = self.r.randrange(6)
        if k == 0:
            return f"{c} = 0 : ({c} < {n}) do ({c} = {c} + 1 : {body_fn()})"
        if k == 1:
            return f"{c} = 0 : cn{self.loop_no} <- ({c} < {n}) : cn{self.loop_no} do [{c} = {c} + 1 : {body_fn()}]"
        if k == 2:
            return f"{c} = 0 : ({c} < {n} and {self.cond(d + 1)}) do [{c} = {c} + 1 : {body_fn()}]"
        return f"{c} = 0 : ({c} < {n}) do [{c} = {c} + 1 : {body_fn()}]"

    def pstmt(self, d, loops, calls=True):
        """A plain statement; loops: how many loop levels may still open."""
        k = self.r.randrange(100)
        if k < 28:
            v = self.plain_var()
            if v in ("a", "b", "n"):
                return f"{v} = {self.num(d + 1, True)}"
            if v in ("x", "t"):
                return f"{v} = {self.text(d + 1, True)}"
            return f"{v} = {self.pexpr(d + 1, True)}"
        if k < 40:
            return f"acc = merge[acc : {self.pexpr(d + 1, True)} : \",\"]"
        if k < 50:
            return f"{self.cond(d + 1)} {self.pick(['ifTrue', 'ifFalse'])} [{self.pstmts(d + 1, loops, calls)}]"
        if k < 58 and loops > 0:
            return self.loop(d, lambda: self.pstmts(d + 1, loops - 1, calls, observe=True))
        if k < 64:
            return f"l = {self.plain_list(d)}"
        if k < 70:
            return self.pexpr(d + 1, True)
        if k < 74:
            value = self.pick(['"__NULL_CHECK"', '"x__NULL_CHECKy"', '""', '"32423"', '"10203"', '"4"'])
            return f"{self.pick(['$DebugLevel', '$MRound', '$KMRound'])} = {value}"
        if k < 78:
            return f"message[{self.pexpr(d + 1, True)} : \"cap\"]"
        if k < 84 and calls:
            return self.procedure(d)
        if k < 88:
            # What $s holds runs again at each read: it reads no system
            # variable (a plain read of $s must stay plain and cheap).
            name = self.pick(['"$s"', '"$DebugLevel"', '"$MRound"', 'x', '5'])
            value = self.pick([self.literal(True), f"(a + {self.number()})", "(n * 2)", f"merge[x : {self.number()}]",
                               f"round[b : {self.r.randrange(0, 3)}]"])
            return f"regist[{name} : {value}]"
        return f"{self.plain_var()} = {self.pexpr(d + 1, True)}"

    def pstmts(self, d, loops, calls=True, observe=False):
        n = self.r.randrange(1, 4)
        body = [self.pstmt(d, loops, calls) for _ in range(n)]
        if observe:
            body.append(f"acc = merge[acc : {self.pexpr(d + 1, True)} : \"|\"]")
        return " : ".join(body)

    # ---- procedures

    def params(self):
        n = self.r.randrange(1, 4)
        pool = ["n", "m", "v", "#p", "&&m", "$s", "w"]
        return self.r.sample(pool, n)

    def plain_body(self, params, result):
        """A user function's body: plain, at most one user call (outside
        loops), and mostly setting the result variable only sometimes."""
        saved = self.functions
        parts = []
        p = self.pick(params)
        k = self.r.randrange(8)
        # No calls here but the one below: a body calls at most one.
        self.functions = {}
        if k == 0:
            parts.append(f"{result} = if[{p} > {self.r.randrange(0, 5)} : {p} * {self.number()}]")
        elif k == 1:
            parts.append(f"({p} > {self.r.randrange(0, 5)}) ifTrue [{result} = {self.pexpr(2, True)}]")
        elif k == 2:
            parts.append(f"{result} = {' + '.join(params)}")
        elif k == 3:
            parts.append(f"{result} = if[{p} == 1 : [{self.pstmts(2, 1, False)} : {p}] : {self.pexpr(2, True)}]")
        elif k == 4:
            parts.append(self.pstmts(2, 1, False))  # the result may stay unset
        elif k == 5:
            parts.append(f"{result} = ({self.r.randrange(0, 4)} + {p}) select {{{self.pexpr(2, True)} : {p} : \"s\"}}")
        elif k == 6:
            parts.append(f"{result} = {p} : {self.loop(2, lambda: f'{result} = {result} + 1')}")
        else:
            parts.append(f"{result} = {self.pexpr(2, True)}")
        self.functions = saved
        if saved and self.chance(0.4):
            c = self.user_call(3)
            if c:
                parts.append(f"{result} = merge[{result} : {c}]" if self.chance(0.5) else c)
        if self.chance(0.3):
            self.r.shuffle(parts)
        return " : ".join(parts)

    def procedure(self, d):
        k = self.r.randrange(10)
        existing = list(self.functions)
        name = self.pick(existing) if existing and self.chance(0.4) else self.pick(["f1", "f2", "f3", "g"])
        if self.chance(0.02):
            name = self.pick(["max", "upper"])  # a built-in's name, for the rest of the group
        result = self.pick(["r", "r", "r", "n", "#r", "res"])
        if k < 7 or d > 2:
            params = self.params()
            body = self.plain_body(params, result)
            self.functions[name] = ("plain", params)
            note = f' : "{self.pick(["note", "説明"])}"' if self.chance(0.1) else ""
            return f'procedure["{name}":"{result}":{{{" : ".join(params)}}}:[{body}]{note}]'
        # recursion on a parameter cut to six
        name = self.pick(["rec", "fib", "f1"])
        self.functions[name] = ("rec",)
        clamp = "(n > 6) ifTrue [n = 6]"
        shape = self.r.randrange(5)
        if shape == 0:
            body = f"{clamp} : r = n : (n > 1) ifTrue [r = {name}[n - 1] + {name}[n - 2]]"
        elif shape == 1:
            body = f"{clamp} : r = if[n > 1 : n * {name}[n - 1]]"
        elif shape == 2:
            body = f"{clamp} : (n > 0) ifTrue [r = merge[{name}[n - 1] : n]]"
        elif shape == 3:
            body = f"{clamp} : r = if[n > 0 : {name}[n - 1] + if[n > 2 : n]]"
        else:
            body = f"{clamp} : r = n : (n > 0) ifTrue [x = {name}[n - 1] : r = x + r + {name}[n - 2]]"
        return f'procedure["{name}":"r":{{n}}:[{body}]]'

    # ---- stored values (read only at a macro's top and in its loops)

    def stored_body(self):
        """A body that reads at most one stored variable, outside loops, and
        calls no user function (a stored value that reads itself runs a
        thousand times before the depth guard stops it)."""
        saved, self.functions = self.functions, {}
        parts = [self.pstmts(2, 0, False)]
        self.functions = saved
        if self.chance(0.5):
            parts.insert(self.r.randrange(2), self.pick(STORED))
        return " : ".join(parts)

    def store(self):
        v = self.pick(STORED)
        k = self.r.randrange(9)
        if k == 0:
            return f"{v} <- [{self.stored_body()}]"
        if k == 1:
            return f"{v} = [{self.stored_body()}]"
        if k == 2:
            return f"{v} <- ({self.pexpr(2)} + {self.pick(STORED + PLAIN_LOCALS)})"
        if k == 3:
            return f"{v} <- {self.pick(STORED + PLAIN_LOCALS)}"
        if k == 4:
            return f"{v} <- [{v} = {self.pexpr(2, True)} : {self.pexpr(2, True)}]"  # replaces itself
        if k == 5:
            return f"{v} <- [{v} <- [{self.pexpr(2, True)}] : {self.pexpr(2, True)}]"
        if k == 6:
            return f'regist["$r" : {self.pexpr(2, True)}]' if self.chance(0.5) else f'regist["$r" : ($r + 1)]'
        if k == 7:
            return f"{v} <- {{{self.pexpr(2, True)} : {self.pexpr(2, True)}}}"
        return f"{v} <- ({self.pexpr(2)})"

    def read_stored(self):
        v = self.pick(STORED + ["$r"])
        k = self.r.randrange(6)
        if k == 0:
            return f"acc = merge[acc : {v} : \";\"]"
        if k == 1:
            return f"{self.cond(2)} {self.pick(['ifTrue', 'ifFalse'])} {v}"
        if k == 2:
            return f"acc = merge[acc : (({v}) catch (\"e\")) : \";\"]"
        if k == 3:
            self.loop_no += 1
            c = f"lc{self.loop_no}"
            return f"{c} = 0 : {v} <- [{c} = {c} + 1 : {self.pstmts(2, 0, True)}] : ({c} < {self.r.randrange(0, 4)}) do {v}"
        if k == 4:
            return f"acc = merge[acc : visualize[{v}] : \";\"]"
        return v

    # ---- whole macros

    def top_stmt(self, loops=2):
        k = self.r.randrange(100)
        if k < 45:
            return self.pstmt(0, loops)
        if k < 58:
            return self.store()
        if k < 70:
            return self.read_stored()
        if k < 80 and loops > 0:
            return self.loop(0, lambda: " : ".join(self.top_stmt(loops - 1) for _ in range(self.r.randrange(1, 3)))
                             + f" : acc = merge[acc : {self.pexpr(2, True)} : \"|\"]")
        if k < 88:
            return self.procedure(0)
        if k < 94:
            c = self.user_call(0)
            if c:
                return f"acc = merge[acc : {c} : \",\"]"
        return f"acc = merge[acc : {self.pexpr(0, True)} : \",\"]"

    def held_results(self):
        """Loops over call sites whose outcome depends on what the same call
        site (or "if", "select", "catch" node) held from the last round."""
        self.loop_no += 1
        c = f"lc{self.loop_no}"
        name = self.pick(["h1", "h2", "f1"])
        p = self.pick(["n", "#p", "v"])
        bodies = [
            f"r = if[{p} > {self.r.randrange(1, 4)} : {p} * 10]",
            f"({p} > {self.r.randrange(1, 4)}) ifTrue [r = {p}]",
            f"r = ({p} * {self.r.randrange(1, 4)}) select {{7 : \"s\" : 9}}",
            f"r = ({{1 : 2}} @ {p}) catch (r)",
            f"r = if[{p} == 2 : \"two\" : if[{p} > 3 : {p}]]",
            f"(({p} % 2) == 0) ifTrue [r = merge[{p} : \"e\"]] : x = if[{p} > 2 : [r = r + 1]]",
        ]
        body = self.pick(bodies)
        self.functions[name] = ("plain", [p])
        # Arguments rising, falling and alternating, so that a call site
        # whose result is set in one round and not in the next shows.
        args = [c, f"{c} + 1", f"{c} * 2", f"{c} - 1", f"7 - {c}", f"{c} % 2 * 5", f"(4 - {c}) * (4 - {c})"]
        calls = " : ".join(f"acc = merge[acc : {name}[{self.pick(args)}] : \",\"]"
                           for _ in range(self.r.randrange(1, 3)))
        extra = ""
        if self.chance(0.3):  # redefined between rounds
            extra = f' : ({c} == 2) ifTrue [procedure["{name}":"r":{{{p}}}:[r = {p} + 100]]]'
        if self.chance(0.2):
            extra += f" : acc = merge[acc : if[{c} < 3 : {c}] : (({c} * 2) select {{5 : 6}}) : \";\"]"
        return (f'procedure["{name}":"r":{{{p}}}:[{body}]] : {c} = 0 : '
                f"({c} < {self.r.randrange(3, 7)}) do [{c} = {c} + 1 : {calls}{extra}]")

    def held_objects(self):
        """A stored block or list whose element keeps what it held from the
        last run or read (an "if" that takes no branch, a "select" that finds
        nothing, a call whose result variable stays unset), run or read in
        every round of a loop by one of the ways a stored object runs: plain,
        "if", "ifTrue", "ifFalse", "@" by position or name, "select"; or
        running or reading itself again while it runs."""
        self.loop_no += 1
        c = f"lc{self.loop_no}"
        k = f"k{self.loop_no}"
        v = self.pick(STORED)
        p = self.pick([c, f"{c} + 1", f"4 - {c}", f"{c} % 2 * 5", f"(3 - {c}) * (3 - {c})"])
        t = self.r.randrange(0, 4)
        name = self.pick(["h1", "h2"])
        procedure = ""
        elems = [f"if[{p} > {t} : {p} * 10]", f"({p}) select {{7 : \"s\" : 9}}",
                 f"if[{p} == 2 : \"two\" : if[{p} > 3 : {p}]]", f"{name}[{p}]"]
        elem = self.pick(elems)
        if elem.startswith(name):
            procedure = f'procedure["{name}":"r":{{n}}:[(n > {t}) ifTrue [r = n]]] : '
            self.functions[name] = ("plain", ["n"])
        lim = self.r.randrange(1, 4)
        shape = self.r.randrange(9)
        if shape < 4:
            run = [f"{v}", f"if[true : {v}]", f"(true) ifTrue {v}", f"(false) ifFalse {v}"][shape]
            store = f"{v} <- [r = {elem}]"
            step = f"{run} : acc = merge[acc : r : \",\"]"
        elif shape < 7:
            read = [f"{v} @ 1", f"1 select {v}", f"{v} @ \"r\""][shape - 4]
            store = f"{v} <- {{r = {elem} : 5}}" if shape == 6 else f"{v} <- {{{elem} : 5}}"
            step = f"acc = merge[acc : {read} : \",\"]"
        elif shape == 7:
            store = (f"{v} <- [{k} = {k} + 1 : r = {elem} : ({k} < {lim}) ifTrue {v} : "
                     f"acc = merge[acc : r : \";\"]]")
            step = f"{k} = 0 : (true) ifTrue {v} : acc = merge[acc : r : \",\"]"
        else:
            read = self.pick([f"{v} @ 1", f"1 select {v}"])
            store = f"{v} <- {{if[{k} < {lim} : ({k} = {k} + 1 : merge[{elem} : \".\" : {read}])]}}"
            step = f"{k} = 0 : acc = merge[acc : {read} : \",\"]"
        return (f"{procedure}{store} : {c} = 0 : "
                f"({c} < {self.r.randrange(3, 6)}) do [{step} : {c} = {c} + 1]")

    def deep(self):
        k = self.r.randrange(7)
        depth = self.r.randrange(985, 1010)
        if k == 0:
            return "(" * depth + "1" + ")" * depth
        if k == 1:
            return 'procedure["dz":"r":{n}:[r = dz[n + 1]]] : dz[1]'
        if k == 2:
            return f'procedure["dl":"r":{{n}}:[r = if[n < {depth} : dl[n + 1] : n]]] : dl[1]'
        if k == 3:
            return self.pick(["x <- x : x", "x <- (x + 1) : x", "c <- [d] : d <- [c] : c", "c <- [c] : (true) ifTrue c"])
        if k == 4:
            return "[" * (depth // 2) + "1" + "]" * (depth // 2)
        if k == 5:
            return " + ".join(["1"] * self.r.randrange(50, 400))
        return f'procedure["dm":"r":{{n}}:[r = if[n > 0 : dm[n - 1] + 1 : 0]]] : dm[{depth}]'

    def hostile(self):
        """Code that changes what is running under it: a procedure that
        redefines itself in its own body, a list element or an index that
        replaces the list being read, a block that defines a procedure and
        runs itself again through its variable, a block that replaces the
        variable holding it, a group first parsed before a procedure of the
        name it reads exists."""
        n = self.r.randrange(0, 4)
        k = self.r.randrange(7)
        if k == 0:
            step = self.pick(["n * 10", "n + 100", '"s"', "[n]"])
            return (f'procedure["sr":"r":{{n}}:[procedure["sr":"r":{{n}}:[r = {step}]] : r = n : '
                    f'(n > 0) ifTrue [r = merge[r : "," : sr[n - 1]]]]] : acc = sr[{n + 1}] : acc = merge[acc : "/" : sr[{n}]]')
        if k == 1:
            key = self.pick(["2", '"b"', "3", '"c"'])
            return (f"l = {{a = 1 : b = [l = {self.pick(['0', '{5 : 6}', '[7]'])} : 2] : c = 3}} : "
                    f"acc = merge[(l @ {key}) catch (\"e\") : \"/\" : l]")
        if k == 2:
            return (f"l = {{1 : 2 : 3}} : acc = merge[(l @ (l = {{7 : 8 : 9}} : {n})) catch (\"e\") : \"/\" : "
                    f"(l @ {n}) catch (\"e\")]")
        if k == 3:
            return (f'k = 0 : c <- [procedure["q":"r":{{a}}:[r = a + k]] : k = k + 1 : '
                    f'(k < {n + 1}) ifTrue c : q[k]] : acc = merge[c : "/" : k]')
        if k == 4:
            return f"k = 0 : c <- [c <- [k = k + 10] : k = k + 1 : c : k] : acc = merge[c : \"/\" : c : \"/\" : k]"
        if k == 5:
            return ('m = [ z1 ] : procedure["z1":"r":{a}:[r = 5]] : acc = merge[(m) catch ("e") : "/" : '
                    '([ z1 ]) catch ("e")]')
        return (f'k = 0 : ({self.pick(["k < 3", "k < 2"])}) do [k = k + 1 : procedure["pd":"r":{{a}}:[r = a * k]] : '
                f'acc = merge[acc : pd[k] : ","]] : acc = merge[acc : pd[2]]')

    def reentrant(self):
        """A stored block or a call site run again while it runs: a block
        that runs itself through "if", "select", a call argument, "catch"
        or a loop condition; a user function called inside its own argument
        list; a call site reached again through a block; "regist" of an
        assignment or a call read under "catch"; a block that redefines the
        procedure running it. Each run notes what it saw in acc."""
        self.loop_no += 1
        k = f"k{self.loop_no}"
        lim = self.r.randrange(1, 5)
        v = self.pick(["c", "d", "#c", "&&c"])
        p = self.pexpr(2, True)
        again = f"({v} : {k})"
        sel = self.pick(['{"s" : 5 : 6}', '{"abc" : "z"}', "{1 : 2.5 : 3}", '{true : "t"}'])
        left = self.pick([f"({k} select {sel})", f"({k} * 2)", f'merge[{k} : "."]', p])
        ident = 'procedure["id":"r":{a : b}:[r = merge[a : "-" : b]]] : '
        shape = self.r.randrange(11)
        if shape == 0:
            body = f"{left} + if[{k} < {lim} : {again} : 0]"
        elif shape == 1:
            other = self.pick(['0', '"n"', p])
            body = f"{left} + ((if[{k} < {lim} : 1 : 2]) select {{{again} : {other}}})"
        elif shape == 2:
            body = f"id[{left} : if[{k} < {lim} : {again} : 0]]"
        elif shape == 3:
            handler = self.pick([k, p, '"e"'])
            body = f"{left} + ((if[{k} < {lim} : {again} : 1 / 0]) catch ({handler}))"
        elif shape == 4:
            return (f"{k} = 0 : {v} <- [{k} = {k} + 1 : j{k} = 0 : "
                    f"(j{k} < 1 and if[{k} < {lim} : ({v} : true) : true]) do [j{k} = j{k} + 1 : "
                    f"acc = merge[acc : {left} : \",\"]]] : {v} : acc = merge[acc : \"/\" : {k}]")
        elif shape == 5:
            return (ident + f"acc = id[{p} : id[{self.pexpr(2, True)} : id[1 : 2]]] : "
                    f"acc = merge[acc : \"/\" : id[id[3 : 4] : {p}]]")
        elif shape == 6:
            return (f'{k} = 0 : regist["$r" : {self.pick(["max[1 : 2]", "x", "id[1 : 2]", "min[" + p + " : 1]"])} = {p}] : '
                    f'{ident if self.chance(0.5) else ""}acc = merge[($r catch 0) : "/" : '
                    f'(1 + 1) + (2 * 3) + ($r catch {self.pick(["0", k, chr(34) + "e" + chr(34)])})] catch ("s")')
        elif shape == 7:
            return (f'regist["$r" : {self.pick(["id[" + p + " : 2]", "max[" + p + " : 2]", "merge[" + p + " : 1]"])}] : '
                    + ident + f'acc = merge[($r catch "e") : "/" : ($r + 1) catch "f" : "/" : $r]')
        elif shape == 8:
            return (f'{k} = 0 : procedure["g":"r":{{a}}:[{v} : r = merge[a : "/" : {k}]]] : '
                    f'{v} <- [procedure["g":"r":{{a}}:[r = a * 7]] : {k} = {k} + 1] : '
                    f'acc = merge[g[2] : "," : g[3] : "," : {k}]')
        elif shape == 9:
            return (f'{k} = 0 : procedure["g":"r":{{a}}:[{k} = {k} + 1 : '
                    f'r = if[{k} < {lim} : merge[a : "," : g[a + 1]] : a] : '
                    f'procedure["g":"r":{{a}}:[r = a * 10]]]] : acc = merge[g[1] : "/" : g[1] : "/" : {k}]')
        else:
            body = f"{left} + if[{k} < {lim} : ({v} : id[{k} : {again}]) : 0]"
        return (f"{ident}{k} = 0 : {v} <- [{k} = {k} + 1 : acc = merge[acc : {body} : \",\"]] : "
                f"{v} : acc = merge[acc : \"/\" : {k}]")

    def syntax(self, text):
        """A fault put into a text, mostly inside a bracket group so that it
        comes up only when the group runs."""
        fault = self.pick(SYNTAX_FAULTS)
        k = self.r.randrange(5)
        if k == 4:
            return f"{text} : y = (({fault}) catch (1))"
        if k == 0:
            v = self.pick(STORED)
            return f"{v} <- [{fault}] : {text}"
        if k == 1:
            return f'procedure["f1":"r":{{n}}:[r = n {fault}]] : {text}'
        if k == 2:
            return f"{text} : {fault}"
        return f"{text} : x = ({fault})"

    def macro(self):
        k = self.r.randrange(100)
        if k < 12:
            stmts = [self.held_results()]
        elif k < 16:
            stmts = [self.deep() if self.chance(0.7) else f"acc = (({self.deep()}) catch (\"caught\"))"]
        elif k < 20:
            stmts = [self.hostile()]
        elif k < 28:
            stmts = [self.reentrant()]
        elif k < 32:
            stmts = [self.held_objects()]
        else:
            stmts = [self.top_stmt() for _ in range(self.r.randrange(1, 5))]
        start = ["acc = \"\""]
        if self.chance(0.75):
            sets = [f"a = {self.number()}", f"b = {self.number()}", f"n = {self.r.randrange(0, 6)}",
                    f"x = {self.pick(STRINGS)}", f"t = {self.pick(STRINGS)}", f"y = {self.pick(['true', 'false'])}"]
            start += self.r.sample(sets, self.r.randrange(2, 7))
        text = " : ".join(start + stmts)
        # A loop over held results shows what it gathered.
        end = 0 if k < 12 else self.r.randrange(5)
        if end == 0:
            text += " : acc"
        elif end == 1:
            text += f" : merge[acc : \"/\" : {self.plain_var()} : \"/\" : {self.plain_var()}]"
        elif end == 2:
            text += f" : {self.pexpr(0, True)}"
        elif end == 3:
            text += " : merge[acc : \"/\" : a : \"/\" : x : \"/\" : #g : \"/\" : &&m : \"/\" : $s]"
        if self.chance(0.08):
            text = self.syntax(text)
        if self.chance(0.15):  # lines of their own, for the lines errors name
            parts = text.split(" : ")
            text = ""
            for i, part in enumerate(parts):
                text += part if i == 0 else (" :\n" if self.chance(0.3) else " : ") + part
        if self.chance(0.05):
            text += " : 'a comment'"
        return text

    def host(self):
        return self.pick([
            f"global {self.pick(['#g', '#hg', '&h'])} {self.pick(['12', 'abc', '1.50', ''])}",
            f"globalnum {self.pick(['#g', '#hn'])} {self.pick(['2.5', '3', '0.1', '-7'])}",
            f"globalmacro {self.pick(['#g', '#hm'])} {self.pick(['1 + 2', '(1 +', 'x = 4 : x * 2', '', 'max[1 : 2]'])}",
            "push", "pop", "clearglobals", "sys $s", "sys $DebugLevel", "sys $r",
            f"defined {self.pick(['#g', '&&m', '$s', '##j', 'a', '&&', '#hm'])}",
            f"message {self.pick(['on', 'off'])}",
        ])


def generate(count, seed, out):
    rng = random.Random(seed)
    gen = Gen(rng)
    written = 0
    group = 0
    while written < count:
        group += 1
        gen.functions = {}
        out.write(f"### generated {seed}/{group}\n")
        for i in range(min(rng.randrange(1, 7), count - written)):
            if rng.random() < 0.1:
                out.write(f"!! {gen.host()}\n")
            gen.loop_no = 0
            out.write(f"=== {seed}/{group}/{i + 1}\n{gen.macro()}\n")
            written += 1


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_macros.py COUNT SEED")
    generate(int(sys.argv[1]), int(sys.argv[2]), sys.stdout)


if __name__ == "__main__":
    main()
