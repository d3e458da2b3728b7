// Cost of the statement access layer over the bare client calls: 10,000
// parameterised inserts and a 10,000-row select, each done once through
// CSQLAccess (named parameters, columns by name, texts throughout) and once
// through the client's own API with the same texts, on a connection opened
// beforehand. Both read every row's texts into strings they keep from row to
// row. The ratios of the two are printed at the end.
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CSQLAccess.h"
#include "platform/fb/fb_client.h"
#include "platform/fb/fb_database.h"
#include "platform/paths.h"
#include "bench/bench_figures.h"

using VantrelDBModuleV2::CDBConnecter;
using VantrelDBModuleV2::CSQLAccess;

namespace {

// Every iteration inserts or reads this many rows, and the select benchmarks abort on any other
// count, so fillTable must write exactly this many.
constexpr int kRows = 10000;
// Column names in the same order as the texts of rowTexts: text c of a row is bound to, or read
// from, kColumns[c].
const char* const kColumns[] = {"GroupCodeL", "DataCode", "Meisyou", "Tanka", "RowIndex"};

// The texts of row i, as the table modules would bind them.
std::vector<std::string> rowTexts(int i) {
  // One text per column. For i = 40: "G3" (40 % 37), "D40", the name text ending in " 40",
  // "1040.5" and "40". Distinct i give distinct DataCode texts, so the primary key never repeats.
  std::vector<std::string> t(5);
  t[0].append("G").append(std::to_string(i % 37));
  t[1].append("D").append(std::to_string(i));
  t[2].append("コンクリート打設 ").append(std::to_string(i));
  // i % 977 runs from 0 to 976, so Tanka stays between "1000.5" and "1976.5".
  t[3].append(std::to_string(1000 + i % 977)).append(".5");
  t[4] = std::to_string(i);
  return t;
}

// Builds a fresh temporary folder holding the database and a lock folder. The database gets one
// system table and three benchmark tables. The folder is removed when the static in env() is
// destroyed at exit.
struct Env {
  std::string folder;
  std::string path;
  Env() {
    // mkdtemp rewrites the X's in place, so tmpl names the created folder afterwards; a failure
    // aborts the run.
    char tmpl[] = "/tmp/vt-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    folder = tmpl;
    const std::string lock = folder + "/lock";
    plat::path::forceDirectories(lock);
    // FIREBIRD_LOCK points the server's lock files into this run's own folder.
    setenv("FIREBIRD_LOCK", lock.c_str(), 1);
    path = folder + "/bench.NSD";
    fb::Database db;
    db.setName(path);
    db.params().add("user_name=SYSDBA");
    // The lc_ctype here matches the character set the database is created with and the one Bare
    // attaches with.
    db.params().add("lc_ctype=SJIS_0208");
    db.createDatabase(8192, "SJIS_0208");
    // Bare's constructor prepares a select on this table untimed, so it must exist even though no
    // benchmark fills it.
    db.executeImmediate(
        "CREATE TABLE SysInformation (DBVersion VARCHAR(64), ExeVersion VARCHAR(64), "
        "Attribute VARCHAR(64), BuildDate VARCHAR(32), InstallDate VARCHAR(32), ProductID VARCHAR(64), "
        "RowIndex INTEGER, Name VARCHAR(255), SysInformation BLOB SUB_TYPE TEXT, SysData BLOB SUB_TYPE TEXT)");
    // One table per benchmark: no run works among another's garbage.
    for (const char* table : {"BareInserts", "LayerInserts", "SelectRows"})
      db.executeImmediate(std::string("CREATE TABLE ") + table +
                          " (GroupCodeL VARCHAR(64) NOT NULL, DataCode VARCHAR(64) NOT NULL, "
                          "Meisyou VARCHAR(255), Tanka VARCHAR(64), RowIndex INTEGER, "
                          "PRIMARY KEY (GroupCodeL, DataCode))");
    // Closed before any benchmark attaches its own connection.
    db.close();
    CDBConnecter::setServerPrefix("");
  }
  ~Env() {
    std::string cmd = "rm -rf '" + folder + "'";
    // A failed removal is only reported; the program's exit status is not changed.
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
  }
};

// The environment is built on the first call, which main makes before any benchmark runs. It is
// removed during static destruction after main returns.
Env& env() {
  static Env e;
  return e;
}

// ---- bare client ---------------------------------------------------------------

void check(const ISC_STATUS* st) {
  // An error status vector starts with 1 followed by a nonzero code. The status is printed and the
  // run aborts, so no benchmark carries on after a failed call.
  if (st[0] == 1 && st[1] != 0) {
    isc_print_status(st);
    std::abort();
  }
}

// One attachment, at most one transaction, and one status vector shared by every call. start and
// commit must alternate: a committed transaction's handle goes back to 0, and the destructor
// commits only a nonzero one.
struct Bare {
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  ISC_STATUS_ARRAY st{};

