/*
 * Runs prepared statements over the engine's DSQL calls. prepare rewrites named parameters,
 * prepares the handle in the database's default transaction, describes inputs and outputs into
 * XSQLDA areas, and builds one Param per distinct name or plain "?" plus one Column per output,
 * each bound to its own fetch buffer. execute binds every Param into its slots, then opens a
 * cursor and fetches the first row, runs a procedure that returns one row, or runs with no result;
 * next fetches later rows. Columns read straight from their owner's current Impl buffers, so their
 * values hold only while a row is current. Unpreparing swaps in a fresh Impl.
 */
#include "platform/fb/fb_statement.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp932.h"
#include "platform/datetime.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/private/fb_internal.h"
#include "platform/fb/fb_sqlparams.h"
#include "platform/numtext.h"

namespace fb {

// The statement handle must be the same 32-bit unsigned type that Database and Transaction keep
// their handles in.
static_assert(std::is_same_v<isc_stmt_handle, std::uint32_t>);

bool isTextType(SqlType t) { return t == SqlType::Char || t == SqlType::VarChar; }
bool isNumericType(SqlType t) {
  return t == SqlType::SmallInt || t == SqlType::Integer || t == SqlType::BigInt ||
         t == SqlType::Float || t == SqlType::Double;
}
bool isDateTimeType(SqlType t) {
  return t == SqlType::Date || t == SqlType::Time || t == SqlType::Timestamp;
}

namespace {

// Longest value of a VARCHAR the client can send.
constexpr std::size_t kMaxVarying = 32765;
// Blobs are written and read in chunks of this size; it still fits the unsigned short length of
// the segment calls.
constexpr std::size_t kBlobSegment = 32768;

struct FreeXsqlda {
  void operator()(XSQLDA* p) const { std::free(p); }
};
using XsqldaPtr = std::unique_ptr<XSQLDA, FreeXsqlda>;

XsqldaPtr allocXsqlda(int n) {
  // A request for zero variables still gets room for one, so sqln stays positive and describe can
  // report the real count in sqld.
  if (n < 1) n = 1;
  // calloc zeroes every sqlvar, so sqldata and sqlind stay null until prepare or bindSlot sets
  // them.
  auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (!p) throw std::bad_alloc();
  p->version = SQLDA_VERSION1;
  p->sqln = static_cast<ISC_SHORT>(n);
  return XsqldaPtr(p);
}

SqlType typeOf(short sqltype) {
  // The low bit of sqltype marks a nullable value, so it is masked off before matching.
  switch (sqltype & ~1) {
    case SQL_TEXT: return SqlType::Char;
    case SQL_VARYING: return SqlType::VarChar;
    case SQL_SHORT: return SqlType::SmallInt;
    case SQL_LONG: return SqlType::Integer;
    case SQL_INT64: return SqlType::BigInt;
    case SQL_FLOAT: return SqlType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SqlType::Double;
    case SQL_TYPE_DATE: return SqlType::Date;
    case SQL_TYPE_TIME: return SqlType::Time;
    case SQL_TIMESTAMP: return SqlType::Timestamp;
    case SQL_BLOB: return SqlType::Blob;
    case SQL_BOOLEAN: return SqlType::Boolean;
    default: return SqlType::Other;
  }
}

// Exact decimal text of value * 10^scale, trailing zeros of the fraction
// cut, written into `out` at once: rows are read column by column, so no
// temporaries and no growing piece by piece.
void writeScaled(std::string& out, std::int64_t value, int scale) {
  // Worked numbers: -12345 at scale -3 gives "-12.345"; 1500 at scale -3 drops two trailing zeros
  // and gives "1.5"; 5 at scale -3 gives "0.005"; 0 at scale -2 gives "0".
  const bool neg = value < 0;
  // Magnitude as unsigned, safe for INT64_MIN.
  std::uint64_t mag = neg ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (scale >= 0) {
    // Room for a sign and the 20 digits of the largest 64-bit magnitude.
    char text[24];
    char* q = text;
    if (neg) *q++ = '-';
    // Most values fit 32 bits, whose digits come cheaper.
    q = mag <= UINT32_MAX ? std::to_chars(q, text + sizeof text, static_cast<std::uint32_t>(mag)).ptr
                          : std::to_chars(q, text + sizeof text, mag).ptr;
    out.clear();
    out.append(text, static_cast<std::size_t>(q - text));
    // A positive scale multiplies by 10^scale: 12 at scale 2 gives "1200", while zero stays "0".
    if (scale > 0 && value != 0) out.append(static_cast<std::size_t>(scale), '0');
    return;
  }
  char digits[24];
  char* const p = digits;
  char* const end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
  const auto count = static_cast<std::size_t>(end - p);
  const auto frac = static_cast<std::size_t>(-scale);
  // Fraction digit i (from the point); zeros stand ahead of short digits.
  auto fractionDigit = [&](std::size_t i) {
    const std::size_t fromEnd = frac - i;
    return fromEnd <= count ? end[-static_cast<std::ptrdiff_t>(fromEnd)] : '0';
  };
  // Trailing zeros of the fraction are dropped by walking back from the last fraction digit.
  std::size_t kept = frac;
  while (kept > 0 && fractionDigit(kept - 1) == '0') --kept;
  const std::size_t whole = count > frac ? count - frac : 0;
  // Length is the sign, the whole part (at least "0"), and the point with the kept fraction digits
  // when there are any.
  const std::size_t len = (neg ? 1 : 0) + (whole > 0 ? whole : 1) + (kept > 0 ? 1 + kept : 0);
  // Written in place; only a scale far beyond the engine's 18 digits needs
  // the string's own storage.
  char local[64];
  char* q = local;
  // A text longer than the local buffer is written straight into out, which then skips the final
  // copy.
  if (len > sizeof local) {
    out.resize(len);
    q = out.data();
  }
  char* const first = q;
  if (neg) *q++ = '-';
  if (whole > 0) {
    std::memcpy(q, p, whole);
    q += whole;
  } else {
    *q++ = '0';
  }
  if (kept > 0) {
    *q++ = '.';
    for (std::size_t i = 0; i < kept; ++i) *q++ = fractionDigit(i);
  }
  if (first == local) {
    out.clear();
    out.append(local, len);
  }
}

std::string pad2(int v) {
  std::string s = plat::intToStr(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string dateText(const std::tm& t) {
  std::string y = plat::intToStr(t.tm_year + 1900);
  while (y.size() < 4) y.insert(0, "0");
  return y + "/" + pad2(t.tm_mon + 1) + "/" + pad2(t.tm_mday);
}

std::string timeText(const std::tm& t) {
  return pad2(t.tm_hour) + ":" + pad2(t.tm_min) + ":" + pad2(t.tm_sec);
}

double dateSerial(const std::tm& t) {
  return plat::DateTime::fromYmd(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday).serial();
}

double timeFraction(ISC_TIME t) {
  // ISC_TIME counts units of 1/ISC_TIME_SECONDS_PRECISION second since midnight, so noon gives 0.5
  // of a day.
  return static_cast<double>(t) / (86400.0 * ISC_TIME_SECONDS_PRECISION);
}

// Closes or cancels a blob handle on every path.
class BlobHandle {
 public:
  BlobHandle() = default;
  // A blob still open here, e.g. after a segment call threw, is cancelled with its status ignored;
  // close() clears the handle so a closed blob is not cancelled.
  ~BlobHandle() {
    if (h_ != 0) {
      ISC_STATUS_ARRAY st;
      isc_cancel_blob(st, &h_);
    }
  }
  BlobHandle(const BlobHandle&) = delete;
  BlobHandle& operator=(const BlobHandle&) = delete;
  isc_blob_handle* ptr() { return &h_; }
  void close() {
    ISC_STATUS_ARRAY st;
    isc_close_blob(st, &h_);
    // When the close fails, check throws before h_ is cleared, leaving the destructor to cancel
    // the handle.
    detail::check(st);
    h_ = 0;
  }

 private:
  isc_blob_handle h_ = 0;
};

}  // namespace

// Declared metadata of one placeholder.
struct InDesc {
  // The described type is kept apart because bindSlot overwrites the XSQLVAR with the type
  // actually sent on each execute.
  short sqltype = 0;
  short scale = 0;
  short subtype = 0;
  short len = 0;
};

// Per-placeholder storage of the values handed to the engine.
struct SlotBuf {
  // Holds a VARCHAR (2-byte length plus text) or a zeroed null buffer; num holds an INT64 or
  // DOUBLE, quad a blob id, and ind is what sqlind points to. The XSQLVAR points into these from
  // bind through execute, so slotBufs is sized once in prepare.
  std::string bytes;
  alignas(8) unsigned char num[8] = {};
  ISC_QUAD quad{};
  short ind = 0;
};

struct Statement::Impl {
  // Zero means not prepared; prepared() checks exactly this.
  isc_stmt_handle handle = 0;
  StatementKind kind = StatementKind::Unknown;
  XsqldaPtr in;
  XsqldaPtr out;
  std::vector<InDesc> inDesc;
  std::vector<SlotBuf> slotBufs;
  std::vector<std::unique_ptr<Param>> params;
  std::vector<std::unique_ptr<Column>> columns;
  // Fetch buffers that output sqldata and sqlind point into; they are sized once in prepare and
  // never resized afterwards.
  std::vector<std::vector<char>> outBufs;
  std::vector<short> outInd;
  // cursorOpen is set only by executing a Select; hasRow says whether the fetched buffers hold a
  // current row.
  bool cursorOpen = false;
  bool hasRow = false;
};

// ---- Param ----------------------------------------------------------------

void Param::setNull() {
  // The setters only store the value; nothing reaches the engine until execute binds it.
  kind_ = Kind::Null;
  text_.clear();
}

void Param::setText(std::string_view text) {
  kind_ = Kind::Text;
  text_.assign(text);
}

void Param::setInt64(std::int64_t v) {
  kind_ = Kind::Int;
  int_ = v;
}

void Param::setDouble(double v) {
  kind_ = Kind::Double;
  double_ = v;
}

// ---- Statement ------------------------------------------------------------

Statement::Statement(Database* db) : impl_(std::make_unique<Impl>()) { setDatabase(db); }

Statement::~Statement() {
  // The engine handle is freed while db_ is still known, and only then does the statement
  // unregister.
  unprepare();
  if (db_) db_->removeStatement(this);
}

void Statement::setDatabase(Database* db) {
  // Setting the same database keeps the preparation.
  if (db == db_) return;
  // The handle belongs to the old attachment, so it is dropped before switching.
  unprepare();
  if (db_) db_->removeStatement(this);
  db_ = db;
  if (db_) db_->addStatement(this);
}

void Statement::dropPreparation() {
  // Replacing Impl destroys every Param and Column it owned, so references from param() or
  // column() do not outlive an unprepare or a new prepare.
  impl_ = std::make_unique<Impl>();
  ++preparations_;
}

void Statement::detachFromDatabase() {
  // Drops local state with no engine call and forgets the database without calling
  // removeStatement.
  dropPreparation();
  db_ = nullptr;
}

void Statement::setSql(std::string sql) {
  unprepare();
  sql_ = std::move(sql);
}

bool Statement::prepared() const { return impl_->handle != 0; }

StatementKind Statement::kind() const { return impl_->kind; }

void Statement::requirePrepared() const {
  if (!prepared()) throw EClientError("statement is not prepared");
}

void Statement::closeCursorQuiet() {
  // The engine call is skipped when there is no database or no connection; its errors are ignored,
  // and the flags are cleared in every case.
  if (impl_->cursorOpen && impl_->handle != 0 && db_ && db_->connected()) {
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &impl_->handle, DSQL_close);
  }
  impl_->cursorOpen = false;
  impl_->hasRow = false;
}

void Statement::unprepare() {
  closeCursorQuiet();
  // DSQL_drop frees the handle; without a connection it is skipped, and only the local state is
  // dropped.
  if (impl_->handle != 0 && db_ && db_->connected()) {
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &impl_->handle, DSQL_drop);
  }
  dropPreparation();
}

void Statement::prepare() {
  if (!db_) throw EClientError("statement has no database");
  if (!db_->connected()) throw EClientError("database is not connected");
  unprepare();
  ++preparations_;
  Transaction& tr = db_->defaultTransaction();
  // Preparing needs a transaction handle, so the default transaction is started when none is
  // active.
  if (!tr.inTransaction()) tr.start();

  const RewrittenSql rw = rewriteNamedParams(sql_);
  const auto dialect = static_cast<unsigned short>(db_->sqlDialect());
  Impl& m = *impl_;
  ISC_STATUS_ARRAY st;
  isc_dsql_allocate_statement(st, detail::Handles::of(*db_), &m.handle);
  detail::check(st);
  try {
    m.out = allocXsqlda(1);
    isc_dsql_prepare(st, detail::Handles::of(tr), &m.handle, 0, rw.sql.c_str(), dialect, m.out.get());
    detail::check(st);
    // A first prepare with a one-variable output area; when the engine reports more columns (sqld
    // > sqln), the area is reallocated and described again.
    if (m.out->sqld > m.out->sqln) {
      m.out = allocXsqlda(m.out->sqld);
      isc_dsql_describe(st, &m.handle, dialect, m.out.get());
      detail::check(st);
    }
    // The input area is sized to the count of placeholders found in the text.
    m.in = allocXsqlda(static_cast<int>(rw.names.size()));
    isc_dsql_describe_bind(st, &m.handle, dialect, m.in.get());
    detail::check(st);
    if (m.in->sqld > m.in->sqln) {
      m.in = allocXsqlda(m.in->sqld);
      isc_dsql_describe_bind(st, &m.handle, dialect, m.in.get());
      detail::check(st);
    }
    // Slot i of rw.names is matched to sqlvar i, so the counts must agree.
    if (static_cast<std::size_t>(m.in->sqld) != rw.names.size())
      throw EClientError("parameters of the statement could not be matched to their names");

    // Statement type.
    const char item = isc_info_sql_stmt_type;
    char info[16] = {};
    isc_dsql_sql_info(st, &m.handle, 1, &item, sizeof info, info);
    detail::check(st);
    // The reply is a tag, a 2-byte little-endian length, then the value; isc_vax_integer reads
    // little-endian. With no such tag, kind stays Unknown.
    if (info[0] == isc_info_sql_stmt_type) {
      const auto len = static_cast<short>(isc_vax_integer(info + 1, 2));
      switch (isc_vax_integer(info + 3, len)) {
        case isc_info_sql_stmt_select: m.kind = StatementKind::Select; break;
        case isc_info_sql_stmt_select_for_upd: m.kind = StatementKind::SelectForUpdate; break;
        case isc_info_sql_stmt_insert: m.kind = StatementKind::Insert; break;
        case isc_info_sql_stmt_update: m.kind = StatementKind::Update; break;
        case isc_info_sql_stmt_delete: m.kind = StatementKind::Delete; break;
        case isc_info_sql_stmt_ddl: m.kind = StatementKind::Ddl; break;
        case isc_info_sql_stmt_exec_procedure: m.kind = StatementKind::ExecProcedure; break;
        default: m.kind = StatementKind::Other; break;
      }
    }

    // Parameters: one per distinct name, one per plain "?".
    m.inDesc.resize(rw.names.size());
    m.slotBufs.resize(rw.names.size());
    for (std::size_t i = 0; i < rw.names.size(); ++i) {
      const XSQLVAR& v = m.in->sqlvar[i];
      m.inDesc[i] = InDesc{v.sqltype, v.sqlscale, v.sqlsubtype, v.sqllen};
      Param* target = nullptr;
      // Names equal ignoring case share one Param: ":Id ... :ID" gives one Param with slots 0 and
      // 1. An empty name, a plain "?", always gets its own Param.
      if (!rw.names[i].empty()) {
        for (auto& p : m.params)
          if (plat::cp932::equalsIgnoreCase(p->name_, rw.names[i])) target = p.get();
      }
      if (!target) {
        auto p = std::make_unique<Param>();
        p->name_ = rw.names[i];
        // Type, scale, subtype and size come from the first slot of that name.
        p->type_ = typeOf(v.sqltype);
        p->scale_ = isNumericType(p->type_) ? v.sqlscale : 0;
        p->subType_ = (isTextType(p->type_) || p->type_ == SqlType::Blob) ? v.sqlsubtype : 0;
        p->size_ = p->type_ == SqlType::Blob ? 0 : v.sqllen;
        target = p.get();
        m.params.push_back(std::move(p));
      }
      target->slots_.push_back(i);
    }

    // Result columns with their buffers.
    const int nOut = m.out->sqld;
    m.outBufs.resize(static_cast<std::size_t>(nOut));
    m.outInd.assign(static_cast<std::size_t>(nOut), 0);
    for (int i = 0; i < nOut; ++i) {
      XSQLVAR& v = m.out->sqlvar[i];
      auto& buf = m.outBufs[static_cast<std::size_t>(i)];
      // The buffer is sqllen, plus 2 for the length word of a fetched VARCHAR, plus 8 more bytes.
      buf.assign(static_cast<std::size_t>(v.sqllen) + 2 + 8, 0);
      v.sqldata = buf.data();
      v.sqlind = &m.outInd[static_cast<std::size_t>(i)];
      auto c = std::make_unique<Column>();
      c->owner_ = this;
      c->index_ = static_cast<std::size_t>(i);
      c->name_.assign(v.aliasname, static_cast<std::size_t>(v.aliasname_length));
      c->fieldName_.assign(v.sqlname, static_cast<std::size_t>(v.sqlname_length));
      c->relationName_.assign(v.relname, static_cast<std::size_t>(v.relname_length));
      // Without an alias, the column takes its field name.
      if (c->name_.empty()) c->name_ = c->fieldName_;
      c->type_ = typeOf(v.sqltype);
      c->scale_ = isNumericType(c->type_) ? v.sqlscale : 0;
      c->subType_ = (isTextType(c->type_) || c->type_ == SqlType::Blob) ? v.sqlsubtype : 0;
      c->size_ = v.sqllen;
      m.columns.push_back(std::move(c));
    }
  } catch (...) {
    // Any failure after allocation drops the engine handle and resets Impl, so the statement reads
    // as unprepared.
    ISC_STATUS_ARRAY st2;
    isc_dsql_free_statement(st2, &m.handle, DSQL_drop);
    dropPreparation();
    throw;
  }
}

namespace {

// Writes a new blob in the transaction and returns its id. A text blob is
// written in the parameter's character set (the connection's), so the
// engine stores the bytes as they are.
ISC_QUAD writeBlob(Database& db, Transaction& tr, const InDesc& d, std::string_view bytes) {
  detail::ParamBlock bpb(isc_bpb_version1);
  // For a text blob (subtype 1), the BPB gives the same text type and character set on both sides,
  // so no conversion takes place.
  if (d.subtype == 1) {
    const char cs = static_cast<char>(d.scale);  // a text blob's scale is its character set
    const char text = 1;
    bpb.text(isc_bpb_source_type, std::string_view(&text, 1));
    bpb.text(isc_bpb_source_interp, std::string_view(&cs, 1));
    bpb.text(isc_bpb_target_type, std::string_view(&text, 1));
    bpb.text(isc_bpb_target_interp, std::string_view(&cs, 1));
  }
  BlobHandle blob;
  ISC_QUAD id{};
  ISC_STATUS_ARRAY st;
  isc_create_blob2(st, detail::Handles::of(db), detail::Handles::of(tr), blob.ptr(), &id, bpb.size(), bpb.data());
  detail::check(st);
  // Empty text writes no segment and gives an empty blob; 70000 bytes go as 32768, 32768 and 4464.
  for (std::size_t pos = 0; pos < bytes.size(); pos += kBlobSegment) {
    const std::size_t n = std::min(kBlobSegment, bytes.size() - pos);
    isc_put_segment(st, blob.ptr(), static_cast<unsigned short>(n), bytes.data() + pos);
    detail::check(st);
  }
  // The blob is closed explicitly so that a failure raises; on any earlier throw, BlobHandle
  // cancels it.
  blob.close();
  return id;
}

}  // namespace

void Statement::bindSlot(const Param& p, std::size_t slot) {
  Impl& m = *impl_;
  XSQLVAR& v = m.in->sqlvar[slot];
  const InDesc& d = m.inDesc[slot];
  SlotBuf& b = m.slotBufs[slot];
  // The declared type without its nullable bit.
  const int declared = d.sqltype & ~1;
  // Every value is sent as nullable (low bit set), with the indicator in the slot's own buffer.
  v.sqlind = &b.ind;
  v.sqlscale = d.scale;
  v.sqlsubtype = d.subtype;

  if (p.kind_ == Param::Kind::Null) {
    // A null is sent with the declared type and length, a zeroed buffer and indicator -1.
    b.ind = -1;
    b.bytes.assign(static_cast<std::size_t>(d.len) + 2, '\0');
    v.sqltype = static_cast<short>(d.sqltype | 1);
    v.sqllen = d.len;
    v.sqldata = b.bytes.data();
    return;
  }
  b.ind = 0;

  // Numbers for text targets are written here, not by the engine (which
  // would give "2.250000000000000").
  const bool textTarget =
      declared == SQL_TEXT || declared == SQL_VARYING || declared == SQL_BLOB;
  std::string numberText;
  std::string_view text = p.text_;
  // A Text Param keeps its text whatever the target; Int and Double Params become text only for
  // text and blob targets.
  if (textTarget && p.kind_ != Param::Kind::Text) {
    numberText = p.kind_ == Param::Kind::Int ? plat::intToStr(p.int_) : plat::floatToStr(p.double_);
    text = numberText;
  }

  if (declared == SQL_BLOB) {
    // Each execute writes a new blob in the default transaction and binds its id.
    b.quad = writeBlob(*db_, db_->defaultTransaction(), d, text);
    v.sqltype = SQL_BLOB | 1;
    v.sqllen = sizeof(ISC_QUAD);
    v.sqldata = reinterpret_cast<char*>(&b.quad);
  } else if (textTarget || p.kind_ == Param::Kind::Text) {
    // Sent as VARCHAR of the text's own length: the engine converts it to
    // the declared type and reports a text too long for it.
    if (text.size() > kMaxVarying) throw EClientError("text too long for parameter " + p.name_);
    const auto n = static_cast<unsigned short>(text.size());
    b.bytes.resize(2 + text.size());
    // The length word is copied in native byte order, as the engine reads a VARYING.
    std::memcpy(b.bytes.data(), &n, 2);
    std::memcpy(b.bytes.data() + 2, text.data(), text.size());
    v.sqltype = SQL_VARYING | 1;
    v.sqllen = static_cast<short>(n);
    // Text targets keep their character set; for numbers and dates the
    // text is plain ASCII.
    v.sqlsubtype = textTarget ? d.subtype : 0;
    v.sqlscale = 0;
    v.sqldata = b.bytes.data();
  } else {
    // A number for a non-text target always goes as INT64 or DOUBLE at scale 0; the engine
    // converts it to the declared type and scale.
    const bool isInt = p.kind_ == Param::Kind::Int;
    if (isInt) {
      std::memcpy(b.num, &p.int_, 8);
    } else {
      std::memcpy(b.num, &p.double_, 8);
    }
    v.sqltype = isInt ? SQL_INT64 | 1 : SQL_DOUBLE | 1;
    v.sqllen = 8;
    v.sqlscale = 0;
    v.sqlsubtype = 0;
    v.sqldata = reinterpret_cast<char*>(b.num);
  }
}

void Statement::execute() {
  // An unprepared statement is prepared on first execute.
  if (!prepared()) prepare();
  Impl& m = *impl_;
  // A cursor left open by an earlier execute is closed first.
  closeCursorQuiet();
  Transaction& tr = db_->defaultTransaction();
  if (!tr.inTransaction()) tr.start();
  const auto dialect = static_cast<unsigned short>(db_->sqlDialect());

  // Every slot is bound again on each execute, so changed Param values take effect; a Param with
  // several slots writes its value into each one.
  for (const auto& p : m.params)
    for (std::size_t slot : p->slots_) bindSlot(*p, slot);

  ISC_STATUS_ARRAY st;
  // With no parameters, no input area is passed.
  XSQLDA* in = m.in->sqld > 0 ? m.in.get() : nullptr;
  if (m.kind == StatementKind::Select || m.kind == StatementKind::SelectForUpdate) {
    isc_dsql_execute(st, detail::Handles::of(tr), &m.handle, dialect, in);
    detail::check(st);
    m.cursorOpen = true;
    m.hasRow = true;
    // Fetching the first row here makes eof() correct at once: an empty result reads as eof right
    // after execute.
    next();
  } else if (m.out->sqld > 0) {
    // Executable procedure with outputs: one row, no cursor.
    isc_dsql_execute2(st, detail::Handles::of(tr), &m.handle, dialect, in, m.out.get());
    detail::check(st);
    // execute2 fills the output buffers directly; hasRow without cursorOpen lets the next call to
    // next() end the row without a fetch.
    m.hasRow = true;
  } else {
    isc_dsql_execute(st, detail::Handles::of(tr), &m.handle, dialect, in);
    detail::check(st);
    m.hasRow = false;
  }
}

void Statement::next() {
  Impl& m = *impl_;
  // With no current row, next does nothing.
  if (!m.hasRow) return;
  if (!m.cursorOpen) {
    m.hasRow = false;
    return;
  }
  ISC_STATUS_ARRAY st;
  const ISC_STATUS rc = isc_dsql_fetch(st, &m.handle, static_cast<unsigned short>(db_->sqlDialect()),
                                       m.out.get());
  // 0 means a row was fetched, 100 means the end of the data.
  if (rc == 0) {
    m.hasRow = true;
  } else if (rc == 100) {
    m.hasRow = false;
  } else {
    // The row is cleared before check raises, so a failed fetch leaves no current row.
    m.hasRow = false;
    detail::check(st);
  }
}

bool Statement::eof() const { return !impl_->hasRow; }

bool Statement::isOpen() const { return impl_->cursorOpen; }

void Statement::close() {
  Impl& m = *impl_;
  // The flags are cleared before the free call, so even a failing close leaves the cursor closed;
  // unlike closeCursorQuiet, this raises the engine error.
  if (m.cursorOpen && db_ && db_->connected()) {
    m.cursorOpen = false;
    m.hasRow = false;
    ISC_STATUS_ARRAY st;
    isc_dsql_free_statement(st, &m.handle, DSQL_close);
    detail::check(st);
  }
  m.cursorOpen = false;
  m.hasRow = false;
}

long Statement::rowsAffected() const {
  requirePrepared();
  const char item = isc_info_sql_records;
  char buf[64] = {};
  ISC_STATUS_ARRAY st;
  isc_dsql_sql_info(st, &impl_->handle, 1, &item, sizeof buf, buf);
  detail::check(st);
  // The reply is a records tag, a 2-byte length, then sub-items of tag, 2-byte length and value
  // from offset 3. Insert, update and delete counts are summed and other counts ignored, so an
  // UPDATE of 3 rows gives 3.
  if (buf[0] != isc_info_sql_records) return 0;
  long total = 0;
  const char* p = buf + 3;
  const char* end = buf + sizeof buf;
  while (p < end && *p != isc_info_end) {
    const char tag = *p++;
    const auto len = static_cast<short>(isc_vax_integer(p, 2));
    p += 2;
    const long value = isc_vax_integer(p, len);
    p += len;
    if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count ||
        tag == isc_info_req_delete_count)
      total += value;
  }
  return total;
}

