/*
 * Checks fb::Statement against the fixture's table T. The tests cover named parameters matched by
 * name without regard to case and bound once for all their occurrences, values kept between
 * executions, NULLs, parameter metadata from prepare, large text blobs, CP932 byte round trips,
 * texts the engine refuses, and conversions of numbers, dates and times. Parameters are set after
 * prepare and before execute. Columns are read from the current row, which execute and next move
 * through until eof.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fb/fb_errors.h"
#include "tests/fb/fb_fixture.h"

namespace {

using fb_test::FbTest;

// :Name and :name count as one parameter, so the seven placeholders give six parameters, and NAME
// and NOTE both receive the same text.
TEST_F(FbTest, NamedParametersBindEveryOccurrenceAndColumnsReadBack) {
  createDb();
  fb::Statement ins(&db_);
  // :Name twice, :Qty once; names compare without regard to case.
  ins.setSql(
      "INSERT INTO T (ID, NAME, NOTE, QTY, RATE, D, MEMO) "
      "VALUES (:Id, :Name, :name, :Qty, :Rate, :D, :Memo)");
  ins.prepare();
  ASSERT_EQ(ins.paramCount(), 6u);
  EXPECT_EQ(ins.paramByName("NAME").occurrences(), 2);
  ins.paramByName("id").setInt64(1);
  ins.paramByName("Name").setText("表ソ");
  ins.paramByName("Qty").setText("12.5");
  ins.paramByName("Rate").setDouble(0.1);
  ins.paramByName("D").setText("2024/01/31");
  ins.paramByName("Memo").setText("メモ\r\n表");
  ins.execute();
  EXPECT_EQ(ins.rowsAffected(), 1);
  // Values persist across executions: only the key changes.
  ins.paramByName("Id").setText("2");
  ins.paramByName("Qty").setText("-0.05");
  ins.execute();

  fb::Statement sel(&db_);
  sel.setSql("SELECT ID, NAME, NOTE, QTY, RATE, D, MEMO, CODE FROM T ORDER BY ID");
  sel.execute();
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.columnCount(), 8u);
  EXPECT_EQ(sel.column(0).asInt64(), 1);
  EXPECT_EQ(sel.columnByName("name").asText(), "表ソ");
  EXPECT_EQ(sel.columnByName("Note").asText(), "表ソ");
  EXPECT_EQ(sel.columnByName("QTY").asText(), "12.5");
  EXPECT_DOUBLE_EQ(sel.columnByName("QTY").asNumber(), 12.5);
  EXPECT_EQ(sel.columnByName("RATE").asText(), "0.1");
  EXPECT_EQ(sel.columnByName("D").asText(), "2024/01/31");
  EXPECT_DOUBLE_EQ(sel.columnByName("D").asNumber(), 45322.0);
  EXPECT_EQ(sel.columnByName("MEMO").asText(), "メモ\r\n表");
  // CODE is absent from the insert, so it is NULL, and a NULL reads as empty text.
  EXPECT_TRUE(sel.columnByName("CODE").isNull());
  EXPECT_EQ(sel.columnByName("CODE").asText(), "");
  sel.next();
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.column(0).asText(), "2");
  EXPECT_EQ(sel.columnByName("QTY").asText(), "-0.05");
  sel.next();
  EXPECT_TRUE(sel.eof());
  // A further next at eof does nothing, and eof stays true.
  sel.next();  // past the end: stays at eof
  EXPECT_TRUE(sel.eof());
  // findColumn returns nullptr for an unknown name, whereas columnByName throws.
  EXPECT_EQ(sel.findColumn("NOPE"), nullptr);
  EXPECT_THROW(sel.columnByName("NOPE"), fb::EClientError);
  // Past the last row there is no current row, so reading any column throws.
  EXPECT_THROW(sel.column(0).asText(), fb::EClientError);  // no current row
}

TEST_F(FbTest, EmptyResultIsEofRightAfterExecute) {
  createDb();
  fb::Statement sel(&db_);
  sel.setSql("SELECT ID FROM T WHERE ID = :Id");
  sel.prepare();
  sel.paramByName("Id").setInt64(99);
  sel.execute();
  // A query with no rows is open and at eof straight after execute. close ends the cursor but
  // keeps the statement prepared, ready for another execute.
  EXPECT_TRUE(sel.eof());
  EXPECT_TRUE(sel.isOpen());
  sel.close();
  EXPECT_FALSE(sel.isOpen());
  EXPECT_TRUE(sel.prepared());
}

TEST_F(FbTest, NullsAndUnboundParameters) {
  createDb();
  fb::Statement ins(&db_);
  ins.setSql("INSERT INTO T (ID, NAME, QTY, D, MEMO, NOTE) VALUES (:Id, :Name, :Qty, :D, :Memo, :Note)");
  ins.prepare();
  ins.paramByName("Id").setInt64(1);
  ins.paramByName("Name").setText("x");
  // setNull after setText makes the value NULL again.
  ins.paramByName("Name").setNull();  // back to NULL
  ins.paramByName("Note").setText("");  // an empty text is no NULL
  EXPECT_TRUE(ins.paramByName("Qty").isNull());  // never bound
  ins.execute();
  fb::Statement sel(&db_);
  sel.setSql("SELECT NAME, QTY, D, MEMO, NOTE FROM T");
  sel.execute();
  ASSERT_FALSE(sel.eof());
  // NAME, QTY, D and MEMO come back NULL and read as empty text and 0. NOTE, bound to an empty
  // text, is not NULL.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(sel.column(i).isNull()) << sel.column(i).name();
    EXPECT_EQ(sel.column(i).asText(), "");
    EXPECT_EQ(sel.column(i).asNumber(), 0.0);
  }
  EXPECT_FALSE(sel.column(4).isNull());
  EXPECT_EQ(sel.column(4).asText(), "");
}

TEST_F(FbTest, ParameterMetadataFromThePreparedStatement) {
  createDb();
  fb::Statement s(&db_);
  // The trailing positional ? is the sixth parameter. It has an empty name and can be reached only
  // through param(5).
  s.setSql("UPDATE T SET NAME = :Name, CODE = :Code, MEMO = :Memo, QTY = :Qty, D = :D WHERE ID = ?");
  s.prepare();
  ASSERT_EQ(s.paramCount(), 6u);
  const fb::Param& name = s.paramByName("Name");
  EXPECT_EQ(name.type(), fb::SqlType::VarChar);
  EXPECT_EQ(name.declaredSize(), 20);  // 10 characters of up to 2 bytes
  EXPECT_EQ(s.paramByName("Code").type(), fb::SqlType::Char);
  EXPECT_EQ(s.paramByName("Code").declaredSize(), 10);
  EXPECT_TRUE(s.paramByName("Memo").isBlob());
  EXPECT_TRUE(s.paramByName("Memo").isTextBlob());
  EXPECT_EQ(s.paramByName("Memo").declaredSize(), 0);
  // NUMERIC(15,2) is described as a BigInt with scale -2.
  EXPECT_EQ(s.paramByName("Qty").type(), fb::SqlType::BigInt);
  EXPECT_EQ(s.paramByName("Qty").scale(), -2);
  EXPECT_TRUE(fb::isNumericType(s.paramByName("Qty").type()));
  EXPECT_TRUE(fb::isDateTimeType(s.paramByName("D").type()));
  EXPECT_EQ(s.param(5).name(), "");
  EXPECT_EQ(s.param(5).type(), fb::SqlType::Integer);
  // An empty name matches nothing, not even the unnamed parameter.
  EXPECT_EQ(s.findParam(""), nullptr);
  EXPECT_EQ(s.findParam("Missing"), nullptr);
  EXPECT_THROW(s.paramByName("Missing"), fb::EClientError);
  EXPECT_EQ(s.kind(), fb::StatementKind::Update);
}

TEST_F(FbTest, LargeTextBlobRoundTrip) {
  createDb();
  std::string big;
  while (big.size() < 100000) big += "表ソ予定abc\n";
  run("INSERT INTO T (ID, MEMO) VALUES (1, :Memo)", {{"Memo", big.c_str()}});
  fb::Statement sel(&db_);
  sel.setSql("SELECT MEMO FROM T");
  sel.execute();
  EXPECT_EQ(sel.column(0).asText(), big);
}

// The layer sends texts unchanged and leaves every check to the engine: a
// text over the declared byte length, a malformed CP932 sequence, a
// character the target column's character set cannot hold, a non-number
// for a number each raise the engine's error; nothing is cut or replaced.
TEST_F(FbTest, TextsTheEngineRefusesRaiseItsErrors) {
  createDb();
  // U uses UTF8, so a CP932 character with no Unicode form can be sent toward another character
  // set.
  db_.executeImmediate("ALTER TABLE T ADD U VARCHAR(10) CHARACTER SET UTF8");
  struct Case {
    const char* column;
    const char* text;
    long sqlCode;
    const char* messagePart;
  } cases[] = {
      // 11 double-byte characters = 22 bytes into VARCHAR(10) = 20 bytes.
      {"NAME", "表表表表表表表表表表表", -303, "string right truncation"},
      {"NAME", "\x81", -303, "Malformed string"},
      // IBM extension "ⅰ" has no Unicode form in SJIS_0208.
      {"U", "\xFA\x40", -802, "Cannot transliterate character between character sets"},
      {"QTY", "abc", -303, "conversion error from string"},
      {"QTY", "", -303, "conversion error from string"},
  };
  // Each case gets its own key, so only the tested column's value can cause the error.
  int id = 1;
  for (const auto& c : cases) {
    try {
      fb::Statement s(&db_);
      s.setSql(std::string("INSERT INTO T (ID, ") + c.column + ") VALUES (:Id, :V)");
      s.prepare();
      s.paramByName("Id").setInt64(id++);
      s.paramByName("V").setText(c.text);
      s.execute();
      ADD_FAILURE() << "no error for " << c.column << " " << c.text;
    } catch (const fb::EDatabaseError& e) {
      EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.message();
      EXPECT_NE(e.message().find(c.messagePart), std::string::npos) << e.message();
    }
  }
  // None of the refused inserts leaves a row behind.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM T"), "0");
}

// CP932 texts travel as bytes: "表" and "ソ" (trail byte 0x5C), an NEC
// special character and an IBM extension come back unchanged from VARCHAR
// and text BLOB columns of SJIS_0208.
TEST_F(FbTest, Cp932TextsRoundTripUnchanged) {
  createDb();
  // ":Name" as data checks that a placeholder-like text is sent as a value and not read as a
  // parameter.
  const std::string texts[] = {"表", "ソ", "表\\ソ'\"", "①纊\xFA\x40", "ｱｲｳ", ":Name"};
  int id = 1;
  for (const auto& t : texts) {
    fb::Statement ins(&db_);
    ins.setSql("INSERT INTO T (ID, NAME, MEMO) VALUES (:Id, :Text, :Text)");
    ins.prepare();
    ins.paramByName("Id").setInt64(id);
    ins.paramByName("Text").setText(t);
    ins.execute();
    fb::Statement sel(&db_);
    // The WHERE compares the stored NAME with the same bytes, so a row is found only when the text
    // was stored unchanged.
    sel.setSql("SELECT NAME, MEMO FROM T WHERE ID = :Id AND NAME = :Text");
    sel.prepare();
    sel.paramByName("Id").setInt64(id);
    sel.paramByName("Text").setText(t);
    sel.execute();
    ASSERT_FALSE(sel.eof()) << t;
    EXPECT_EQ(sel.column(0).asText(), t);
    EXPECT_EQ(sel.column(1).asText(), t);
    ++id;
  }
  // Literals of the statement text travel the same way.
  EXPECT_EQ(scalar("SELECT '表ソ' || ' :x' FROM RDB$DATABASE"), "表ソ :x");
}

TEST_F(FbTest, NumberAndDateConversions) {
  createDb();
  fb::Statement ins(&db_);
  ins.setSql("INSERT INTO T (ID, QTY, RATE, D, NAME) VALUES (:Id, :Qty, :Rate, :D, :Name)");
  ins.prepare();
  ins.paramByName("Id").setText("7");
  ins.paramByName("Qty").setInt64(-3);
  // The engine parses the text into the double column, so 1.5E3 reads back as "1500".
  ins.paramByName("Rate").setText("1.5E3");
  // A date given with dashes reads back with slashes.
  ins.paramByName("D").setText("1999-12-31");
  ins.paramByName("Name").setDouble(2.25);  // a number into a text column
  ins.execute();
  fb::Statement sel(&db_);
  sel.setSql("SELECT ID, QTY, RATE, D, NAME, CAST('2024-02-29 13:05:09' AS TIMESTAMP) TS,"
             " CAST('2024-02-29' AS TIMESTAMP) T0, CAST('07:08:09' AS TIME) TM, 1.10 N FROM T");
  sel.execute();
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.columnByName("ID").asInt64(), 7);
  EXPECT_EQ(sel.columnByName("QTY").asText(), "-3");
  EXPECT_EQ(sel.columnByName("QTY").asInt64(), -3);
  EXPECT_EQ(sel.columnByName("RATE").asText(), "1500");
  EXPECT_EQ(sel.columnByName("D").asText(), "1999/12/31");
  EXPECT_EQ(sel.columnByName("NAME").asText(), "2.25");
  EXPECT_DOUBLE_EQ(sel.columnByName("NAME").asNumber(), 2.25);
  EXPECT_EQ(sel.columnByName("TS").asText(), "2024/02/29 13:05:09");
  // A timestamp with no time of day reads as the date alone.
  EXPECT_EQ(sel.columnByName("T0").asText(), "2024/02/29");
  EXPECT_EQ(sel.columnByName("TM").asText(), "07:08:09");
  // The literal 1.10 is a scaled number, and its trailing zero is cut on reading.
  EXPECT_EQ(sel.columnByName("N").asText(), "1.1");
  EXPECT_EQ(sel.columnByName("ts").type(), fb::SqlType::Timestamp);
}

// Scaled integers read as exact decimals, trailing zeros of the fraction cut;
// read into one reused text, each value replaces the last whole.
TEST_F(FbTest, ScaledNumbersAsExactDecimalTexts) {
  createDb();
  const struct {
    const char* cast;
    const char* text;
  } cases[] = {
      {"CAST('-922337203685477.5808' AS NUMERIC(18,4))", "-922337203685477.5808"},
      {"CAST('0' AS NUMERIC(18,4))", "0"},
      {"CAST('-0.0001' AS NUMERIC(18,4))", "-0.0001"},
      {"CAST('12.5000' AS NUMERIC(18,4))", "12.5"},
      {"CAST('100' AS NUMERIC(9,2))", "100"},
      {"CAST('0.05' AS NUMERIC(4,3))", "0.05"},
      {"CAST('-32768' AS SMALLINT)", "-32768"},
      {"CAST('9223372036854775807' AS BIGINT)", "9223372036854775807"},
      {"CAST('-9223372036854775808' AS BIGINT)", "-9223372036854775808"},
      {"CAST('4294967295' AS BIGINT)", "4294967295"},
      {"CAST('-4294967296' AS BIGINT)", "-4294967296"},
      {"CAST('-2147483648' AS INTEGER)", "-2147483648"},
      {"CAST(NULL AS NUMERIC(18,4))", ""},
  };
  std::string sql = "SELECT ";
  // Every cast goes into one SELECT from RDB$DATABASE, so a single row holds them all and column i
  // matches cases[i]. Only the first cast gets no leading comma.
  for (const auto& c : cases) sql += std::string(&c == cases ? "" : ", ") + c.cast;
  fb::Statement sel(&db_);
  sel.setSql(sql + " FROM RDB$DATABASE");
  sel.execute();
  ASSERT_FALSE(sel.eof());
  // text starts longer than every expected value, so readText must replace it whole rather than
  // overwrite only its front.
  std::string text = "a text longer than any of the values, to be replaced";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The last case is NULL and must read as empty text through both asText and readText.
    EXPECT_EQ(sel.column(i).asText(), cases[i].text) << cases[i].cast;
    sel.column(i).readText(text);
    EXPECT_EQ(text, cases[i].text) << cases[i].cast;
  }
}

}  // namespace