  Bare() {
    // Version byte plus two tag, length, value entries: 1 + (2 + 6) + (2 + 9) = 20 bytes, well
    // inside 64.
    char dpb[64];
    char* p = dpb;
    *p++ = isc_dpb_version1;
    // Each entry is the tag, a single length byte, then the value bytes without a terminator.
    auto add = [&](char tag, const char* value) {
      *p++ = tag;
      *p++ = static_cast<char>(std::strlen(value));
      std::memcpy(p, value, std::strlen(value));
      p += std::strlen(value);
    };
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_lc_ctype, "SJIS_0208");
    // The parameter block's length is how far p moved, 20 bytes here.
    isc_attach_database(st, 0, env().path.c_str(), &db, static_cast<short>(p - dpb), dpb);
    check(st);
    // The layer's login prepares its first statement before the timing
    // starts, and an attachment's first preparation costs far more than
    // the next ones: the floor's attachment pays it untimed as well.
    start();
    // Prepared and dropped without running, only to pay the attachment's first preparation.
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(st, &db, &stmt);
    check(st);
    // Every statement in this file uses SQL dialect 3.
    isc_dsql_prepare(st, &tr, &stmt, 0, "SELECT * FROM SysInformation", 3, nullptr);
    check(st);
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    commit();
  }
  ~Bare() {
    // A transaction left open is committed before detaching.
    if (tr) isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
  }
  void start() {
    // Read committed with record versions and no wait: a lock conflict fails at once, and check
    // aborts, instead of stalling the timing.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    isc_start_transaction(st, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
    check(st);
  }
  void commit() {
    isc_commit_transaction(st, &tr);
    check(st);
  }
  void exec(const char* sql) {
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql, 3, nullptr);
    check(st);
  }
};

// A zeroed descriptor sized for n variables; sqln tells the client how many it may fill. The
// caller frees it with std::free.
XSQLDA* newSqlda(int n) {
  auto* d = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  d->version = SQLDA_VERSION1;
  d->sqln = static_cast<short>(n);
  return d;
}