std::size_t Statement::paramCount() const { return impl_->params.size(); }

Param& Statement::param(std::size_t i) {
  // Params are indexed in the order their names first appear in the text.
  if (i >= impl_->params.size()) throw EClientError("parameter index out of range");
  return *impl_->params[i];
}

Param* Statement::findParam(std::string_view name) {
  // An empty name never matches, so a plain "?" Param is reachable only by index.
  if (name.empty()) return nullptr;
  for (auto& p : impl_->params)
    if (plat::cp932::equalsIgnoreCase(p->name(), name)) return p.get();
  return nullptr;
}

Param& Statement::paramByName(std::string_view name) {
  Param* p = findParam(name);
  if (!p) throw EClientError("unknown parameter: " + std::string(name));
  return *p;
}

std::size_t Statement::columnCount() const { return impl_->columns.size(); }

const Column& Statement::column(std::size_t i) const {
  if (i >= impl_->columns.size()) throw EClientError("column index out of range");
  return *impl_->columns[i];
}

const Column* Statement::findColumn(std::string_view name) const {
  // On duplicate names, the first matching column wins.
  for (const auto& c : impl_->columns)
    if (plat::cp932::equalsIgnoreCase(c->name(), name)) return c.get();
  return nullptr;
}

const Column& Statement::columnByName(std::string_view name) const {
  const Column* c = findColumn(name);
  if (!c) throw EClientError("unknown column: " + std::string(name));
  return *c;
}

