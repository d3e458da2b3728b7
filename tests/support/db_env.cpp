/*
 * Creates test databases from schema scripts through a template cache on disk, and offers helpers
 * to run statements, read single values and write SysInformation rows. createDatabase hashes the
 * full statement list into a template file name. It builds that template once under a lock shared
 * between processes, then copies it to each requested path. buildDatabase and setConnectionParams
 * fix the character set and transaction settings that every copy and connection uses. The
 * overloads that take a path open and close their own connection on each call.
 */
#include "tests/support/db_env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"
#include "platform/paths.h"
#include "tests/support/ddl_script.h"
#include "tests/support/test_env.h"

namespace dbtest {

namespace {

namespace fs = std::filesystem;

// FNV-1a: a stable name for a template across processes of one run.
std::uint64_t fnv1a(const std::string& text, std::uint64_t h = 1469598103934665603ull) {
  // These are the 64-bit FNV-1a offset basis and prime. Each byte is XORed in and then multiplied,
  // so the same statements give the same name in every process.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Several test processes may want the same template at once: the first
// builds it under an exclusive lock, the others wait and copy.
class FileLock {
 public:
  // The lock file is created if it is absent, and flock blocks until this process holds it
  // exclusively. Closing the descriptor in the destructor releases the lock.
  explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  }
  ~FileLock() { ::close(fd_); }
  // Copying is deleted because two copies would close the same descriptor.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

void buildDatabase(const std::string& path, const std::vector<std::string>& statements) {
  fb::Database db;
  db.setName(path);
  setConnectionParams(db);
  // Test databases need no synchronous writes, nor the engine's default
  // cache of 2048 pages, which it maps, clears and unmaps at each first
  // attachment and last detachment of a file (most of the engine suites'
  // kernel time); every copy inherits both.
  db.params().add("force_write=0");
  db.params().add("page_buffers=256");
  // The page size is 8192 bytes, and the default character set is SJIS_0208, which
  // setConnectionParams also uses as lc_ctype.
  db.createDatabase(8192, "SJIS_0208");
  for (const auto& s : statements) db.executeImmediate(s);
  db.close();
}

// A nullptr value binds SQL NULL. Any other value is bound as text, and the engine converts it to
// the parameter's type.
void bindValues(fb::Statement& s, Values values) {
  for (const auto& [name, value] : values) {
    if (value == nullptr)
      s.paramByName(name).setNull();
    else
      s.paramByName(name).setText(value);
  }
}

}  // namespace

std::string resourcesDir() { return VT_RESOURCES_DIR; }

std::vector<std::string> readSchema(const std::string& name) {
  return vt_ddl::readScript(resourcesDir(), name);
}

void setConnectionParams(fb::Database& db) {
  // Both lists are cleared first, so calling this again on the same database does not repeat
  // entries. With nowait, a lock conflict fails at once instead of waiting.
  db.params().clear();
  db.params().add("user_name=SYSDBA");
  db.params().add("lc_ctype=SJIS_0208");
  auto& tr = db.defaultTransaction().params();
  tr.clear();
  tr.add("read_committed");
  tr.add("rec_version");
  tr.add("nowait");
}

void createDatabase(const std::string& path, const std::string& kind,
                    const std::vector<std::string>& extra) {
  // An empty kind gives a database built from the extra statements alone.
  createDatabase(path, kind.empty() ? std::vector<std::string>{} : std::vector<std::string>{kind},
                 extra);
}

void createDatabase(const std::string& path, const std::vector<std::string>& scripts,
                    const std::vector<std::string>& extra) {
  std::vector<std::string> statements;
  for (const auto& script : scripts)
    for (auto& s : readSchema(script)) statements.push_back(std::move(s));
  statements.insert(statements.end(), extra.begin(), extra.end());

  // The seed string goes into the hash first, so changing it renames every template and leaves
  // older cached files unused.
  std::uint64_t key = fnv1a("vt-template-3");
  // The 0x1f separator keeps ["AB","C"] and ["A","BC"] from hashing alike.
  for (const auto& s : statements) key = fnv1a(s + '\x1f', key);
  char name[32];
  // The name takes 16 hex digits plus ".fdb", which is 20 characters and the terminator, and fits
  // in 32.
  std::snprintf(name, sizeof name, "%016llx.fdb", static_cast<unsigned long long>(key));

  const fs::path cache = VT_TEST_DB_CACHE;
  fs::create_directories(cache);
  const fs::path templ = cache / name;
  // The first check skips the lock when the template already exists. The check is repeated after
  // locking because another process may have built the template while this one waited.
  if (!fs::exists(templ)) {
    FileLock lock(cache / ".lock");
    if (!fs::exists(templ)) {
      const fs::path building = cache / (std::string(name) + ".building");
      // The build goes to a side name and is renamed only when complete, so other processes never
      // copy a half-built template. A leftover file from an interrupted build is removed first.
      fs::remove(building);
      buildDatabase(building.string(), statements);
      fs::rename(building, templ);
    }
  }
  // overwrite_existing lets a path that is used again get a fresh copy.
  fs::copy_file(templ, plat::path::toOsPath(path), fs::copy_options::overwrite_existing);
}

void exec(fb::Database& db, const std::string& sql, Values values) {
  fb::Statement s(&db);
  s.setSql(sql);
  s.prepare();
  bindValues(s, values);
  s.execute();
}

std::string scalar(fb::Database& db, const std::string& sql) {
  fb::Statement s(&db);
  s.setSql(sql);
  s.execute();
  return s.eof() ? "<none>" : s.column(0).isNull() ? "<null>" : s.column(0).asText();
}

void run(const std::string& path, const std::string& sql, Values values) {
  fb::Database db;
  db.setName(path);
  setConnectionParams(db);
  db.open();
  exec(db, sql, values);
  // The commit comes before close so that the write is kept.
  db.defaultTransaction().commit();
  db.close();
}

std::string scalar(const std::string& path, const std::string& sql) {
  fb::Database db;
  db.setName(path);
  setConnectionParams(db);
  db.open();
  std::string result = scalar(db, sql);
  db.close();
  return result;
}

// BuildDate and InstallDate are fixed literals; the other fields are bound from the row, and a
// nullptr field becomes NULL through bindValues.
void insertSysInformation(const std::string& path, const SysRow& row) {
  run(path,
      "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, "
      "ProductID, RowIndex, Name, SysInformation, SysData) VALUES (:DBVersion, :ExeVersion, "
      ":Attribute, '2009/04/01', '', :ProductID, :RowIndex, :Name, 'info', 'data')",
      {{"DBVersion", row.dbVersion},
       {"ExeVersion", row.exeVersion},
       {"Attribute", row.attribute},
       {"ProductID", row.productID},
       {"RowIndex", row.rowIndex},
       {"Name", row.name}});
}

namespace {
std::string quoted(const char* text) {
  std::string q = "'";
  // Each single quote is doubled, so it's becomes 'it''s'.
  for (const char* c = text; *c; ++c) q += *c == '\'' ? std::string("''") : std::string(1, *c);
  return q + "'";
}
}  // namespace

// Writes the same row as insertSysInformation, but as literal SQL text, so it can be passed among
// the extra statements of createDatabase and become part of the cached template.
std::string sysInformationStatement(const SysRow& row) {
  return "INSERT INTO SysInformation (DBVersion, ExeVersion, Attribute, BuildDate, InstallDate, ProductID, RowIndex, "
         "Name, SysInformation, SysData) VALUES (" +
         quoted(row.dbVersion) + ", " + quoted(row.exeVersion) + ", " + quoted(row.attribute) + ", '2009/04/01', '', " +
         quoted(row.productID) + ", " + quoted(row.rowIndex) + ", " + quoted(row.name) + ", 'info', 'data')";
}

void writeLibrary(const std::string& folder,
                  std::initializer_list<std::pair<const char*, std::string>> files) {
  // The folder is created first so that each file can be written into it.
  plat::path::forceDirectories(folder);
  for (const auto& [name, text] : files) vt_test::writeFile(plat::path::join(folder, name), text);
}

}  // namespace dbtest