// Each iteration opens a transaction, prepares once, executes kRows times and commits. Dropping
// the statement every iteration makes each iteration pay exactly one preparation, as the layer
// benchmark does.
void BM_Insert_Bare(benchmark::State& state) {
  Bare b;
  static int next = 0;  // keys go on growing: nothing is deleted between runs
  for (auto _ : state) {
    b.start();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    check(b.st);
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0,
                     "INSERT INTO BareInserts (GroupCodeL, DataCode, Meisyou, Tanka, RowIndex) VALUES (?, ?, ?, ?, ?)",
                     3, nullptr);
    check(b.st);
    XSQLDA* in = newSqlda(5);
    // Fills the five input variables' types, which the loop below then overrides with text.
    isc_dsql_describe_bind(b.st, &stmt, 1, in);
    check(b.st);
    // Buffers and null flags are kept from row to row; only their sizes change.
    std::vector<std::string> buffers(5);
    std::vector<short> nulls(5, 0);
    for (int i = 0; i < kRows; ++i) {
      const auto texts = rowTexts(next++);
      for (int c = 0; c < 5; ++c) {
        XSQLVAR& v = in->sqlvar[c];
        const auto n = static_cast<unsigned short>(texts[c].size());
        // Varying layout: a 2-byte length, then the bytes. "G3" becomes 4 bytes: the length 2,
        // then 'G' and '3'.
        buffers[c].resize(2 + n);
        std::memcpy(buffers[c].data(), &n, 2);
        std::memcpy(buffers[c].data() + 2, texts[c].data(), n);
        if (c == 4) v.sqlsubtype = 0;  // digits for the INTEGER column
        // Every parameter goes as nullable text, the INTEGER column too, so the server converts
        // it. Null flags of 0 mark each value present.
        v.sqltype = SQL_VARYING | 1;
        // sqllen counts the text only, not the 2-byte prefix.
        v.sqllen = static_cast<short>(n);
        v.sqlscale = 0;
        v.sqldata = buffers[c].data();
        v.sqlind = &nulls[c];
      }
      isc_dsql_execute(b.st, &b.tr, &stmt, 3, in);
      check(b.st);
    }
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    std::free(in);
    b.commit();
  }
  // Items are rows, so throughput reads as rows per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Each call opens and logs in a new connection. The shared_ptr must outlive any CSQLAccess bound
// to its raw pointer.
std::shared_ptr<CDBConnecter> connect() {
  auto c = CDBConnecter::create();
  c->setFileName(env().path);
  c->login();
  return c;
}

