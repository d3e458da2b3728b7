#pragma once
// One SQL statement on a database and its default transaction.
//
// Run: setSql -> prepare -> bind parameters -> execute -> (eof / columns /
// next)* -> close. A select fetches its first row inside execute, so eof()
// is known right after it. Values always travel as parameters: ":Name" in
// the text is rewritten to "?", and every occurrence of a name is bound.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb {

class Database;

// Declared SQL type of a parameter or column.
enum class SqlType {
  Char,       // CHAR(n)
  VarChar,    // VARCHAR(n)
  SmallInt,   // also NUMERIC/DECIMAL with scale (see scale())
  Integer,
  BigInt,
  Float,
  Double,
  Date,
  Time,
  Timestamp,
  Blob,       // subType() 1 = text
  Boolean,
  Other,
};

bool isTextType(SqlType t);      // Char, VarChar
bool isNumericType(SqlType t);   // SmallInt .. Double
bool isDateTimeType(SqlType t);  // Date, Time, Timestamp

class Statement;

// A named parameter (every placeholder of one name, compared without regard
// to ASCII case) or one plain "?". The declared metadata is that of the
// first placeholder. Unbound parameters are NULL.
class Param {
 public:
  const std::string& name() const { return name_; }
  SqlType type() const { return type_; }
  int scale() const { return scale_; }
  // BLOB: 0 binary, 1 text. Text types: character set id.
  int subType() const { return subType_; }
  // Bytes the value may take: CHAR/VARCHAR their byte length (characters
  // times the bytes per character of the connection character set), numbers
  // and dates their storage size, BLOB 0 (no limit).
  int declaredSize() const { return size_; }
  bool isBlob() const { return type_ == SqlType::Blob; }
  bool isTextBlob() const { return type_ == SqlType::Blob && subType_ == 1; }
  int occurrences() const { return static_cast<int>(slots_.size()); }

  void setNull();
  // CP932 bytes, sent unchanged; the engine converts them to the declared
  // type (a text longer than a CHAR/VARCHAR raises the engine's truncation
  // error, a non-number for a number its conversion error).
  void setText(std::string_view text);
  void setInt64(std::int64_t v);
  void setDouble(double v);

  bool isNull() const { return kind_ == Kind::Null; }

 private:
  friend class Statement;
  enum class Kind { Null, Text, Int, Double };
  std::string name_;
  SqlType type_ = SqlType::Other;
  int scale_ = 0;
  int subType_ = 0;
  int size_ = 0;
  std::vector<std::size_t> slots_;  // placeholder indexes
  Kind kind_ = Kind::Null;
  std::string text_;
  std::int64_t int_ = 0;
  double double_ = 0.0;
};

// A result column of the current row.
class Column {
 public:
  // The column's label (alias, or the field name when there is none).
  const std::string& name() const { return name_; }
  const std::string& fieldName() const { return fieldName_; }
  const std::string& relationName() const { return relationName_; }
  SqlType type() const { return type_; }
  int scale() const { return scale_; }
  int subType() const { return subType_; }
  int declaredSize() const { return size_; }

  // EClientError when the statement has no current row.
  bool isNull() const;
  // "" for NULL. Texts as stored (CHAR keeps its padding); numbers as exact
  // decimals without trailing zeros ("12.5"), floating point with 15
  // significant digits; DATE "yyyy/mm/dd", TIME "hh:nn:ss", TIMESTAMP
  // "yyyy/mm/dd hh:nn:ss" (date only at midnight); BLOBs read whole.
  std::string asText() const;
  // asText into `out`, whose storage is reused: for reading many rows.
  // Returns `out`.
  std::string& readText(std::string& out) const;
  // 0 for NULL; dates as days since 1899-12-30; texts must be a number
  // (plat::EConvertError otherwise).
  double asNumber() const;
  std::int64_t asInt64() const;  // asNumber truncated, exact for integers

 private:
  friend class Statement;
  std::string& readOtherText(std::string& out) const;  // readText of the rarer types
  const Statement* owner_ = nullptr;
  std::size_t index_ = 0;
  std::string name_, fieldName_, relationName_;
  SqlType type_ = SqlType::Other;
  int scale_ = 0;
  int subType_ = 0;
  int size_ = 0;
};

enum class StatementKind { Unknown, Select, SelectForUpdate, Insert, Update, Delete, Ddl,
                           ExecProcedure, Other };

class Statement {
 public:
  explicit Statement(Database* db = nullptr);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Moves the statement to another database (or none); unprepares.
  void setDatabase(Database* db);
  Database* database() const { return db_; }

  // Setting the text unprepares.
  void setSql(std::string sql);
  const std::string& sql() const { return sql_; }

  // Needs a connected database; starts its default transaction when none is
  // active (the engine prepares inside one).
  void prepare();
  bool prepared() const;
  void unprepare();
  // Changes whenever the statement is prepared anew (also by execute) or
  // loses its preparation, so that what a caller learnt about one
  // preparation's columns can be told apart from the next one's: while it
  // is the value read when prepared, the statement is prepared still.
  std::uint64_t preparation() const { return preparations_; }
  StatementKind kind() const;

  // Prepares when needed; closes a result still open; starts the default
  // transaction when none is active.
  void execute();
  // Moves to the next row; nothing at eof.
  void next();
  // No current row: an empty result, past the last row, or no result.
  bool eof() const;
  // Whether a select's result is open.
  bool isOpen() const;
  // Closes the open result; stays prepared.
  void close();
  // Rows changed by the last insert, update or delete.
  long rowsAffected() const;

  std::size_t paramCount() const;
  Param& param(std::size_t i);
  Param* findParam(std::string_view name);
  Param& paramByName(std::string_view name);  // EClientError when absent

  std::size_t columnCount() const;
  const Column& column(std::size_t i) const;
  const Column* findColumn(std::string_view name) const;  // ASCII case ignored
  const Column& columnByName(std::string_view name) const;  // EClientError when absent

 private:
  friend class Database;
  friend class Transaction;
  friend class Column;
  struct Impl;
  void bindSlot(const Param& p, std::size_t slot);
  void closeCursorQuiet();
  void dropPreparation();  // a new, unprepared Impl
  void detachFromDatabase();  // the database is going away
  void requirePrepared() const;

  Database* db_ = nullptr;
  std::string sql_;
  std::unique_ptr<Impl> impl_;
  std::uint64_t preparations_ = 0;
};

}  // namespace fb
