/*
 * Exercises the process-wide field registry, which maps integer field ids to names, display
 * captions and script fields. getInstance hands out shared pointers to one registry. getID matches
 * a name ignoring ASCII case but not blanks and returns 0 when nothing matches; getName returns
 * empty text for an id that has no name. add lets a later registration of a name take over lookups
 * by that name. The names are kept as interned symbols, so the last cases check that failed
 * lookups leave the symbol pool alone and how symbols compare.
 */
#include "dataitems/CFieldCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dataitems/FieldIDs.h"
#include "platform/cp932.h"

namespace {

// Both calls return the same object, so a registration made through one pointer is seen through
// every other.
TEST(FieldCaption, OneRegistryPerProcess) {
  auto a = CFieldCaption::getInstance();
  auto b = CFieldCaption::getInstance();
  EXPECT_EQ(a.get(), b.get());
}

// Case is folded but blanks are not trimmed. Because 0 marks "not found", no registered field can
// use id 0.
TEST(FieldCaption, NameLookupIgnoresCaseButNotBlanks) {
  auto reg = CFieldCaption::getInstance();
  EXPECT_EQ(reg->getID("Meisyou"), 23);
  EXPECT_EQ(reg->getID("meisyou"), 23);
  EXPECT_EQ(reg->getID("MEISYOU"), 23);
  EXPECT_EQ(reg->getID(" Meisyou"), 0);
  EXPECT_EQ(reg->getID("Meisyou "), 0);
  EXPECT_EQ(reg->getID(""), 0);
  EXPECT_EQ(reg->getID("NoSuchField"), 0);
}

// Names match only as registered, with no correction: "SheetIdnex" resolves to 101, the usual
// spelling resolves to 0, and getName returns the registered casing.
TEST(FieldCaption, MisspelledNamesAreRegisteredAsSpelled) {
  auto reg = CFieldCaption::getInstance();
  EXPECT_EQ(reg->getID("SheetIdnex"), 101);
  EXPECT_EQ(reg->getID("sheetidnex"), 101);
  EXPECT_EQ(reg->getID("SheetIndex"), 0);
  EXPECT_EQ(reg->getID("NewRowINdex"), 195);
  EXPECT_EQ(reg->getID("newrowindex"), 195);
  EXPECT_EQ(reg->getName(195), "NewRowINdex");
}

// The list holds ids outside the registered range as well as gaps inside it.
TEST(FieldCaption, IdsWithoutNames) {
  auto reg = CFieldCaption::getInstance();
  for (int id : {-1, 0, 12, 212, 216, 217, 218, 237, 249, 264, 298, 360, 420, 421, 433, 499, 512})
    EXPECT_EQ(reg->getName(id), "") << id;
  EXPECT_EQ(reg->getName(334), "RefHash");
  EXPECT_EQ(reg->getName(1), "PKey");
  EXPECT_EQ(reg->getName(511), "ExeComments");
  EXPECT_EQ(reg->getName(213), "$TableLoop");
}

// The loop walks a range wider than the registry, so a name at an id outside 1..511 would be
// counted and flagged.
TEST(FieldCaption, RegisteredCountAndRoundTrip) {
  auto reg = CFieldCaption::getInstance();
  int count = 0;
  for (int id = -5; id <= 600; ++id) {
    std::string name = reg->getName(id);
    if (name.empty()) continue;
    ++count;
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 511);
    // Every registered name must resolve back to its own id when given as stored, lowered or
    // raised. Two registered names that differed only in ASCII case would therefore fail here.
    EXPECT_EQ(reg->getID(name), id) << name;
    EXPECT_EQ(reg->getID(plat::cp932::toLowerAscii(name)), id) << name;
    EXPECT_EQ(reg->getName(reg->getID(plat::cp932::toUpperAscii(name))), name);
  }
  // Exactly 316 of the ids from 1 to 511 carry a name.
  EXPECT_EQ(count, 316);
}

