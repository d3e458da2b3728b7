// Scanning a kind folder of 200 kit databases: cold (no cache, every file
// opened) and warm (the cache names every file, none is opened), against
// listing the same folder. Printed at the end: the warm rescan as a ratio
// of the listing, and the cold scan per database.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CDBFileList.h"
#include "Src/DBModuleV2/CFileListV2.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "dbtables/ScanReaders.h"
#include "platform/fb/fb_client.h"
#include "platform/fb/fb_database.h"
#include "platform/paths.h"
#include "bench/bench_figures.h"

using namespace VantrelDBModuleV2;

namespace {

constexpr int kDatabases = 200;

struct Env {
  std::string root;
  std::string folder;
  Env() {
    char tmpl[] = "/tmp/vt-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    const std::string lock = root + "/lock";
    plat::path::forceDirectories(lock);
    setenv("FIREBIRD_LOCK", lock.c_str(), 1);
    folder = root + "/KisoTanka";
    plat::path::forceDirectories(folder);
    const std::string model = root + "/model.fdb";
    {
      fb::Database db;
      db.setName(model);
      db.params().add("user_name=SYSDBA");
      db.params().add("lc_ctype=SJIS_0208");
      db.createDatabase(8192, "SJIS_0208");
      db.executeImmediate(
          "CREATE TABLE SysInformation (DBVersion VARCHAR(64), ExeVersion VARCHAR(64), "
          "Attribute VARCHAR(64), BuildDate VARCHAR(32), InstallDate VARCHAR(32), ProductID VARCHAR(64), "
          "RowIndex INTEGER, Name VARCHAR(255), SysInformation BLOB SUB_TYPE TEXT, SysData BLOB SUB_TYPE TEXT)");
      // A KisoTanka login looks at the unit-price table.
      db.executeImmediate(
          "CREATE TABLE Tanka (GroupCodeL VARCHAR(64), GroupCodeM VARCHAR(64), GroupCodeS VARCHAR(64), "
          "DataCode VARCHAR(64), LocateCode VARCHAR(64), Tanka VARCHAR(64))");
      db.close();
    }
    for (int i = 0; i < kDatabases; ++i) {
      const std::string path = folder + "/kit" + std::to_string(1000 + i) + ".NSD";
      std::filesystem::copy_file(model, path);
      fb::Database db;
      db.setName(path);
      db.params().add("user_name=SYSDBA");
      db.params().add("lc_ctype=SJIS_0208");
      db.open();
      db.executeImmediate(
          "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, ProductID, RowIndex, Name) "
          "VALUES ('2.00', '2.0.0.0', 'SD', '2009/04/01', 'P-" +
          std::to_string(i) + "', " + std::to_string(i + 1) + ", '基礎単価 " + std::to_string(i) + "')");
      db.close();
    }
    CDBConnecter::setServerPrefix("");
  }
  ~Env() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Env& env() {
  static Env e;
  return e;
}

CDBFileList& fileList() {
  static CDBFileList list;
  static bool ready = false;
  if (!ready) {
    list.setConnecter(CDBConnecter::create());
    list.setSQLLibrary(CSQLLibrary::getInstance(std::string(VT_RESOURCES_DIR) + "/Resources/SQLLib"));
    list.setReaders(scanReaders());
    list.setKind(kKisoTanka);
    list.setFolder(env().folder);
    ready = true;
  }
  return list;
}

void BM_ListFolder(benchmark::State& state) {
  CFileList lister;
  lister.setExtension("NSD");
  for (auto _ : state) {
    lister.getFileList(env().folder);
    benchmark::DoNotOptimize(lister.entries().size());
  }
  if (lister.entries().size() != kDatabases) state.SkipWithError("wrong listing");
}

void BM_ColdScan(benchmark::State& state) {
  CDBFileList& list = fileList();
  for (auto _ : state) {
    list.deleteCache();
    list.scan();
  }
  if (list.getOpenedCount() != kDatabases || list.count() != kDatabases) state.SkipWithError("not every file read");
  state.counters["per_database_ms"] =
      benchmark::Counter(static_cast<double>(kDatabases), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

void BM_WarmRescan(benchmark::State& state) {
  CDBFileList& list = fileList();
  list.scan();  // the cache is in place
  for (auto _ : state) list.scan();
  if (list.getOpenedCount() != 0 || list.count() != kDatabases) state.SkipWithError("the cache was not used");
}

BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WarmRescan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  env();
  benchfig::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double list = reporter.time("BM_ListFolder"), warm = reporter.time("BM_WarmRescan");
  const double cold = reporter.time("BM_ColdScan");
  if (list > 0 && warm > 0) std::printf("warm rescan / listing = %.2f (goal: within 2)\n", warm / list);
  if (cold > 0) std::printf("cold scan per database = %.2f ms\n", cold / kDatabases);
  benchmark::Shutdown();
  fb::shutdown();
  return 0;
}
