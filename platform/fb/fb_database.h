#pragma once
// A database attachment with its default transaction. Statements register
// with their database: closing the database unprepares them, and either may
// be destroyed first.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

namespace detail {
struct Handles;
}
class Database;
class Statement;

// A list of lines: "name=value" for connection parameters, bare names for
// transaction parameters. Names compare without regard to ASCII case.
class ParamList {
 public:
  void clear() { lines_.clear(); }
  void add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool empty() const { return lines_.empty(); }
  // Value of the last "name=value" line of that name; empty when none.
  std::string value(std::string_view name) const;
  // Replaces the lines of that name by one "name=value" line.
  void setValue(std::string_view name, std::string_view value);

 private:
  std::vector<std::string> lines_;
};

// The default transaction of a database; all its statements share it.
// Parameters: "read_committed", "rec_version", "nowait" (any other name is
// refused at start); none gives the engine's default (concurrency, wait).
class Transaction {
 public:
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  ParamList& params() { return params_; }
  const ParamList& params() const { return params_; }

  // EClientError when already active or the database is not connected.
  void start();
  // Commit and rollback close the open results of the database's
  // statements first; commitRetaining keeps them open. Each raises
  // EClientError when no transaction is active.
  void commit();
  void commitRetaining();
  void rollback();
  bool inTransaction() const { return handle_ != 0; }

  Database& database() const { return db_; }

 private:
  friend class Database;
  friend struct detail::Handles;
  explicit Transaction(Database& db) : db_(db) {}
  void end(bool commit);
  void dropHandle() { handle_ = 0; }

  Database& db_;
  ParamList params_;
  std::uint32_t handle_ = 0;
};

class Database {
 public:
  Database();
  ~Database();  // closes, ignoring errors
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Database name: a file path (embedded engine) or "host:path" (server),
  // CP932; converted to UTF-8 for the engine. EClientError (an
  // EInvalidOperation) when changed while connected.
  const std::string& name() const { return name_; }
  void setName(std::string name);

  // Connection parameters "user_name", "password", "lc_ctype",
  // "force_write" ("0" or "1") and "page_buffers" (a number; both kept by the
  // database file); any other name is
  // refused at open. The embedded engine checks no password but
  // refuses DDL without the user name SYSDBA.
  ParamList& params() { return params_; }
  const ParamList& params() const { return params_; }

  // SQL dialect of the statements (1 or 3; 3 at construction).
  int sqlDialect() const { return dialect_; }
  void setSqlDialect(int dialect);

  Transaction& defaultTransaction() { return transaction_; }
  const Transaction& defaultTransaction() const { return transaction_; }

  // Attaches; nothing when already connected.
  void open();
  // Ends an active default transaction (commit; when the commit fails it
  // rolls back and the commit's error is raised after the detach),
  // unprepares every statement of this database and detaches. Nothing when
  // not connected.
  void close();
  bool connected() const { return handle_ != 0; }

  // Creates the database file named by name() with the connection
  // parameters, and stays attached to it.
  void createDatabase(int pageSize = 8192, std::string_view defaultCharset = "SJIS_0208");

  // Runs one statement (DDL) without parameters in a transaction of its own,
  // committed at once. The text goes unchanged (no parameter rewriting).
  void executeImmediate(const std::string& sql);


 private:
  friend class Statement;
  friend struct detail::Handles;
  friend class Transaction;
  std::string buildDpb(bool forCreate, int pageSize, std::string_view charset) const;
  void attachOrCreate(bool create, int pageSize, std::string_view charset);
  void addStatement(Statement* s);
  void removeStatement(Statement* s);
  void closeCursors();

  std::string name_;
  ParamList params_;
  int dialect_ = 3;
  std::uint32_t handle_ = 0;
  Transaction transaction_;
  std::vector<Statement*> statements_;
};

}  // namespace fb
