// Kit data is CP932 and full of characters outside JIS X 0208, while the
// databases keep SJIS_0208. Such characters pass byte for byte only as
// parameters into VARCHAR and text BLOB columns: a literal, a string
// function, CONTAINING, a case-insensitive comparison or a CHAR column fails
// on them. These checks hold the shipped statements and schemas to that.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Src/DBModuleV2/CDBConnecter.h"
#include "Src/DBModuleV2/CSQLAccess.h"
#include "Src/DBModuleV2/CSQLLibrary.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/fb/fb_database.h"
#include "platform/fb/fb_errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/msgbox.h"
#include "tests/sqllib_check/fresh_databases.h"
#include "tests/sqllib_check/shipped.h"
#include "tests/support/db_env.h"
#include "tests/support/test_env.h"

namespace {

// NEC special characters, IBM extensions, NEC-selected IBM extensions
// (0xED40, 0xEEEF) and the user-defined area (0xF040): all outside JIS X 0208
// and all taken by the engine as parameters.
const std::string kOutsideJis = "㎡①№∑髙ⅰ彅纊\xED\x40\xEE\xEF\xF0\x40";
// What the statements run before the one under test write, so that a change
// shows.
const std::string kEarlier = "\xF0\x40①髙 earlier";
const std::string kKey = "2026/12/14 ㎡髙";

// One statement of the library that writes text, and how to see what it
// wrote.
struct TextWrite {
  const char* write;
  const char* read;                 // a select that returns the written row
  std::vector<const char*> before;  // run first, in order (a modify's row)
  // Parameters bound to these values in every statement of the entry (the
  // row's key); every other text parameter gets the characters above,
  // numbers 1, dates and times one day.
  std::vector<std::pair<const char*, std::string>> keys;
};

// The key of a unit-price sheet line.
std::vector<std::pair<const char*, std::string>> sheetKeys() {
  return {{"GroupCodeL", kKey}, {"GroupCodeM", kKey}, {"GroupCodeS", kKey}, {"DataCode", kKey}, {"Hash", kKey}};
}

// Every statement of the library that writes text must be listed here: the
// table modules add theirs as they add statements.
const std::vector<TextWrite>& textWrites() {
  static const std::vector<TextWrite> w = {
      {"AppendSysInformation", "SelectSysInformation", {"DeleteSysInformation"}, {}},
      {"InsertSysInformation", "SelectSysInformation", {"DeleteSysInformation"}, {}},
      {"InsertPatchHistory", "SelectPatchHistorySingle", {}, {{"UpdateDate", kKey}}},
      {"ModifyPatchHistory", "SelectPatchHistorySingle", {"InsertPatchHistory"}, {{"UpdateDate", kKey}}},
      {"InsertKisoTankaDBProperty", "SelectKisoTankaDBProperty", {"DeleteKisoTankaDBProperty"}, {}},
      {"InsertKoujiKousyuDBProperty", "SelectKoujiKousyuDBProperty", {"DeleteKoujiKousyuDBProperty"}, {}},
      {"InsertTankahyouDBProperty", "SelectTankahyouDBProperty", {"DeleteTankahyouDBProperty"}, {}},
      {"InsertSyokeihiDBProperty", "SelectSyokeihiDBProperty", {"DeleteSyokeihiDBProperty"}, {}},
      {"InsertReportDBProperty", "SelectReportDBProperty", {"DeleteReportDBProperty"}, {}},
      {"InsertSekouPackageDBProperty", "SelectSekouPackageDBProperty", {"DeleteSekouPackageDBProperty"}, {}},
      {"InsertFieldDB", "SelectFieldDB", {"DeleteFieldDB"}, {}},
      {"AppendTankahyouDBSheets", "SelectTankahyouDBSheetsSingle", {}, sheetKeys()},
      {"InsertTankahyouDBSheets", "SelectTankahyouDBSheetsSingle", {}, sheetKeys()},
      {"ModifyTankahyouDBSheets", "SelectTankahyouDBSheetsSingle", {"InsertTankahyouDBSheets"}, sheetKeys()},
      {"ModifyTankahyouDBSheetsWithoutRowIndex", "SelectTankahyouDBSheetsSingle", {"InsertTankahyouDBSheets"},
       sheetKeys()},
  };
  return w;
}

const TextWrite* findTextWrite(const std::string& name) {
  for (const TextWrite& w : textWrites())
    if (plat::cp932::toUpperAscii(name) == plat::cp932::toUpperAscii(w.write)) return &w;
  return nullptr;
}

bool isTextParam(const fb::Param& p) { return fb::isTextType(p.type()) || p.isTextBlob(); }

// The text as the statement access binds it: cut to a character column's size.
std::string asBound(const fb::Param& p, const std::string& text) {
  if (fb::isTextType(p.type()) && p.declaredSize() >= 0 && text.size() > static_cast<std::size_t>(p.declaredSize()))
    return VantrelDBModuleV2::fitTextParam(text, static_cast<std::size_t>(p.declaredSize()));
  return text;
}

const std::string* keyOf(const TextWrite& w, const std::string& param) {
  for (const auto& [name, value] : w.keys)
    if (plat::cp932::toUpperAscii(name) == plat::cp932::toUpperAscii(param)) return &value;
  return nullptr;
}

void bindAll(fb::Statement& st, const TextWrite& w, const std::string& text) {
  for (std::size_t i = 0; i < st.paramCount(); ++i) {
    fb::Param& p = st.param(i);
    if (const std::string* key = keyOf(w, p.name()))
      p.setText(asBound(p, *key));
    else if (isTextParam(p))
      p.setText(asBound(p, text));
    else if (fb::isNumericType(p.type()))
      p.setText("1");
    else if (fb::isDateTimeType(p.type()))
      p.setText("2026-12-14");
  }
}

bool writesText(fb::Statement& st) {
  if (st.kind() == fb::StatementKind::Select || st.kind() == fb::StatementKind::SelectForUpdate ||
      st.kind() == fb::StatementKind::Delete)
    return false;
  for (std::size_t i = 0; i < st.paramCount(); ++i)
    if (isTextParam(st.param(i))) return true;
  return false;
}

std::string utf8(const std::string& cp932) { return plat::cp932::toUtf8Lossy(cp932); }

class OutsideJis : public ::testing::Test {
 protected:
  void SetUp() override { CSQLLibrary::resetInstanceForTest(); }
  void TearDown() override { CSQLLibrary::resetInstanceForTest(); }
  std::shared_ptr<CSQLLibrary> library() {
    auto lib = CSQLLibrary::getInstance(vt_shipped::libraryFolder());
    EXPECT_TRUE(box_->shown().empty());
    return lib;
  }
  plat::ScopedRecordingMessageBox box_;
  vt_test::TempDir dir_;
};

// Words that transliterate a text column's value (string functions,
// CONTAINING, collations): outside literals, in any case.
TEST_F(OutsideJis, NoStatementAppliesAStringFunctionOrCollation) {
  static const std::set<std::string> refused = {
      "UPPER", "LOWER", "SUBSTRING", "TRIM", "LEFT", "RIGHT", "POSITION", "CHAR_LENGTH",
      "CHARACTER_LENGTH", "OVERLAY", "REPLACE", "REVERSE", "LPAD", "RPAD", "CONTAINING", "COLLATE"};
  const auto isWordByte = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  for (const auto& [version, map] : library()->versions()) {
    for (const auto& [name, text] : map->statements()) {
      const std::string upper = plat::cp932::toUpperAscii(text);
      std::string word;
      bool quoted = false;
      for (std::size_t i = 0; i <= upper.size(); ++i) {
        const char c = i < upper.size() ? upper[i] : ' ';
        if (plat::cp932::isLeadByte(c) && i + 1 < upper.size()) {
          ++i;  // a double-byte character ends a word and is none
          word.clear();
          continue;
        }
        if (c == '\'') quoted = !quoted;
        if (!quoted && isWordByte(c)) {
          word += c;
          continue;
        }
        EXPECT_EQ(refused.count(word), 0u) << version << " " << name << ": " << word;
        word.clear();
      }
    }
  }
}

// Every statement that writes text, in every version, on every database it
// serves: the characters come back byte for byte; and no text column of any
// schema is CHAR.
TEST_F(OutsideJis, EveryStatementThatWritesTextKeepsTheCharacters) {
  auto lib = library();
  auto dbs = vt_shipped::createDatabases(dir_);

  for (auto& [target, fresh] : dbs) {
    fb::Statement chars(fresh.db.get());
    chars.setSql(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_TYPE = 14");
    chars.execute();
    for (; !chars.eof(); chars.next()) ADD_FAILURE() << target << ": CHAR column " << chars.column(0).asText();
  }

  int roundTrips = 0;
  for (const auto& [version, map] : lib->versions()) {
    const auto run = [&](fb::Database& db, const std::string& name, const TextWrite& w, const std::string& text) {
      auto st = std::make_unique<fb::Statement>(&db);
      st->setSql(map->getSQL(name));
      st->prepare();
      bindAll(*st, w, text);
      st->execute();
      return st;
    };
    for (const auto& [name, text] : map->statements()) {
      for (const std::string& target : vt_shipped::databasesOfStatement(name, version)) {
        fb::Database& db = *dbs.at(target).db;
        const std::string where = version + " " + name + " on " + target;
        fb::Statement probe(&db);
        probe.setSql(text);
        probe.prepare();  // the prepare check reports statements that do not
        if (!writesText(probe)) continue;
        const TextWrite* w = findTextWrite(name);
        if (w == nullptr) {
          ADD_FAILURE() << where << " writes text and is missing from textWrites()";
          break;
        }
        try {
          for (const char* before : w->before) run(db, before, *w, kEarlier);
          run(db, name, *w, kOutsideJis);
          auto read = run(db, w->read, *w, kOutsideJis);
          ASSERT_FALSE(read->eof()) << where << ": " << w->read << " finds no row";
          for (std::size_t i = 0; i < probe.paramCount(); ++i) {
            fb::Param& p = probe.param(i);
            if (!isTextParam(p) || keyOf(*w, p.name())) continue;
            const fb::Column* c = read->findColumn(vt_shipped::columnOfParam(p.name()));
            if (c == nullptr) {
              ADD_FAILURE() << where << ": " << w->read << " does not return " << p.name();
              continue;
            }
            EXPECT_EQ(utf8(c->asText()), utf8(asBound(p, kOutsideJis))) << where << ": " << p.name();
            EXPECT_EQ(c->asText(), asBound(p, kOutsideJis)) << where << ": " << p.name() << " bytes";
          }
          ++roundTrips;
        } catch (const fb::EDatabaseError& e) {
          ADD_FAILURE() << where << ": " << utf8(e.message());
        }
        db.defaultTransaction().rollback();
      }
    }
  }
  EXPECT_GT(roundTrips, 0);
}

// The engine refuses some codes of the user-defined area and the IBM
// extensions (0xFB9A) even as parameters, depending on where they stand in
// the text. That is a limit of the database format: such a write fails with
// the program's database exception and stores nothing; a text the engine
// takes is stored byte for byte.
TEST_F(OutsideJis, ACodeTheEngineRefusesFailsTheWriteOpenly) {
  const std::string path = dir_.file("kiso.NSD");
  dbtest::createDatabase(path, "KisoTanka");
  dbtest::insertSysInformation(path, {});
  auto connecter = VantrelDBModuleV2::CDBConnecter::create();
  connecter->setFileName(path);
  connecter->login();
  VantrelDBModuleV2::CSQLAccess q(library());
  q.bindConnecter(connecter.get());
  const auto write = [&](const std::string& day, const char* column, const std::string& text) {
    q.close();
    q.setSQLByName("InsertPatchHistory");
    q.prepare();
    q.setParamByName("UpdateDate", day);
    q.setParamByName(column, text);
    q.execSQL();
    q.commitRetaining();
  };
  const auto stored = [&](const std::string& day, const char* column) {
    q.close();
    q.setSQL(std::string("SELECT ") + column + " FROM PatchHistory WHERE UpdateDate = :UpdateDate");
    q.prepare();
    q.setParamByName("UpdateDate", day);
    q.execSQL();
    return q.eof() ? std::string("<none>") : q.getFieldByName(column);
  };

  // Whether the engine refuses depends on where the code stands; either way
  // the text is never stored altered.
  const std::string texts[] = {"\xFB\x9A", "a\xFB\x9A", "\xFB\x9A" "b", "㎡\xFB\x9A\xFB\x9A", "\xFB\x9A①"};
  int day = 0;
  for (const char* column : {"Memo", "Messages"}) {  // VARCHAR, text BLOB
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(column) + " " + utf8(text));
      const std::string key = std::to_string(++day);
      bool refused = false;
      try {
        write(key, column, text);
      } catch (const CException& e) {
        refused = true;
        EXPECT_EQ(e.getLocation(), "CSQLAccess::execSQL");
        EXPECT_TRUE(plat::cp932::contains(e.getMessage(), "Malformed string")) << utf8(e.getMessage());
        q.rollback();
      }
      EXPECT_EQ(stored(key, column), refused ? "<none>" : text);
      if (text == "\xFB\x9A") {
        EXPECT_TRUE(refused);
      }
    }
    const std::string taken = std::string("taken ") + column;
    write(taken, column, kOutsideJis);
    EXPECT_EQ(stored(taken, column), kOutsideJis);
  }
  connecter->logout();
}

}  // namespace
