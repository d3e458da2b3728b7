// Scanning a kind folder of 200 kit databases. The warm rescan (a new file
// list, as every run of the tool starts with, reading "Chache.nch" that names
// every file, none opened) is timed against its floor: the folder listed in
// name order with a stat of each file. Also shown: a rescan by the list that
// made the cache, and the cold scan (no cache, every file opened) per
// database.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Every listing and scan check compares against this count. The raw folder listing expects one
// more entry, because the cache file sits beside the databases.
constexpr int kDatabases = 200;

// Built once, this makes a temporary root holding a lock folder, a model database and kDatabases
// copies of it named kit1000.NSD through kit1199.NSD, each given one SysInformation row. The
// destructor removes the whole tree.
struct Env {
  std::string root;
  std::string folder;
  Env() {
    // mkdtemp fills in the XXXXXX; without a folder no benchmark can run, so the program aborts.
    char tmpl[] = "/tmp/vt-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    const std::string lock = root + "/lock";
    plat::path::forceDirectories(lock);
    // Set before any database is created, so the engine keeps its lock files under the temporary
    // root.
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
      // Copying the model is cheaper than creating each database with its tables.
      std::filesystem::copy_file(model, path);
      fb::Database db;
      db.setName(path);
      db.params().add("user_name=SYSDBA");
      db.params().add("lc_ctype=SJIS_0208");
      db.open();
      // Row i gets RowIndex i+1 and a distinct ProductID; a cold scan has to open the file to read
      // this row.
      db.executeImmediate(
          "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, ProductID, RowIndex, Name) "
          "VALUES ('2.00', '2.0.0.0', 'SD', '2009/04/01', 'P-" +
          std::to_string(i) + "', " + std::to_string(i + 1) + ", '基礎単価 " + std::to_string(i) + "')");
      db.close();
    }
    // An empty prefix selects the embedded engine, so no server process is needed.
    CDBConnecter::setServerPrefix("");
  }
  ~Env() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// A function-local static, built on first use; main calls this before any timing so that building
// the databases is never timed.
Env& env() {
  static Env e;
  return e;
}

// Everything but the list itself is made once.
void setUp(CDBFileList& list) {
  // The connecter and the SQL library are statics shared by every list, so a fresh list in
  // BM_WarmRescanNewList times only its own setup and scan.
  static const auto connecter = CDBConnecter::create();
  static const auto library = CSQLLibrary::getInstance(std::string(VT_RESOURCES_DIR) + "/Resources/SQLLib");
  list.setConnecter(connecter);
  list.setSQLLibrary(library);
  list.setReaders(scanReaders());
  list.setKind(kKisoTanka);
  list.setFolder(env().folder);
}

CDBFileList& keptList() {
  static CDBFileList list;
  // The comma expression runs setUp on the first call only.
  static const bool ready = (setUp(list), true);
  (void)ready;
  return list;
}

struct Listed {
  std::string name;
  std::int64_t mtime;
  std::int64_t size;
};

// The floor: every entry of the folder with its stat, in name order.
void BM_ListAndStat(benchmark::State& state) {
  // The vector lives outside the loop so the check after timing can look at the last listing.
  std::vector<Listed> files;
  for (auto _ : state) {
    files.clear();
    DIR* dir = opendir(env().folder.c_str());
    if (!dir) std::abort();
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
      // Skips ".", ".." and hidden files; only regular files whose stat succeeds are kept.
      if (e->d_name[0] == '.') continue;
      struct stat st;
      if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      files.push_back({e->d_name, static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_size)});
    }
    closedir(dir);
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    benchmark::DoNotOptimize(files.data());
  }
  // Expects 201 entries: 200 databases and the cache file.
  if (files.size() != kDatabases + 1) state.SkipWithError("wrong listing");  // the databases and the cache
}

void BM_ListFolder(benchmark::State& state) {
  CFileList lister;
  lister.setExtension("NSD");
  for (auto _ : state) {
    lister.getFileList(env().folder);
    benchmark::DoNotOptimize(lister.entries().size());
  }
  // The lister is set to the NSD extension, so the cache file is not counted and exactly 200
  // entries are expected.
  if (lister.entries().size() != kDatabases) state.SkipWithError("wrong listing");
}

void BM_ColdScan(benchmark::State& state) {
  CDBFileList& list = keptList();
  for (auto _ : state) {
    // Deleting the cache first makes every iteration open all 200 files.
    list.deleteCache();
    list.scan();
  }
  if (list.getOpenedCount() != kDatabases || list.count() != kDatabases) state.SkipWithError("not every file read");
  // The value kDatabases per iteration with an inverted rate reports time per database, not
  // databases per second.
  state.counters["per_database_ms"] =
      benchmark::Counter(static_cast<double>(kDatabases), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

// The cache is in place (made by a cold scan when it is not).
void ensureCache() {
  CDBFileList& list = keptList();
  list.scan();
  // A scan that opened files has just written the cache; the second scan then confirms that the
  // cache is read.
  if (list.getOpenedCount() != 0) list.scan();
}

void BM_WarmRescanNewList(benchmark::State& state) {
  ensureCache();
  int opened = 0, count = 0;
  for (auto _ : state) {
    CDBFileList list;
    setUp(list);
    list.scan();
    // Opened counts add up over all iterations, so one cache miss in any iteration fails the run.
    opened += list.getOpenedCount();
    count = list.count();
  }
  if (opened != 0 || count != kDatabases) state.SkipWithError("the cache was not used");
}

void BM_WarmRescanSameList(benchmark::State& state) {
  ensureCache();
  CDBFileList& list = keptList();
  for (auto _ : state) list.scan();
  if (list.getOpenedCount() != 0 || list.count() != kDatabases) state.SkipWithError("the cache was not used");
}

BENCHMARK(BM_ListAndStat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarmRescanNewList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WarmRescanSameList)->Unit(benchmark::kMicrosecond);
// Only two iterations, since each one opens every database.
BENCHMARK(BM_ColdScan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  // Takes --rounds out of argv before benchmark::Initialize, which would otherwise report it as
  // unrecognized.
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  env();
  // The databases and the cache are in place before the first round, so no ratio includes their
  // building.
  ensureCache();
  benchfig::FigureReporter reporter;
  // Only the new-list rescan carries a goal (1.5); the other two ratios have goal 0 and print
  // without one.
  benchfig::runRatios(reporter,
                      {{"warm rescan by a new list / listing with a stat", "BM_WarmRescanNewList", "BM_ListAndStat",
                        1.5},
                       {"warm rescan by the same list / listing with a stat", "BM_WarmRescanSameList",
                        "BM_ListAndStat", 0},
                       {"file lister / listing with a stat", "BM_ListFolder", "BM_ListAndStat", 0}},
                      rounds);
  benchfig::runOnce(reporter, {"BM_ColdScan"});
  if (const double cold = reporter.time("BM_ColdScan"); cold > 0)
    std::printf("cold scan per database = %.2f ms\n", cold / kDatabases);
  benchmark::Shutdown();
  // The engine is shut down here, while Env's static destructor runs later, after main returns,
  // and removes the folder.
  fb::shutdown();
  return 0;
}
