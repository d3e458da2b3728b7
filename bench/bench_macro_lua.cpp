// The same programs in the macro language and in Lua 5.4: a counting loop
// with arithmetic, a recursive user function, building a long text, walking
// a 10- and a 100-element list with "@", summing decimal amounts, a
// two-argument user function with a branch called in a loop, a text built
// with "merge" (against Lua's ".." and table.concat), and shapes printed
// with the ratio aimed at: "@" at a constant and at a computed index, a
// list of lists, and a user function recursing 200 deep over whole numbers
// and over decimals, 25 times per run or once. Every run parses
// its text again, in both languages, and each program is checked for the
// same result in both. After the timings the program prints how many times
// slower the macro language is (CPU time, in rounds: minimum and median).
//
// --run=NAME --times=N runs one side of one program (NAME "macro/list10",
// "lua/list10", ...) N times outside the timing loop and exits: for counting
// instructions under callgrind (see runTimes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <lua.hpp>

#include "macro/CScript.h"
#include "bench/bench_figures.h"

namespace {

struct Floor {
  std::string suffix;  // benchmark name: "lua/<program><suffix>"
  std::string label;   // in the ratio's label
  std::string lua;
};

struct Program {
  std::string name;
  std::string macro;
  std::vector<Floor> floors;
  // The macro's exact text; Lua's result must give it too, unless
  // luaTolerance is set.
  std::string expected;
  // Above 0: Lua's number may differ from the expected text's by this much
  // (see decimalProgram).
  double luaTolerance = 0;
  // The ratio to Lua aimed at (printed beside the figures); 0: none.
  double goal = 0;
};

// A list whose element j is the position `step` further on (cyclic), so that
// "k = l @ k" walks it; the sum of the positions reached after every third
// step, `rounds` times, starting at 1.
std::string chaseList(int n, int step, const char* open, const char* sep, const char* close) {
  std::string text = open;
  for (int j = 1; j <= n; ++j) {
    if (j > 1) text += sep;
    text += std::to_string((j - 1 + step) % n + 1);
  }
  return text + close;
}

// The list programs: per round three "@" reads, each chained on the last
// (so none can be hoisted), and the sum. The list is written out in the
// text, so each run parses it again, as Lua builds its table again.
Program listProgram(const char* name, int n, int step, int rounds) {
  long long s = 0;
  for (int r = 0, k = 1; r < rounds; ++r) {
    for (int i = 0; i < 3; ++i) k = (k - 1 + step) % n + 1;
    s += k;
  }
  const std::string r = std::to_string(rounds);
  Program p;
  p.name = name;
  p.macro = "l = " + chaseList(n, step, "{", " : ", "}") + " : k = 1 : s = 0 : i = 0 : (i < " + r +
            ") do [ k = l @ k : k = l @ k : k = l @ k : s = s + k : i = i + 1 ] : s";
  p.floors = {{"", "lua",
               "local l = " + chaseList(n, step, "{", ", ", "}") + " local k, s, i = 1, 0, 0 while i < " + r +
                   " do k = l[k] k = l[k] k = l[k] s = s + k i = i + 1 end return s"}};
  p.expected = std::to_string(s);
  return p;
}

// Decimal amounts: s = s + i * 1.05 for i below 2000. The macro writes every
// computed number as a text of at most ten decimals and reads it back; Lua
// keeps binary doubles. Both approximate the exact sum 1.05 * 1999000 =
// 2098950: the macro's text must be exactly that (each partial sum, a
// multiple of 0.05 below 2.1e6, comes back from its ten-decimal text as the
// nearest double, so no error builds up past the tenth decimal), while
// Lua's double carries the rounding of 2000 additions, each at most half an
// ulp of 2^21 (2^-32, about 2.3e-10): 2000 * 2.3e-10 < 1e-6, the tolerance.
Program decimalProgram() {
  Program p;
  p.name = "decimal";
  p.macro = "s = 0 : i = 0 : (i < 2000) do [ s = s + i * 1.05 : i = i + 1 ] : s";
  p.floors = {{"", "lua", "local s, i = 0, 0 while i < 2000 do s = s + i * 1.05 i = i + 1 end return s"}};
  p.expected = "2098950";
  p.luaTolerance = 1e-6;
  return p;
}

// A text of 2000 pieces "ab<i>,", built by merge in the macro; in Lua by
// ".." and by table.concat of the pieces.
Program mergeProgram() {
  std::string expected;
  for (int i = 0; i < 2000; ++i) expected += "ab" + std::to_string(i) + ",";
  Program p;
  p.name = "merge";
  p.macro = "t = \"\" : i = 0 : (i < 2000) do [ t = merge[t : \"ab\" : i : \",\"] : i = i + 1 ] : t";
  p.floors = {
      {"", "lua ..", "local t, i = '', 0 while i < 2000 do t = t .. 'ab' .. i .. ',' i = i + 1 end return t"},
      {"_concat", "lua table.concat",
       "local p, n, i = {}, 0, 0 while i < 2000 do p[n + 1] = 'ab' p[n + 2] = i p[n + 3] = ',' n = n + 3 "
       "i = i + 1 end return table.concat(p)"},
  };
  p.expected = expected;
  return p;
}

// Shapes read in every round of a 5000-round loop, against a 10-element
// list: "@" at a constant and at a computed index, and a read of a list
// read from a list of lists.
Program listShape(const char* name, const char* list, const char* luaList, const char* read,
                  const char* luaRead, const char* expected) {
  const std::string loop = " : s = 0 : i = 0 : (i < 5000) do [ s = s + ";
  return {name,
          std::string("l = ") + list + loop + read + " : i = i + 1 ] : s",
          {{"", "lua",
            std::string("local l = ") + luaList + " local s, i = 0, 0 while i < 5000 do s = s + " + luaRead +
                " i = i + 1 end return s"}},
          expected,
          0,
          5};
}

// A user function recursing 200 deep, one call per level, called 25 times
// (`calls`) or once, as the whole program; over whole numbers and over
// decimals (whose texts the macro rounds at every level, hence the
// tolerance).
Program recursionShape(const char* name, const char* step, const char* expected, double tolerance,
                       bool loop = true) {
  const std::string macroBody =
      std::string("procedure[\"g\":\"r\":{n}:[r = 0 : (n > 0) ifTrue [r = g[n - 1]") + step + "]]]";
  const std::string luaBody =
      std::string("local function g(n) local r = 0 if n > 0 then r = g(n - 1)") + step + " end return r end";
  return {name,
          macroBody + (loop ? " : s = 0 : i = 0 : (i < 25) do [ s = s + g[200] : i = i + 1 ] : s" : " : g[200]"),
          {{"", "lua",
            luaBody + (loop ? " local s, i = 0, 0 while i < 25 do s = s + g(200) i = i + 1 end return s"
                            : " return g(200)")}},
          expected,
          tolerance,
          10};
}

std::vector<Program> makePrograms() {
  std::vector<Program> ps;
  ps.push_back({"loop", "i = 0 : s = 0 : (i < 10000) do [ s = s + i * 2 - 1 : i = i + 1 ] : s",
                {{"", "lua", "local i, s = 0, 0 while i < 10000 do s = s + i * 2 - 1 i = i + 1 end return s"}},
                "99980000"});
  ps.push_back(
      {"recursion",
       "procedure[\"fib\":\"r\":{n}:[r = n : (n > 1) ifTrue [r = fib[n - 1] + fib[n - 2]]]] : fib[16]",
       {{"", "lua",
         "local function fib(n) if n > 1 then return fib(n - 1) + fib(n - 2) end return n end return fib(16)"}},
       "987"});
  ps.push_back({"text", "t = \"\" : i = 0 : (i < 2000) do [ t = t + \"ab\" : i = i + 1 ] : strpos[t:\"ba\"]",
                {{"", "lua",
                  "local t, i = '', 0 while i < 2000 do t = t .. 'ab' i = i + 1 end return (string.find(t, 'ba', "
                  "1, true))"}},
                "2"});
  ps.push_back(listProgram("list10", 10, 3, 1000));
  ps.push_back(listProgram("list100", 100, 7, 1000));
  ps.push_back(decimalProgram());
  // |a - b| summed over a = 0 .. 999 with b = 500.
  ps.push_back({"function",
                "procedure[\"f\":\"r\":{a : b}:[r = if[a > b : a - b : b - a]]] : s = 0 : i = 0 : (i < 1000) do "
                "[ s = s + f[i : 500] : i = i + 1 ] : s",
                {{"", "lua",
                  "local function f(a, b) if a > b then return a - b else return b - a end end local s, i = 0, 0 "
                  "while i < 1000 do s = s + f(i, 500) i = i + 1 end return s"}},
                "250000"});
  ps.push_back(mergeProgram());
  const char* ten = "{1 : 2 : 3 : 4 : 5 : 6 : 7 : 8 : 9 : 10}";
  const char* luaTen = "{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}";
  ps.push_back(listShape("list_const", ten, luaTen, "(l @ 3)", "l[3]", "15000"));
  ps.push_back(listShape("list_computed", ten, luaTen, "(l @ (i % 10 + 1))", "l[i % 10 + 1]", "27500"));
  ps.push_back(listShape("list_nested", "{{1 : 2} : {3 : 4} : {5 : 6} : {7 : 8}}", "{{1, 2}, {3, 4}, {5, 6}, {7, 8}}",
                         "((l @ (i % 4 + 1)) @ (i % 2 + 1))", "l[i % 4 + 1][i % 2 + 1]", "22500"));
  ps.push_back(recursionShape("recursion_whole", " + 1", "5000", 0));
  ps.push_back(recursionShape("recursion_decimal", " * 1.01 + 0.25", "3947.5111573225", 1e-5));
  ps.push_back(recursionShape("recursion_once", " + 1", "200", 0, false));
  ps.push_back(recursionShape("recursion_once_decimal", " * 1.01 + 0.25", "157.9004462929", 1e-5, false));
  return ps;
}

// What Lua's chunk returned, as text: an integer in decimal, a string as it
// is; a float through `number` (the text then is its "%.17g" form).
std::string luaResult(lua_State* L, double* number) {
  if (lua_isinteger(L, -1)) return std::to_string(lua_tointeger(L, -1));
  if (lua_type(L, -1) == LUA_TNUMBER) {
    *number = lua_tonumber(L, -1);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", *number);
    return buf;
  }
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  return s ? std::string(s, len) : "nil";
}

bool luaMatches(const Program& p, const std::string& out, double number) {
  if (p.luaTolerance > 0) return std::fabs(number - std::strtod(p.expected.c_str(), nullptr)) <= p.luaTolerance;
  return out == p.expected;
}

std::string shortened(const std::string& text) { return text.size() > 60 ? text.substr(0, 60) + "..." : text; }

void runMacro(benchmark::State& state, const Program* p) {
  CScript script;
  std::string out;
  for (auto _ : state) benchmark::DoNotOptimize(out = script.execToText(p->macro));
  if (out != p->expected) state.SkipWithError(("macro gave " + shortened(out)).c_str());
}

void runLua(benchmark::State& state, const Program* p, const Floor* f) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string out;
  double number = 0;
  for (auto _ : state) {
    if (luaL_dostring(L, f->lua.c_str()) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    out = luaResult(L, &number);
    lua_pop(L, 1);
    benchmark::DoNotOptimize(out);
  }
  lua_close(L);
  if (!luaMatches(*p, out, number)) state.SkipWithError(("lua gave " + shortened(out)).c_str());
}

std::string macroName(const Program& p) { return "macro/" + p.name; }
std::string luaName(const Program& p, const Floor& f) { return "lua/" + p.name + f.suffix; }

// One run of one side; its result text, or Lua's as the expected text when
// it is within the program's tolerance.
[[gnu::noinline]] std::string runOnce(const Program& p, const Floor* f, lua_State* L) {
  if (!f) return CScript::instance().execToText(p.macro);
  if (luaL_dostring(L, f->lua.c_str()) != LUA_OK) return lua_tostring(L, -1);
  double number = 0;
  std::string out = luaResult(L, &number);
  lua_pop(L, 1);
  return luaMatches(p, out, number) ? p.expected : out;
}

// The runs counted: kept out of line so that callgrind's --toggle-collect
// can take exactly them ("--toggle-collect=*measuredRuns*").
[[gnu::noinline]] std::string measuredRuns(const Program& p, const Floor* f, int times, lua_State* L) {
  std::string out;
  for (int i = 0; i < times; ++i) out = runOnce(p, f, L);
  return out;
}

// --run=NAME --times=N: one run first, outside measuredRuns (the engine's
// and Lua's one-time set-up), then N runs in it; exits 1 when the result is
// not the expected one.
int runTimes(const std::vector<Program>& programs, const std::string& name, int times) {
  for (const Program& p : programs) {
    const Floor* floor = nullptr;
    if (name != macroName(p)) {
      for (const Floor& f : p.floors)
        if (name == luaName(p, f)) floor = &f;
      if (!floor) continue;
    }
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    runOnce(p, floor, L);
    const std::string out = measuredRuns(p, floor, times, L);
    lua_close(L);
    std::printf("%s x %d: %s\n", name.c_str(), times, out == p.expected ? "ok" : shortened(out).c_str());
    return out == p.expected ? 0 : 1;
  }
  std::fprintf(stderr, "no program %s\n", name.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  initializeScriptEngine();
  const std::vector<Program> programs = makePrograms();
  std::string runName;
  int times = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--run=", 0) == 0) runName = a.substr(6);
    if (a.rfind("--times=", 0) == 0) times = std::max(1, std::atoi(a.c_str() + 8));
  }
  if (!runName.empty()) {
    const int rc = runTimes(programs, runName, times);
    finalizeScriptEngine();
    return rc;
  }

  for (const Program& p : programs) {
    benchmark::RegisterBenchmark(macroName(p).c_str(), runMacro, &p);
    for (const Floor& f : p.floors) benchmark::RegisterBenchmark(luaName(p, f).c_str(), runLua, &p, &f);
  }
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchfig::FigureReporter reporter(benchfig::FigureReporter::Clock::Cpu);
  std::vector<benchfig::Ratio> ratios;
  for (const Program& p : programs)
    for (const Floor& f : p.floors)
      ratios.push_back({p.name + ": macro / " + f.label, macroName(p), luaName(p, f), p.goal});
  benchfig::runRatios(reporter, ratios, rounds);
  finalizeScriptEngine();
  benchmark::Shutdown();
  return 0;
}