// Every field the database layer, the tables and the installer bind.
TEST(FieldCaption, FieldsBoundByTheDatabaseLayerResolveBothWays) {
  // Each pair here must resolve both ways and in either ASCII case, because the code that binds
  // fields looks them up by these names.
  const std::vector<std::pair<int, const char*>> bound = {
      {2, "DBCode"}, {5, "DataCode"}, {6, "LocateCode"}, {8, "RefDBCode"}, {10, "RefDataCode"},
      {11, "ProductID"}, {13, "AuthorityCode"}, {14, "FormCode"}, {21, "Name"},
      {22, "GroupName"}, {23, "Meisyou"}, {24, "Kikaku"}, {25, "Tani"}, {26, "Suuryou"},
      {27, "Tanka"}, {28, "Tanka2"}, {29, "Kingaku"}, {30, "TaniSuuryou"}, {31, "Rate"},
      {32, "Memo"}, {33, "RefMemo"}, {34, "Abstract"}, {35, "UpdateDate"}, {36, "RowIndex"},
      {38, "VRound"}, {40, "MRound"}, {41, "Attribute"}, {42, "Material"}, {45, "DataType"},
      {46, "Confidence"}, {47, "TreeLevel"}, {49, "Hash"}, {51, "FormName"},
      {52, "PaperSize"}, {53, "Orientation"}, {54, "LMargin"}, {55, "RMargin"},
      {56, "UMargin"}, {57, "BMargin"}, {58, "Format"}, {59, "Script"}, {60, "GUIScript"},
      {74, "SuuryouScript"}, {75, "TankaScript"}, {76, "KingakuScript"},
      {77, "TaniSuuryouScript"}, {78, "RateScript"}, {94, "GUIBinSource"},
      {95, "MasterFlag"}, {96, "LocateName"}, {97, "GUIInitData"}, {98, "TanaCode"},
      {99, "TanaLCode"}, {100, "TanaSCode"}, {105, "RefKisoTankaDB1"},
      {106, "RefKisoTankaDB2"}, {107, "RefTankahyouDB"}, {108, "RefKoujiKousyuDB"},
      {109, "RefSyokeihiDB"}, {110, "RefPrtFormatDB"}, {111, "RefLocateCode1"},
      {112, "RefLocateCode2"}, {118, "Method"}, {119, "Sector"}, {120, "Genre"},
      {121, "Substance"}, {150, "StartDate"}, {162, "RefScript"}, {163, "Reserve"},
      {170, "ExtFlag"}, {174, "RoundList"}, {180, "Layer"}, {181, "ChdDataCode"},
      {182, "Split"}, {183, "RefLocateCode"}, {185, "UchiwakeCaption"},
      {186, "TankahyouCaption"}, {187, "BkupTanka"}, {188, "FixedFlag"}, {189, "WorksFlag"},
      {191, "IndexCaption"}, {192, "FileName"}, {193, "Mode"}, {200, "Caption"},
      {220, "Messages"}, {221, "ExeVersion"}, {222, "PatchNumber"},
      {223, "KisoTankaName1"}, {224, "KisoTankaName2"}, {225, "KoujiKousyuName"},
      {226, "TankahyouName"}, {227, "SyokeihiName"}, {228, "LocateName1"},
      {229, "LocateName2"}, {230, "PrtFormatName"}, {235, "JobMode"}, {236, "Total"},
      {250, "RetLocateCode"}, {251, "RetLocateCode2"}, {261, "InitTemplateName"},
      {302, "DBVersion"}, {303, "BuildDate"}, {304, "InstallDate"}, {305, "SysInformation"},
      {306, "SysData"}, {307, "GroupCodeL"}, {308, "GroupCodeM"}, {309, "GroupCodeS"},
      {310, "ETB"}, {311, "Notes"}, {312, "UsingCount"}, {313, "CellScript"},
      {314, "SekouRyou"}, {320, "MarkupFlag"}, {321, "UserMarkupFlag"},
      {322, "UserFixedFlag"}, {323, "UserExtFlag"}, {330, "RefProductID"},
      {331, "RefGroupCodeL"}, {332, "RefGroupCodeM"}, {333, "RefGroupCodeS"},
      {343, "Value1"}, {346, "Datas"}, {347, "LastEditDate"}, {349, "RptIndex"},
      {373, "LTanka"}, {374, "BTanka"}, {375, "KTanka"}, {376, "Percentage"},
      {378, "Section"}, {379, "Combination"}, {380, "ItemCode"}, {381, "JokenCode"},
      {382, "PRound"}, {384, "Source"}, {385, "Visible"}, {386, "CategoryL"},
      {387, "CategoryM"}, {397, "SnowFlag"}, {398, "HSekouFlag"},
  };
  auto reg = CFieldCaption::getInstance();
  for (const auto& [id, name] : bound) {
    EXPECT_EQ(reg->getName(id), name) << id;
    EXPECT_EQ(reg->getID(name), id) << name;
    EXPECT_EQ(reg->getID(plat::cp932::toUpperAscii(name)), id) << name;
    EXPECT_EQ(reg->getID(plat::cp932::toLowerAscii(name)), id) << name;
  }
}

