/*
 * Wraps the Firebird C API for one database connection, its default transaction and its registered
 * statements. ParamList holds "name=value" lines, which buildDpb and Transaction::start translate
 * into parameter blocks; an unknown name throws before any engine call. Database owns one
 * Transaction bound to it and a list of Statement pointers, whose cursors or prepared state it
 * closes before ending transactions or detaching. Handles are integers where 0 means none, and
 * they are reset after a failed start, attach or create.
 */
#include "platform/fb/fb_database.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "platform/cp932.h"
#include "platform/fb/private/fb_internal.h"
#include "platform/fb/fb_statement.h"
#include "platform/paths.h"

namespace fb {

// Both handle types are 32-bit integers, so 0 can stand for "none" and the handles can be passed
// by address to the API.
static_assert(std::is_same_v<isc_db_handle, std::uint32_t>);
static_assert(std::is_same_v<isc_tr_handle, std::uint32_t>);

namespace {

// The name part of a "name=value" line (the whole line when it has no "=").
std::string_view nameOf(std::string_view line) {
  return line.substr(0, line.find('='));  // '=' is never a trail byte
}

}  // namespace

// ---- ParamList ------------------------------------------------------------

std::string ParamList::value(std::string_view name) const {
  // The last line whose trimmed name matches, ignoring case, wins. No match, or only lines without
  // "=", gives an empty text.
  std::string result;
  for (const auto& line : lines_) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (plat::cp932::equalsIgnoreCase(plat::cp932::trim(nameOf(line)), name))
      result = line.substr(eq + 1);
  }
  return result;
}

void ParamList::setValue(std::string_view name, std::string_view value) {
  // Every line of that name is removed before the new one is appended, so value() sees exactly one
  // entry.
  std::erase_if(lines_, [&](const std::string& line) {
    return plat::cp932::equalsIgnoreCase(plat::cp932::trim(nameOf(line)), name);
  });
  lines_.push_back(std::string(name) + "=" + std::string(value));
}

// ---- Transaction ----------------------------------------------------------

Transaction::~Transaction() {
  // A transaction still open when its object is destroyed is rolled back, never committed, and the
  // status is ignored.
  if (handle_ != 0) {
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &handle_);
    handle_ = 0;
  }
}

void Transaction::start() {
  if (handle_ != 0) throw EClientError("transaction is already active");
  if (!db_.connected()) throw EClientError("database is not connected");
  detail::ParamBlock tpb(isc_tpb_version3);
  // Each line is one flag, compared trimmed and in lower case. Blank lines are skipped, and an
  // unknown flag throws before the transaction starts.
  for (const auto& raw : params_.lines()) {
    const std::string p = plat::cp932::toLowerAscii(plat::cp932::trim(raw));
    if (p.empty()) continue;
    if (p == "read_committed") {
      tpb.tag(isc_tpb_read_committed);
    } else if (p == "rec_version") {
      tpb.tag(isc_tpb_rec_version);
    } else if (p == "nowait") {
      tpb.tag(isc_tpb_nowait);
    } else {
      throw EClientError("unknown transaction parameter: " + raw);
    }
  }
  ISC_STATUS_ARRAY st;
  isc_start_transaction(st, &handle_, 1, detail::Handles::of(db_), static_cast<unsigned short>(tpb.size()),
                        tpb.data());
  // On failure the handle is cleared so that a later start is not refused as already active.
  if (st[0] == 1 && st[1] != 0) {
    handle_ = 0;
    detail::raise(st);
  }
}

void Transaction::end(bool commit) {
  if (handle_ == 0) throw EClientError("transaction is not active");
  // Cursors are closed first so that no fetch outlives the transaction. If the commit or rollback
  // fails, check throws before handle_ is cleared, so the transaction still counts as active.
  db_.closeCursors();
  ISC_STATUS_ARRAY st;
  if (commit) {
    isc_commit_transaction(st, &handle_);
  } else {
    isc_rollback_transaction(st, &handle_);
  }
  detail::check(st);
  handle_ = 0;
}

void Transaction::commit() { end(true); }
void Transaction::rollback() { end(false); }

void Transaction::commitRetaining() {
  if (handle_ == 0) throw EClientError("transaction is not active");
  ISC_STATUS_ARRAY st;
  // Unlike end(), this keeps the handle and does not close cursors.
  isc_commit_retaining(st, &handle_);
  detail::check(st);
}

// ---- Database -------------------------------------------------------------

Database::Database() : transaction_(*this) {}

Database::~Database() {
  try {
    // A failing close is swallowed. If the database still counts as connected, cursors are closed
    // and the transaction handle is dropped without another engine call.
    close();
  } catch (...) {
    // A destructor cannot report; the engine frees what is left at shutdown.
  }
  if (handle_ != 0) {
    for (Statement* s : statements_) s->closeCursorQuiet();
    transaction_.dropHandle();
    handle_ = 0;
  }
  // Statements that outlive the database are detached so they no longer refer to it.
  for (Statement* s : statements_) s->detachFromDatabase();
  statements_.clear();
}

void Database::setName(std::string name) {
  if (connected()) throw EClientError("cannot change the database name while connected");
  name_ = std::move(name);
}

void Database::setSqlDialect(int dialect) {
  if (connected()) throw EClientError("cannot change the SQL dialect while connected");
  if (dialect != 1 && dialect != 3) throw EClientError("unsupported SQL dialect");
  dialect_ = dialect;
}