// ---- Column ---------------------------------------------------------------

bool Column::isNull() const {
  const Statement::Impl& m = *owner_->impl_;
  if (!m.hasRow) throw EClientError("no current row");
  const XSQLVAR& v = m.out->sqlvar[index_];
  // A column is null only when it is nullable and its indicator is -1.
  return (v.sqltype & 1) != 0 && *v.sqlind == -1;
}

std::string Column::asText() const {
  std::string text;
  readText(text);
  return text;
}

std::string& Column::readText(std::string& out) const {
  // Runs for every column of every row read: the texts and integers here,
  // in a small frame; the other types in readOtherText.
  const Statement::Impl& m = *owner_->impl_;
  if (!m.hasRow) throw EClientError("no current row");
  const XSQLVAR& v = m.out->sqlvar[index_];
  // A null reads as empty text.
  if ((v.sqltype & 1) != 0 && *v.sqlind == -1) {
    out.clear();
    return out;
  }
  const char* data = v.sqldata;
  // clear + append: the engine's buffer never overlaps `out`, so the
  // overlap checks of assign are wasted on every column of every row.
  switch (v.sqltype & ~1) {
    case SQL_TEXT:
      out.clear();
      // CHAR values come padded to their declared length, and the padding is kept.
      out.append(data, static_cast<std::size_t>(v.sqllen));
      return out;
    case SQL_VARYING: {
      unsigned short n = 0;
      std::memcpy(&n, data, 2);
      out.clear();
      out.append(data + 2, n);
      return out;
    }
    case SQL_SHORT: {
      ISC_SHORT x;
      std::memcpy(&x, data, sizeof x);
      // Scaled integers read exactly: a stored 12345 in a NUMERIC(9,2) column gives "123.45".
      writeScaled(out, x, v.sqlscale);
      return out;
    }
    case SQL_LONG: {
      ISC_LONG x;
      std::memcpy(&x, data, sizeof x);
      writeScaled(out, x, v.sqlscale);
      return out;
    }
    case SQL_INT64: {
      ISC_INT64 x;
      std::memcpy(&x, data, sizeof x);
      writeScaled(out, x, v.sqlscale);
      return out;
    }
    default:
      return readOtherText(out);
  }
}

