// Installing 100 kit databases into an installation, against the floor of
// the work an install cannot do without: each file copied under a
// temporary name, attached once, its system-information and property rows
// rewritten, committed, detached and renamed to its name. Floor and install
// run in rounds, interleaved (benchfig::runRatios).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "dbtables/DBManagers.h"
#include "foundation/CSysConfig.h"
#include "foundation/FileUtils.h"
#include "platform/fb/fb_client.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/db_env.h"
#include "tests/support/kit_fixture.h"
#include "bench/bench_figures.h"

namespace fp = plat::path;

namespace {

// Number of kit databases the fixture builds once; each install iteration installs all of them and
// the floor copies each, and the count also appears in the ratio's label.
constexpr int kDatabases = 100;

// Shared by both benchmarks: one temporary root holding the engine lock, the tool data, the kit
// and its database files, which the floor reads through `files`.
struct Env {
  std::string root;
  std::string data;
  kitfixture::Kit* kit = nullptr;
  std::vector<std::string> files;
  // Shared counter behind freshFolder, so each iteration of either benchmark gets a folder no
  // earlier one used.
  int run = 0;
  Env() {
    char tmpl[] = "/tmp/vt-bench-install-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = tmpl;
    kitfixture::setUpEngine(root + "/lock");
    data = root + "/Tool/Data";
    kitfixture::writeToolData(data);
    kit = new kitfixture::Kit(root + "/Kit");
    for (int i = 0; i < kDatabases; ++i) {
      kitfixture::Database db;
      db.productID = "B-" + std::to_string(i);
      db.name = "基礎単価" + std::to_string(i);
      db.rowIndex = std::to_string(i + 1);
      files.push_back(kit->addDatabase(db));
    }
  }
  // Removes the root with every folder handed out; the error_code overload keeps a failed removal
  // at exit from throwing.
  ~Env() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // E.g. the first call with "Floor" gives root + "/Floor1", and a later "Vantrel" call gives
  // "/Vantrel2", because both names share one counter.
  std::string freshFolder(const char* what) { return root + "/" + what + std::to_string(++run); }
};

// Function-local static: built on the first call and destroyed after main returns.
Env& env() {
  static Env e;
  return e;
}

void BM_InstallKit(benchmark::State& state) {
  Env& e = env();
  // Holds for the whole benchmark, so message boxes raised during install are recorded instead of
  // shown.
  plat::ScopedRecordingMessageBox quiet;
  for (auto _ : state) {
    state.PauseTiming();
    // Singletons are reset with timing paused, so each iteration starts without the previous one's
    // configuration or manager state; the importer set-up is likewise not timed.
    CSysConfig::releaseInstance();
    VantrelDBModuleV2::CKisoTankaDBManager::resetInstanceForTest();
    kitfixture::Installation target(e.freshFolder("Vantrel"));
    DBTools::CDBImport importer(e.data);
    DBTools::CCheckList list;
    DBTools::CTextList errors;
    importer.setKisoTankaList(&list);
    importer.useErrorList(&errors);
    importer.checkDirs(e.kit->databaseFolder());
    importer.fillKindLists();
    importer.setAllChecked(true);
    state.ResumeTiming();

    if (!importer.prepareTarget(target.folder())) state.SkipWithError("prepare failed");
    importer.installKind(list, "KisoTanka");

    state.PauseTiming();
    // The error list is checked with timing paused, so only prepareTarget and installKind are
    // measured.
    if (errors.count() != 0) state.SkipWithError("install failed");
    state.ResumeTiming();
  }
}

void BM_CopyStampRenameFloor(benchmark::State& state) {
  Env& e = env();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = e.freshFolder("Floor");
    fp::forceDirectories(folder);
    state.ResumeTiming();
    int row = 0;
    for (const std::string& f : e.files) {
      const std::string name = fp::fileName(f);
      // The copy goes under a ".floor-" name in the target folder, so the final rename stays
      // within one folder.
      const std::string copy = fp::join(folder, ".floor-" + name);
      copyFile(f, copy, "");
      fb::Database db;
      db.setName(copy);
      dbtest::setConnectionParams(db);
      db.open();
      // Rows count from 1, so the ids run "F-1" to "F-100" alongside RowIndex.
      const std::string id = "F-" + std::to_string(++row);
      {
        fb::Statement s(&db);
        s.setSql("UPDATE SysInformation SET Name = :Name, ProductID = :ProductID, RowIndex = :RowIndex, "
                 "InstallDate = :InstallDate, SysInformation = ''");
        s.prepare();
        s.paramByName("Name").setText(name);
        s.paramByName("ProductID").setText(id);
        s.paramByName("RowIndex").setInt64(row);
        s.paramByName("InstallDate").setText("2026/12/14");
        s.execute();
      }
      {
        fb::Statement s(&db);
        s.setSql("UPDATE KisoTankaProperty SET Name = :Name, ProductID = :ProductID, RowIndex = :RowIndex");
        s.prepare();
        s.paramByName("Name").setText(name);
        s.paramByName("ProductID").setText(id);
        s.paramByName("RowIndex").setInt64(row);
        s.execute();
      }
      // Committed and closed before the rename, so the file gets its final name only once its rows
      // are written.
      db.defaultTransaction().commit();
      db.close();
      if (std::rename(fp::toOsPath(copy).c_str(), fp::toOsPath(fp::join(folder, name)).c_str()) != 0)
        state.SkipWithError("rename failed");
    }
  }
}

// One iteration per run; runRatios repeats the pair over several rounds.
BENCHMARK(BM_CopyStampRenameFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InstallKit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the fixture up front, so the first timed benchmark does not pay for it.
  env();
  benchfig::FigureReporter reporter;
  benchfig::runRatios(reporter,
                      {{"Install of " + std::to_string(kDatabases) + " databases / copy, stamp and rename",
                        "BM_InstallKit", "BM_CopyStampRenameFloor", 1.2}},
                      rounds);
  benchmark::Shutdown();
  // Env's static destructor runs after main returns, so the root is removed after this client
  // shutdown.
  fb::shutdown();
  return 0;
}