std::string Database::buildDpb(bool forCreate, int pageSize, std::string_view charset) const {
  detail::ParamBlock dpb(isc_dpb_version1);
  for (const auto& line : params_.lines()) {
    if (plat::cp932::trim(line).empty()) continue;
    const std::size_t eq = line.find('=');
    const std::string name =
        plat::cp932::toLowerAscii(plat::cp932::trim(line.substr(0, eq)));
    // Names are trimmed and lower-cased, while values are taken exactly as they stand after the
    // first "="; a line without "=" gets an empty value.
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (name == "user_name") {
      dpb.text(isc_dpb_user_name, value);
    } else if (name == "password") {
      dpb.text(isc_dpb_password, value);
    } else if (name == "lc_ctype") {
      dpb.text(isc_dpb_lc_ctype, value);
    } else if (name == "force_write") {
      // Stored in the database header: "0" lets the engine cache writes.
      dpb.int32(isc_dpb_force_write, value == "0" ? 0 : 1);
    } else if (name == "page_buffers") {
      // Stored in the database header: the engine's cache for the file, in pages.
      int pages = 0;
      // The whole value must read as a positive int: "2048" passes, while "2048x", "0" and ""
      // throw.
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), pages);
      if (ec != std::errc() || end != value.data() + value.size() || pages <= 0)
        throw EClientError("bad page_buffers: " + value);
      dpb.int32(isc_dpb_set_page_buffers, pages);
    } else {
      throw EClientError("unknown connection parameter: " + name);
    }
  }
  // The dialect goes into every block; the page size and the default character set go in only when
  // creating.
  dpb.int32(isc_dpb_sql_dialect, dialect_);
  if (forCreate) {
    dpb.int32(isc_dpb_page_size, pageSize);
    if (!charset.empty()) dpb.text(isc_dpb_set_db_charset, charset);
  }
  dpb.tag(isc_dpb_utf8_filename);
  dpb.tag(0);
  return std::string(dpb.data(), static_cast<std::size_t>(dpb.size()));
}

void Database::attachOrCreate(bool create, int pageSize, std::string_view charset) {
  if (connected()) throw EClientError("database is already connected");
  if (name_.empty()) throw EClientError("database name is empty");
  // Throws once the client has been shut down, and on first use registers the shutdown to run at
  // exit.
  detail::clientReady();
  const std::string dpb = buildDpb(create, pageSize, charset);
  const std::string osName = plat::path::toOsPath(name_).native();
  // The name is passed in its OS (UTF-8) form with a 16-bit length, so longer names are refused
  // here.
  if (osName.size() > 0xFFFF) throw EClientError("database name too long");
  ISC_STATUS_ARRAY st;
  {
    // The thread's character type is UTF-8 only around the engine call. The true passed to raise
    // converts UTF-8 message arguments to CP932.
    detail::Utf8CtypeScope utf8;
    if (create) {
      isc_create_database(st, static_cast<unsigned short>(osName.size()), osName.c_str(), &handle_,
                          static_cast<short>(dpb.size()), dpb.data(), 0);
    } else {
      isc_attach_database(st, static_cast<short>(osName.size()), osName.c_str(), &handle_,
                          static_cast<short>(dpb.size()), dpb.data());
    }
  }
  if (st[0] == 1 && st[1] != 0) {
    handle_ = 0;
    detail::raise(st, true);
  }
}

void Database::open() {
  if (connected()) return;
  attachOrCreate(false, 0, {});
}

void Database::createDatabase(int pageSize, std::string_view defaultCharset) {
  attachOrCreate(true, pageSize, defaultCharset);
}

void Database::close() {
  if (!connected()) return;
  std::exception_ptr endError;
  // An open transaction is committed. If the commit fails, the transaction is rolled back, its
  // handle dropped, and the commit error kept to be rethrown after the detach.
  if (transaction_.inTransaction()) {
    try {
      transaction_.commit();
    } catch (...) {
      endError = std::current_exception();
      ISC_STATUS_ARRAY st;
      isc_rollback_transaction(st, detail::Handles::of(transaction_));
      transaction_.dropHandle();
    }
  }
  // Statements are unprepared before the detach so that none keeps a handle from this attachment.
  for (Statement* s : statements_) s->unprepare();
  ISC_STATUS_ARRAY st;
  isc_detach_database(st, &handle_);
  detail::check(st);
  handle_ = 0;
  if (endError) std::rethrow_exception(endError);
}

void Database::executeImmediate(const std::string& sql) {
  if (!connected()) throw EClientError("database is not connected");
  ISC_STATUS_ARRAY st;
  // Runs in its own transaction with default parameters, apart from transaction_. Any failure
  // rolls that transaction back and throws the original status.
  isc_tr_handle tr = 0;
  isc_start_transaction(st, &tr, 1, &handle_, 0, nullptr);
  detail::check(st);
  isc_dsql_execute_immediate(st, &handle_, &tr, 0, sql.c_str(),
                             static_cast<unsigned short>(dialect_), nullptr);
  if (st[0] == 1 && st[1] != 0) {
    ISC_STATUS_ARRAY st2;
    isc_rollback_transaction(st2, &tr);
    detail::raise(st);
  }
  isc_commit_transaction(st, &tr);
  if (st[0] == 1 && st[1] != 0) {
    ISC_STATUS_ARRAY st2;
    isc_rollback_transaction(st2, &tr);
    detail::raise(st);
  }
}

void Database::addStatement(Statement* s) { statements_.push_back(s); }

void Database::removeStatement(Statement* s) { std::erase(statements_, s); }

void Database::closeCursors() {
  for (Statement* s : statements_) s->closeCursorQuiet();
}

}  // namespace fb
