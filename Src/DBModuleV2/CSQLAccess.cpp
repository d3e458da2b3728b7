#include "Src/DBModuleV2/CSQLAccess.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "dataitems/CFieldCaption.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Src/DBModuleV2/FBErrorAdapter.h"
#include "platform/cp932.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_statement.h"

namespace VantrelDBModuleV2 {

namespace {

// Blanks and control characters off the end, without copying.
std::string_view trimRightView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 0x20) --n;
  return s.substr(0, n);
}

// Names compared without regard to ASCII case; the bytes of double-byte
// characters compare exactly. No copies: this runs for every bound value and
// every column read.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (plat::cp932::charLen(a, i) == 2) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; };
    if (up(x) != up(y)) return false;
  }
  return true;
}

// Byte equality of two names of `n` bytes, in place: a call to memcmp
// would cost more than the compare for every column read. Reads only
// within the names: two overlapping words cover 4..16 bytes.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4 && n < 8) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n > 16) return std::memcmp(a, b, n) == 0;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// What a column read gives for a name the result lacks.
const std::string none;

}  // namespace

std::string fitTextParam(const std::string& text, std::size_t declaredSize) {
  if (text.size() <= declaredSize) return text;
  // A lone lead byte at the cut would make the engine refuse the text.
  return plat::cp932::trimRight(plat::cp932::cutAtCharBoundary(text, declaredSize));
}

CSQLAccess::CSQLAccess() : CSQLAccess(nullptr) {}

CSQLAccess::CSQLAccess(std::shared_ptr<CSQLLibrary> library)
    : library_(std::move(library)), statement_(std::make_unique<fb::Statement>()) {
  observer_.OnUpdate = [this](TObserver*) { onLogout(); };
}

CSQLAccess::~CSQLAccess() {
  try {
    statement_->close();
  } catch (...) {
    // The result goes away with the statement anyway.
  }
  observer_.SetModel(nullptr);
  statement_->setDatabase(nullptr);
  connecter_ = nullptr;
}

void CSQLAccess::bindConnecter(CDBConnecter* connecter) {
  connecter_ = connecter;
  if (connecter == nullptr) {
    connecterAlive_.reset();
    observer_.SetModel(nullptr);
    statement_->setDatabase(nullptr);
    return;
  }
  connecterAlive_ = connecter->lifeline();
  observer_.SetModel(connecter->getModel().get());
  // The statement runs in the database's default transaction.
  statement_->setDatabase(connecter->getDatabase().get());
}

CDBConnecter* CSQLAccess::liveConnecter() const {
  if (connecter_ == nullptr || connecterAlive_.expired()) return nullptr;
  return connecter_;
}

CDBConnecter* CSQLAccess::getConnecter() const { return liveConnecter(); }

// ---- text and execution ----------------------------------------------------

void CSQLAccess::setSQL(const std::string& sql) {
  statement_->setSql(sql);
}

const std::string& CSQLAccess::getSQL() const { return statement_->sql(); }

std::string CSQLAccess::getSQLByName(const std::string& name) const {
  if (library_.get() == nullptr)
    throw std::logic_error("CSQLAccess::getSQLByName: Library_.get() != 0");
  CDBConnecter* c = liveConnecter();
  return c ? c->getSQL(*library_, name) : library_->getSQL(name, std::string());
}

void CSQLAccess::setSQLByName(const std::string& name) { setSQL(getSQLByName(name)); }

void CSQLAccess::prepare() {
  if (!isConnected()) return;
  translateAllErrors("CSQLAccess::prepare", [&] { statement_->prepare(); });
}

bool CSQLAccess::isPrepared() const { return statement_->prepared(); }

void CSQLAccess::execSQL() {
  // Only the engine's errors are translated; the layer's own state checks
  // (nothing prepared, no database) pass as they are.
  translateServerErrors("CSQLAccess::execSQL", statement_->sql(), [&] { statement_->execute(); });
}

void CSQLAccess::next() { statement_->next(); }

bool CSQLAccess::eof() const { return statement_->eof(); }

