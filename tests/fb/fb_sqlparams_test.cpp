#include <gtest/gtest.h>

#include "platform/fb/fb_sqlparams.h"

namespace {

struct RewriteCase {
  const char* sql;
  const char* expected;
  std::vector<std::string> names;
};

TEST(RewriteNamedParams, PlaceholdersOnlyOutsideLiteralsIdentifiersAndComments) {
  const RewriteCase cases[] = {
      {"SELECT * FROM T WHERE ID = :Id", "SELECT * FROM T WHERE ID = ?", {"Id"}},
      {"INSERT INTO T (A,B) VALUES (:A,:b_2$)", "INSERT INTO T (A,B) VALUES (?,?)", {"A", "b_2$"}},
      {"UPDATE T SET A=:X WHERE B=:X OR C=?", "UPDATE T SET A=? WHERE B=? OR C=?", {"X", "X", ""}},
      {"SELECT ':No' FROM T WHERE A=:Yes", "SELECT ':No' FROM T WHERE A=?", {"Yes"}},
      {"SELECT 'it''s :No' || :Yes FROM T", "SELECT 'it''s :No' || ? FROM T", {"Yes"}},
      {"SELECT \"a:No\" FROM T", "SELECT \"a:No\" FROM T", {}},
      {"SELECT A -- :No ?\nFROM T WHERE B=:Yes", "SELECT A -- :No ?\nFROM T WHERE B=?", {"Yes"}},
      {"SELECT /* :No ? */ A FROM T", "SELECT /* :No ? */ A FROM T", {}},
      {"SELECT A FROM T WHERE B = ': '", "SELECT A FROM T WHERE B = ': '", {}},
      {"SELECT A FROM T WHERE B = :", "SELECT A FROM T WHERE B = :", {}},
      // "表" and "ソ" end in 0x5C; inside a literal a following quote still
      // closes it, and the name after it is found.
      {"SELECT '表ソ' FROM T WHERE A=:表名", "SELECT '表ソ' FROM T WHERE A=?", {"表名"}},
      {"SELECT A FROM T WHERE B=:P)", "SELECT A FROM T WHERE B=?)", {"P"}},
      // A lone lead byte belongs to no name and takes no byte with it.
      {"VALUES (:A\x81,:B)", "VALUES (?\x81,?)", {"A", "B"}},
      {"SELECT 'open", "SELECT 'open", {}},
      {"/* open", "/* open", {}},
  };
  for (const auto& c : cases) {
    const fb::RewrittenSql r = fb::rewriteNamedParams(c.sql);
    EXPECT_EQ(r.sql, c.expected) << c.sql;
    EXPECT_EQ(r.names, c.names) << c.sql;
  }
}

}  // namespace
