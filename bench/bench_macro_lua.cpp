// The same three programs in the macro language and in Lua 5.4: a counting
// loop with arithmetic, a recursive user function and building a long text.
// Every run parses its text again, in both languages. After the timings the
// program prints how many times slower the macro language is (CPU time, in
// rounds: minimum and median).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "macro/CScript.h"
#include "bench/bench_figures.h"

namespace {

struct Program {
  const char* name;
  const char* macro;
  const char* lua;
  const char* expected;
};

const Program kPrograms[] = {
    {"loop",
     "i = 0 : s = 0 : (i < 10000) do [ s = s + i * 2 - 1 : i = i + 1 ] : s",
     "local i, s = 0, 0 while i < 10000 do s = s + i * 2 - 1 i = i + 1 end return s",
     "99980000"},
    {"recursion",
     "procedure[\"fib\":\"r\":{n}:[r = n : (n > 1) ifTrue [r = fib[n - 1] + fib[n - 2]]]] : fib[16]",
     "local function fib(n) if n > 1 then return fib(n - 1) + fib(n - 2) end return n end return fib(16)",
     "987"},
    {"text",
     "t = \"\" : i = 0 : (i < 2000) do [ t = t + \"ab\" : i = i + 1 ] : strpos[t:\"ba\"]",
     "local t, i = '', 0 while i < 2000 do t = t .. 'ab' i = i + 1 end return (string.find(t, 'ba', 1, true))",
     "2"},
};

void runMacro(benchmark::State& state, const Program& p) {
  CScript script;
  std::string out;
  for (auto _ : state) benchmark::DoNotOptimize(out = script.execToText(p.macro));
  if (out != p.expected) state.SkipWithError(("macro gave " + out).c_str());
}

void runLua(benchmark::State& state, const Program& p) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string out;
  for (auto _ : state) {
    if (luaL_dostring(L, p.lua) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    lua_Integer v = lua_tointeger(L, -1);
    lua_pop(L, 1);
    benchmark::DoNotOptimize(v);
    out = std::to_string(v);
  }
  lua_close(L);
  if (out != p.expected) state.SkipWithError(("lua gave " + out).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  initializeScriptEngine();
  for (const Program& p : kPrograms) {
    benchmark::RegisterBenchmark((std::string("macro/") + p.name).c_str(), runMacro, p);
    benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), runLua, p);
  }
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchfig::FigureReporter reporter(benchfig::FigureReporter::Clock::Cpu);
  std::vector<benchfig::Ratio> ratios;
  for (const Program& p : kPrograms)
    ratios.push_back({std::string(p.name) + ": macro / lua", std::string("macro/") + p.name,
                      std::string("lua/") + p.name});
  benchfig::runRatios(reporter, ratios, rounds);
  finalizeScriptEngine();
  benchmark::Shutdown();
  return 0;
}