std::string& Column::readOtherText(std::string& out) const {
  const Statement::Impl& m = *owner_->impl_;
  const XSQLVAR& v = m.out->sqlvar[index_];
  const char* data = v.sqldata;
  switch (v.sqltype & ~1) {
    case SQL_FLOAT: {
      float x;
      std::memcpy(&x, data, sizeof x);
      out = plat::floatToStr(x);
      return out;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double x;
      std::memcpy(&x, data, sizeof x);
      out = plat::floatToStr(x);
      return out;
    }
    case SQL_TYPE_DATE: {
      ISC_DATE x;
      std::memcpy(&x, data, sizeof x);
      std::tm t{};
      isc_decode_sql_date(&x, &t);
      out = dateText(t);
      return out;
    }
    case SQL_TYPE_TIME: {
      ISC_TIME x;
      std::memcpy(&x, data, sizeof x);
      std::tm t{};
      isc_decode_sql_time(&x, &t);
      out = timeText(t);
      return out;
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP x;
      std::memcpy(&x, data, sizeof x);
      std::tm t{};
      isc_decode_timestamp(&x, &t);
      // A timestamp at midnight reads as the date alone; any other adds " HH:MM:SS".
      out = x.timestamp_time == 0 ? dateText(t) : dateText(t) + " " + timeText(t);
      return out;
    }
    case SQL_BOOLEAN:
      out = *reinterpret_cast<const unsigned char*>(data) ? "True" : "False";
      return out;
    case SQL_BLOB: {
      Database* db = owner_->db_;
      Transaction& tr = db->defaultTransaction();
      // Blob contents can only be read while the default transaction is active.
      if (!tr.inTransaction()) throw EClientError("transaction is not active");
      ISC_QUAD id;
      std::memcpy(&id, data, sizeof id);
      BlobHandle blob;
      ISC_STATUS_ARRAY st;
      isc_open_blob2(st, detail::Handles::of(*db), detail::Handles::of(tr), blob.ptr(), &id, 0, nullptr);
      detail::check(st);
      out.clear();
      char buf[kBlobSegment];
      for (;;) {
        unsigned short got = 0;
        // isc_segment reports a partial segment with more to come, so the loop goes on; only
        // isc_segstr_eof ends it.
        const ISC_STATUS rc = isc_get_segment(st, blob.ptr(), &got, sizeof buf, buf);
        if (rc == isc_segstr_eof) break;
        if (rc != 0 && rc != isc_segment) detail::check(st);
        out.append(buf, got);
      }
      blob.close();
      return out;
    }
    default:
      throw EClientError("column " + name_ + " has a type the layer does not read");
  }
}