TEST(FieldCaption, ScriptFields) {
  auto reg = CFieldCaption::getInstance();
  // Each pair is (field, its script field). Value fields map to their script field, e.g. Suuryou
  // 26 to SuuryouScript 74. Some fields map to themselves (8, 9, 10, 183, 261), and a script field
  // maps on again (74 to 217, an id without a name). Fields with no mapping and unregistered ids
  // give 0.
  const std::vector<std::pair<int, int>> table = {
      {8, 8},     {9, 9},     {10, 10},   {26, 74},   {27, 75},   {29, 76},
      {30, 77},   {31, 78},   {74, 217},  {75, 209},  {76, 206},  {77, 208},
      {78, 207},  {183, 183}, {187, 216}, {261, 261}, {23, 0},    {0, 0},
      {217, 0},   {209, 0},   {-1, 0},
  };
  for (const auto& [id, script] : table) EXPECT_EQ(reg->getScriptField(id), script) << id;
}

// The fid constants must equal the registry's ids, so code that uses either one agrees.
TEST(FieldCaption, NamedIdConstantsAgreeWithTheRegistry) {
  auto reg = CFieldCaption::getInstance();
  EXPECT_EQ(reg->getID("Meisyou"), fid::Meisyou);
  EXPECT_EQ(reg->getID("SheetIdnex"), fid::SheetIdnex);
  EXPECT_EQ(reg->getID("SysData"), fid::SysData);
  EXPECT_EQ(reg->getID("CellScript"), fid::CellScript);
  EXPECT_EQ(reg->getID("ExeComments"), fid::ExeComments);
}

TEST(FieldCaption, Captions) {
  auto reg = CFieldCaption::getInstance();
  // Captions are double-byte display texts. A field without a caption, such as 28, gives empty
  // text.
  EXPECT_EQ(reg->getCaption(23), "名称");
  EXPECT_EQ(reg->getCaption(30), "単位当り数量");
  EXPECT_EQ(reg->getCaption(191), "帳票番号");
  EXPECT_EQ(reg->getCaption(28), "");
}

TEST(FieldCaption, LaterRegistrationOfANameWins) {
  // A registry built locally already holds the standard entries, as getName(23) shows. Adding
  // "meisyou" under 600 takes over lookups by name, while id 23 keeps its name until it is added
  // again.
  CFieldCaption reg;
  reg.add(600, "meisyou");
  EXPECT_EQ(reg.getID("Meisyou"), 600);
  EXPECT_EQ(reg.getName(23), "Meisyou");
  reg.add(23, "Other");
  EXPECT_EQ(reg.getName(23), "Other");
}

// getID must look names up without interning them. Otherwise each unknown name would add a symbol
// to the process-wide pool, where it stays.
TEST(FieldCaption, UnknownLookupsDoNotGrowTheSymbolSet) {
  auto reg = CFieldCaption::getInstance();
  std::size_t before = stx::ansistring_symbol::poolSize();
  for (int i = 0; i < 50; ++i) reg->getID("unknown-" + std::to_string(i));
  EXPECT_EQ(stx::ansistring_symbol::poolSize(), before);
}

// Symbols intern their text, so equal texts, however built, share one stored string. Equality and
// ordering are case-sensitive, a default symbol equals the symbol of empty text, and lookup finds
// only texts that are already interned without adding any.
TEST(Symbol, EqualTextsShareOneStoredCopy) {
  stx::ansistring_symbol a(std::string("Alpha"));
  stx::ansistring_symbol b("Al" + std::string("pha"));
  stx::ansistring_symbol c("alpha");
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_NE(a, c);  // case-sensitive
  EXPECT_TRUE(a < c || c < a);
  EXPECT_FALSE(a < b || b < a);
  EXPECT_EQ(stx::ansistring_symbol(), stx::ansistring_symbol(""));
  EXPECT_TRUE(stx::ansistring_symbol::lookup("Alpha").has_value());
  EXPECT_FALSE(stx::ansistring_symbol::lookup("never interned text 42").has_value());
}

}  // namespace