void CSQLAccess::close() {
  translateAllErrors("CSQLAccess::close", [&] { statement_->close(); });
}

// ---- parameters ---------------------------------------------------------------

fb::Param* CSQLAccess::findParam(std::string_view name) {
  if (!statement_->prepared()) return nullptr;
  const std::string_view wanted = trimRightView(name);
  const std::size_t n = statement_->paramCount();
  for (std::size_t i = 0; i < n; ++i) {
    fb::Param& p = statement_->param(i);
    if (sameName(trimRightView(p.name()), wanted)) return &p;
  }
  return nullptr;
}

bool CSQLAccess::hasParam(const std::string& name) { return findParam(name) != nullptr; }

void CSQLAccess::setParamByName(const std::string& name, const std::string& text) {
  fb::Param* p = findParam(name);
  if (p == nullptr) return;
  const fb::SqlType type = p->type();
  if (fb::isNumericType(type) || fb::isDateTimeType(type)) {
    if (text.empty())
      p->setNull();
    else
      p->setText(text);
  } else if (fb::isTextType(type)) {
    const int size = p->declaredSize();
    if (size >= 0 && text.size() > static_cast<std::size_t>(size))
      p->setText(fitTextParam(text, static_cast<std::size_t>(size)));
    else
      p->setText(text);
  } else {
    // Large objects are bound whole.
    p->setText(text);
  }
}

void CSQLAccess::setParamById(int id, const std::string& text) {
  const std::string name = CFieldCaption::getInstance()->getName(id);
  if (name.empty()) return;
  setParamByName(name, text);
}

// ---- columns ------------------------------------------------------------------

// Split from the check, which runs for every column read: the reset's frame
// is only built once per preparation.
inline void CSQLAccess::syncColumnPlaces() const {
  if (placesPreparation_ != statement_->preparation()) resetColumnPlaces();
}

void CSQLAccess::resetColumnPlaces() const {
  columnPlaces_.clear();
  nextPlace_ = 0;
  columnTexts_.assign(statement_->columnCount(), std::string());
  placesPreparation_ = statement_->preparation();
}

// Where the name sits: first the name expected, then any other remembered,
// then the statement's columns.
CSQLAccess::Place CSQLAccess::findPlace(std::string_view name) const {
  // Places are remembered only while prepared, and the preparation changes
  // with every prepare and unprepare: while it is the remembered one, the
  // statement is prepared and its columns are those remembered.
  if (placesPreparation_ == statement_->preparation()) {
    // Rows are read column by column under the same few names: each name
    // is looked up once per preparation, and the names come back in the
    // order they were first asked for, so the search starts behind the last.
    const std::size_t known = columnPlaces_.size();
    for (std::size_t k = 0, at = nextPlace_; k < known; ++k) {
      const ColumnPlace& seen = columnPlaces_[at];
      if (++at == known) at = 0;
      if (seen.name.size() == name.size() && sameBytes(seen.name.data(), name.data(), name.size())) {
        nextPlace_ = at;
        return seen.place;
      }
    }
  }
  return learnPlace(name);
}

CSQLAccess::Place CSQLAccess::learnPlace(std::string_view name) const {
  if (!statement_->prepared()) return {};
  syncColumnPlaces();
  const std::size_t n = statement_->columnCount();
  Place found;
  for (std::size_t i = 0; i < n; ++i) {
    const fb::Column& column = statement_->column(i);
    if (sameName(column.name(), name)) {
      found = {i, &column};
      break;
    }
  }
  if (columnPlaces_.size() < kMaxColumnPlaces) columnPlaces_.push_back({std::string(name), found});
  return found;
}

std::size_t CSQLAccess::findColumn(std::string_view name) const { return findPlace(name).index; }

const std::string& CSQLAccess::readColumn(std::size_t index) const {
  const fb::Column& column = statement_->column(index);  // the layer's error when out of range
  syncColumnPlaces();
  std::string& text = columnTexts_[index];
  column.readText(text);
  return text;
}