double Column::asNumber() const {
  // A null reads as 0.
  if (isNull()) return 0.0;
  const Statement::Impl& m = *owner_->impl_;
  const XSQLVAR& v = m.out->sqlvar[index_];
  const char* data = v.sqldata;
  switch (v.sqltype & ~1) {
    case SQL_FLOAT: {
      float x;
      std::memcpy(&x, data, sizeof x);
      return x;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double x;
      std::memcpy(&x, data, sizeof x);
      return x;
    }
    case SQL_TYPE_DATE: {
      ISC_DATE x;
      std::memcpy(&x, data, sizeof x);
      std::tm t{};
      isc_decode_sql_date(&x, &t);
      return dateSerial(t);
    }
    case SQL_TYPE_TIME: {
      ISC_TIME x;
      std::memcpy(&x, data, sizeof x);
      return timeFraction(x);
    }
    case SQL_TIMESTAMP: {
      ISC_TIMESTAMP x;
      std::memcpy(&x, data, sizeof x);
      std::tm t{};
      isc_decode_timestamp(&x, &t);
      return dateSerial(t) + timeFraction(x.timestamp_time);
    }
    case SQL_BOOLEAN: return *reinterpret_cast<const unsigned char*>(data) ? 1.0 : 0.0;
    // Integers and text go through asText and are trimmed first, so a padded CHAR "  12.5 " gives
    // 12.5.
    default: return plat::strToFloat(plat::cp932::trim(asText()));
  }
}