// Same work as BM_Insert_Bare through the layer: one transaction and preparation per iteration,
// and five parameters set by name for each row.
void BM_Insert_CSQLAccess(benchmark::State& state) {
  auto c = connect();
  CSQLAccess q;
  q.bindConnecter(c.get());
  q.commit();  // the login's read left it running
  // A counter of its own, since this benchmark writes to its own table.
  static int next = 0;
  for (auto _ : state) {
    // Closed and restarted every iteration, matching the bare side's per-iteration transaction.
    q.close();
    q.startTransaction();
    q.setSQL(
        "INSERT INTO LayerInserts (GroupCodeL, DataCode, Meisyou, Tanka, RowIndex) "
        "VALUES (:GroupCodeL, :DataCode, :Meisyou, :Tanka, :RowIndex)");
    q.prepare();
    for (int i = 0; i < kRows; ++i) {
      const auto texts = rowTexts(next++);
      for (int col = 0; col < 5; ++col) q.setParamByName(kColumns[col], texts[col]);
      q.execSQL();
    }
    q.commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Fills SelectRows with rows 0 to kRows - 1 at most once per process, and before either select
// loop starts, so the fill is never timed.
void fillTable() {
  static bool filled = false;
  if (filled) return;
  auto c = connect();
  CSQLAccess q;
  q.bindConnecter(c.get());
  q.setSQL(
      "INSERT INTO SelectRows (GroupCodeL, DataCode, Meisyou, Tanka, RowIndex) "
      "VALUES (:GroupCodeL, :DataCode, :Meisyou, :Tanka, :RowIndex)");
  q.prepare();
  for (int i = 0; i < kRows; ++i) {
    const auto texts = rowTexts(i);
    for (int col = 0; col < 5; ++col) q.setParamByName(kColumns[col], texts[col]);
    q.execSQL();
  }
  q.commit();
  filled = true;
}

// Both select benchmarks run this same text, so they read the same rows and columns.
const char* const kSelect = "SELECT GroupCodeL, DataCode, Meisyou, Tanka, RowIndex FROM SelectRows";

void BM_Select_Bare(benchmark::State& state) {
  fillTable();
  Bare b;
  for (auto _ : state) {
    b.start();
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0, kSelect, 3, nullptr);
    check(b.st);
    XSQLDA* out = newSqlda(5);
    isc_dsql_describe(b.st, &stmt, 1, out);
    check(b.st);
    std::vector<std::string> buffers(5);
    std::vector<short> nulls(5, 0);
    for (int c = 0; c < 5; ++c) {
      XSQLVAR& v = out->sqlvar[c];
      // The low bit of sqltype only marks a nullable column; it is masked off before comparing
      // types.
      const int type = v.sqltype & ~1;
      // A varying column needs its 2-byte prefix on top of sqllen: for sqllen 64, 66 bytes.
      buffers[c].resize(type == SQL_VARYING ? v.sqllen + 2 : v.sqllen);
      v.sqldata = buffers[c].data();
      v.sqlind = &nulls[c];
    }
    isc_dsql_execute(b.st, &b.tr, &stmt, 3, nullptr);
    check(b.st);
    std::size_t bytes = 0;
    int rows = 0;
    std::string row[5];
    // A fetch returns 0 for each row and a nonzero code at the end, so any nonzero result ends the
    // loop.
    while (isc_dsql_fetch(b.st, &stmt, 3, out) == 0) {
      for (int c = 0; c < 5; ++c) {
        const XSQLVAR& v = out->sqlvar[c];
        // A negative indicator is NULL, which gives an empty text, as the kept string is cleared.
        if (nulls[c] < 0) {
          row[c].clear();
          continue;
        }
        if ((v.sqltype & ~1) == SQL_VARYING) {
          unsigned short n;
          std::memcpy(&n, v.sqldata, 2);
          row[c].assign(v.sqldata + 2, n);
        } else if ((v.sqltype & ~1) == SQL_LONG) {
          ISC_LONG n;
          std::memcpy(&n, v.sqldata, sizeof n);
          row[c] = std::to_string(n);
        }
        // The byte total goes to DoNotOptimize, so the copies cannot be optimised away.
        bytes += row[c].size();
      }
      ++rows;
    }
    // Any other row count would mean the two sides did different work, so the run aborts.
    if (rows != kRows) std::abort();
    benchmark::DoNotOptimize(bytes);
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    std::free(out);
    b.commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Select_CSQLAccess(benchmark::State& state) {
  fillTable();
  auto c = connect();
  CSQLAccess q;
  q.bindConnecter(c.get());
  // Ends the transaction the login left running, as in BM_Insert_CSQLAccess.
  q.commit();
  for (auto _ : state) {
    q.close();
    q.startTransaction();
    q.setSQL(kSelect);
    q.prepare();
    q.execSQL();
    std::size_t bytes = 0;
    int rows = 0;
    for (; !q.eof(); q.next()) {
      // Every column of every row is read by name as text and counted, matching the bare loop.
      for (const char* col : kColumns) bytes += q.getFieldByName(col).size();
      ++rows;
    }
    if (rows != kRows) std::abort();
    benchmark::DoNotOptimize(bytes);
    q.close();
    q.commit();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Each benchmark runs with the library's own iteration count and reports in milliseconds.
BENCHMARK(BM_Insert_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_CSQLAccess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select_CSQLAccess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The rounds are read from the arguments before the library parses them.
  const int rounds = benchfig::roundsFromArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the database before any benchmark, so its creation never falls inside a timed run.
  env();
  benchfig::FigureReporter reporter;
  // Each entry names a label, the layer benchmark and its bare counterpart; the printed figure is
  // the layer's time over the bare one's.
  benchfig::runRatios(reporter,
                      {{"Insert: CSQLAccess / bare client", "BM_Insert_CSQLAccess", "BM_Insert_Bare", 0},
                       {"Select: CSQLAccess / bare client", "BM_Select_CSQLAccess", "BM_Select_Bare", 1.03}},
                      rounds);
  benchmark::Shutdown();
  // The client is shut down here, and Env's folder is removed later, during static destruction.
  fb::shutdown();
  return 0;
}
