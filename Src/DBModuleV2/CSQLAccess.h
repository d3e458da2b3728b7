#pragma once
// One SQL statement on one database connection: its text comes from the
// statement library by name (for the version of the connected database) or
// as a literal; parameters are bound by name or by field id under one type
// rule; it runs the connection's default transaction.
//
// Run: close -> setSQL/setSQLByName -> prepare -> bind -> execSQL ->
// (eof / column reads / next)*. Database errors of prepare, execSQL, close
// and the transaction steps leave as the program's typed database
// exceptions; the other operations pass the layer's errors unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/TModel.h"

class CSQLLibrary;

namespace fb {
class Statement;
class Param;
class Column;
}  // namespace fb

namespace VantrelDBModuleV2 {

class CDBConnecter;

class CSQLAccess {
 public:
  CSQLAccess();
  explicit CSQLAccess(std::shared_ptr<CSQLLibrary> library);
  ~CSQLAccess();
  CSQLAccess(const CSQLAccess&) = delete;
  CSQLAccess& operator=(const CSQLAccess&) = delete;

  // Binds the statement to the connecter's database and default
  // transaction, and joins the connecter's logout notification. The
  // connecter is not owned; once it is destroyed the statement counts as
  // unbound.
  void bindConnecter(CDBConnecter* connecter);
  CDBConnecter* getConnecter() const;
  const std::shared_ptr<CSQLLibrary>& getLibrary() const { return library_; }

  // ---- text and execution
  void setSQL(const std::string& sql);
  const std::string& getSQL() const;
  // The library's text for the name and the connected database's version.
  // std::logic_error when the statement has no library (a caller error);
  // SQLSequenceNotFoundException from the library.
  std::string getSQLByName(const std::string& name) const;
  void setSQLByName(const std::string& name);
  // Prepares when the connecter is connected; otherwise nothing.
  void prepare();
  bool isPrepared() const;
  // Executes; a select is positioned on its first row.
  void execSQL();
  void next();
  bool eof() const;
  void close();

  // ---- parameters (names right-trimmed, compared without regard to case)
  bool hasParam(const std::string& name);
  // Binds by the type rule; a parameter the statement lacks is skipped:
  //  - numbers, dates and times: an empty text is NULL, any other text is
  //    converted by the engine;
  //  - CHAR/VARCHAR: a text longer than the declared size is cut at a
  //    character boundary and right-trimmed, a text that fits is bound as is;
  //  - BLOB and any other type: the text as is.
  void setParamByName(const std::string& name, const std::string& text);
  // setParamByName with the registered name of the field id; an id without
  // a name binds nothing.
  void setParamById(int id, const std::string& text);

  // ---- columns of the current row
  bool hasField(std::string_view name) const;
  // The column's value as text; empty when the result has no such column.
  // The text is held in the column's own buffer, which every read of that
  // column refills (rows are read without allocating): copy it to keep it
  // past the next read of the column or the next preparation.
  const std::string& getFieldByName(std::string_view name) const;
  const std::string& getFieldById(int id) const;
  // Column walk in result order.
  void firstField();
  bool isFieldEnd() const { return fieldCursor_ >= fieldCount_; }
  const std::string& getFieldName() const;
  const std::string& getFieldValue() const;
  void nextField() { ++fieldCursor_; }

  // ---- the connection's default transaction; nothing while the
  // no-transaction flag is set or the connecter is not connected.
  void startTransaction();
  void commit();
  void commitRetaining();
  void rollback();
  void setNoTransaction(bool on) { noTransaction_ = on; }
  bool getNoTransaction() const { return noTransaction_; }
  bool inTransaction() const;

  // ---- pass-through to the connecter
  void login();
  void logout();  // close, then the connecter's logout
  void setFileName(const std::string& path);
  std::string getFileName() const;
  bool isConnected() const;

 private:
  void onLogout();
  bool transactionsAllowed() const;
  CDBConnecter* liveConnecter() const;
  fb::Param* findParam(std::string_view name);
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
  // Where a name sits in the result of one preparation: its index
  // (kNoColumn and no column when absent or nothing is prepared).
  struct Place {
    std::size_t index = kNoColumn;
    const fb::Column* column = nullptr;
  };
  struct ColumnPlace {
    std::string name;
    Place place;
  };
  void syncColumnPlaces() const;
  void resetColumnPlaces() const;
  Place findPlace(std::string_view name) const;
  Place learnPlace(std::string_view name) const;  // a name not asked for yet
  std::size_t findColumn(std::string_view name) const;  // kNoColumn when absent
  const std::string& readColumn(std::size_t index) const;
  const std::string& readFoundField(std::string_view name) const;  // getFieldByName past the name expected

  CDBConnecter* connecter_ = nullptr;
  std::weak_ptr<const void> connecterAlive_;
  std::shared_ptr<CSQLLibrary> library_;
  std::unique_ptr<fb::Statement> statement_;
  TObserver observer_;
  bool noTransaction_ = false;
  std::size_t fieldCount_ = 0;
  std::size_t fieldCursor_ = 0;
  // The places of the names asked for, and a text buffer per column; valid
  // for one preparation only: the same text prepared on another database
  // may give the columns in another order, and the columns go with it.
  static constexpr std::size_t kMaxColumnPlaces = 64;
  mutable std::vector<ColumnPlace> columnPlaces_;
  mutable std::size_t nextPlace_ = 0;  // rows are read in the same name order
  mutable std::vector<std::string> columnTexts_;
  mutable std::uint64_t placesPreparation_ = 0;
};

// The text bound for a CHAR/VARCHAR parameter of `declaredSize` bytes: a
// longer text is cut at a CP932 character boundary, then right-trimmed.
std::string fitTextParam(const std::string& text, std::size_t declaredSize);

}  // namespace VantrelDBModuleV2