std::int64_t Column::asInt64() const {
  if (isNull()) return 0;
  const Statement::Impl& m = *owner_->impl_;
  const XSQLVAR& v = m.out->sqlvar[index_];
  const int t = v.sqltype & ~1;
  // Integers at scale 0 or below are read exactly, then divided by 10 once per scale digit,
  // truncating toward zero: a stored 12345 at scale -2 gives 123, and -12345 gives -123.
  if ((t == SQL_SHORT || t == SQL_LONG || t == SQL_INT64) && v.sqlscale <= 0) {
    ISC_INT64 x = 0;
    if (t == SQL_SHORT) {
      ISC_SHORT s;
      std::memcpy(&s, v.sqldata, sizeof s);
      x = s;
    } else if (t == SQL_LONG) {
      ISC_LONG l;
      std::memcpy(&l, v.sqldata, sizeof l);
      x = l;
    } else {
      std::memcpy(&x, v.sqldata, sizeof x);
    }
    for (int i = 0; i < -v.sqlscale; ++i) x /= 10;
    return x;
  }
  // Other types are truncated from asNumber; values outside ±2^63 raise, and so does NaN, since it
  // fails both comparisons.
  const double d = std::trunc(asNumber());
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
    throw plat::EConvertError("value out of the integer range: " + name_);
  return static_cast<std::int64_t>(d);
}

}  // namespace fb