bool CSQLAccess::hasField(std::string_view name) const { return findColumn(name) != kNoColumn; }

// Runs for every column of every row read. The name expected (see
// findPlace) is tried in place, both ways out are tail calls: no frame.
const std::string& CSQLAccess::getFieldByName(std::string_view name) const {
  const std::size_t at = nextPlace_;
  if (placesPreparation_ == statement_->preparation() && at < columnPlaces_.size()) {
    const ColumnPlace& expected = columnPlaces_[at];
    if (expected.name.size() == name.size() && name.size() <= 16 &&
        sameBytes(expected.name.data(), name.data(), name.size())) {
      nextPlace_ = at + 1 < columnPlaces_.size() ? at + 1 : 0;
      if (expected.place.column == nullptr) return none;
      return expected.place.column->readText(columnTexts_[expected.place.index]);
    }
  }
  return readFoundField(name);
}

const std::string& CSQLAccess::readFoundField(std::string_view name) const {
  const Place place = findPlace(name);
  if (place.column == nullptr) return none;
  // The place is of this preparation, so its column and buffer are there.
  return place.column->readText(columnTexts_[place.index]);
}

const std::string& CSQLAccess::getFieldById(int id) const {
  const std::string name = CFieldCaption::getInstance()->getName(id);
  return name.empty() ? none : getFieldByName(name);
}

void CSQLAccess::firstField() {
  fieldCount_ = statement_->prepared() ? statement_->columnCount() : 0;
  fieldCursor_ = 0;
}

const std::string& CSQLAccess::getFieldName() const { return statement_->column(fieldCursor_).name(); }

const std::string& CSQLAccess::getFieldValue() const { return readColumn(fieldCursor_); }

// ---- transactions -------------------------------------------------------------

bool CSQLAccess::transactionsAllowed() const { return !noTransaction_ && isConnected(); }

bool CSQLAccess::inTransaction() const {
  CDBConnecter* c = liveConnecter();
  return c && c->getDatabase()->defaultTransaction().inTransaction();
}

void CSQLAccess::startTransaction() {
  if (!transactionsAllowed()) return;
  fb::Transaction& t = liveConnecter()->getDatabase()->defaultTransaction();
  translateAllErrors("CSQLAccess::startTransaction", [&] {
    if (!t.inTransaction()) t.start();
  });
}

void CSQLAccess::commit() {
  if (!transactionsAllowed()) return;
  fb::Transaction& t = liveConnecter()->getDatabase()->defaultTransaction();
  translateAllErrors("CSQLAccess::commit", [&] {
    if (t.inTransaction()) t.commit();
  });
}

void CSQLAccess::commitRetaining() {
  if (!transactionsAllowed()) return;
  fb::Transaction& t = liveConnecter()->getDatabase()->defaultTransaction();
  translateAllErrors("CSQLAccess::commitRetaining", [&] {
    if (t.inTransaction()) t.commitRetaining();
  });
}

void CSQLAccess::rollback() {
  if (!transactionsAllowed()) return;
  fb::Transaction& t = liveConnecter()->getDatabase()->defaultTransaction();
  translateAllErrors("CSQLAccess::rollback", [&] {
    if (t.inTransaction()) t.rollback();
  });
}

// ---- connection -------------------------------------------------------------

void CSQLAccess::login() {
  if (CDBConnecter* c = liveConnecter()) c->login();
}

void CSQLAccess::logout() {
  close();
  if (CDBConnecter* c = liveConnecter()) c->logout();
}

void CSQLAccess::setFileName(const std::string& path) {
  if (CDBConnecter* c = liveConnecter()) c->setFileName(path);
}

std::string CSQLAccess::getFileName() const {
  CDBConnecter* c = liveConnecter();
  return c ? c->getFileName() : std::string();
}

bool CSQLAccess::isConnected() const {
  CDBConnecter* c = liveConnecter();
  return c && c->isConnected();
}

void CSQLAccess::onLogout() {
  commitRetaining();
  close();
}

}  // namespace VantrelDBModuleV2
