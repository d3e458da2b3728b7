#include "dataitems/CFieldCaption.h"

#include <iterator>

#include "platform/cp932.h"

namespace {

struct FieldEntry {
  int id;
  const char* name;
};

// Registration order matters only where a name is registered twice
// ("RefHash"), and there both registrations agree.
const FieldEntry kFields[] = {
    {1, "PKey"}, {2, "DBCode"}, {3, "DBCode2"}, {4, "GroupCode"}, {5, "DataCode"},
    {6, "LocateCode"}, {7, "LocateCode2"}, {8, "RefDBCode"}, {9, "RefGroupCode"},
    {10, "RefDataCode"}, {11, "ProductID"}, {13, "AuthorityCode"}, {14, "FormCode"},
    {15, "KisoTankaDB"}, {16, "KisoTankaDB2"}, {17, "KoujiKousyuDB"}, {18, "TankahyouDB"},
    {19, "OtherCode1"}, {20, "OtherCode2"}, {21, "Name"}, {22, "GroupName"}, {23, "Meisyou"},
    {24, "Kikaku"}, {25, "Tani"}, {26, "Suuryou"}, {27, "Tanka"}, {28, "Tanka2"}, {29, "Kingaku"},
    {30, "TaniSuuryou"}, {31, "Rate"}, {32, "Memo"}, {33, "RefMemo"}, {34, "Abstract"},
    {35, "UpdateDate"}, {36, "RowIndex"}, {37, "VDigit"}, {38, "VRound"}, {39, "MDigit"},
    {40, "MRound"}, {41, "Attribute"}, {42, "Material"}, {43, "MarketFlag"}, {44, "SpFlag"},
    {45, "DataType"}, {46, "Confidence"}, {47, "TreeLevel"}, {48, "LockFlag"}, {49, "Hash"},
    {50, "Protect"}, {51, "FormName"}, {52, "PaperSize"}, {53, "Orientation"}, {54, "LMargin"},
    {55, "RMargin"}, {56, "UMargin"}, {57, "BMargin"}, {58, "Format"}, {59, "Script"},
    {60, "GUIScript"}, {61, "GUIBin"}, {62, "DBCodeScript"}, {63, "GroupCodeScript"},
    {64, "DataCodeScript"}, {65, "LocateCodeScript"}, {66, "RefDBCodeScript"},
    {67, "RefGroupCodeScript"}, {68, "RefDataCodeScript"}, {69, "NameScript"},
    {70, "GroupNameScript"}, {71, "MeisyouScript"}, {72, "KikakuScript"}, {73, "TaniScript"},
    {74, "SuuryouScript"}, {75, "TankaScript"}, {76, "KingakuScript"}, {77, "TaniSuuryouScript"},
    {78, "RateScript"}, {79, "MemoScript"}, {80, "RefMemoScript"}, {81, "AbstractScript"},
    {82, "UpdateDateScript"}, {83, "RowIndexScript"}, {84, "VDigitScript"}, {85, "VRoundScript"},
    {86, "MDigitScript"}, {87, "MRoundScript"}, {88, "AttributeScript"}, {89, "MaterialScript"},
    {90, "MarketFlagScript"}, {91, "SpFlagScript"}, {92, "DataTypeScript"},
    {93, "ConfidenceScript"}, {94, "GUIBinSource"}, {95, "MasterFlag"}, {96, "LocateName"},
    {97, "GUIInitData"}, {98, "TanaCode"}, {99, "TanaLCode"}, {100, "TanaSCode"},
    {101, "SheetIdnex"}, {102, "UserKisoTankaDB"}, {103, "UserKoujiKousyuDB"},
    {104, "UserTankahyouDB"}, {105, "RefKisoTankaDB1"}, {106, "RefKisoTankaDB2"},
    {107, "RefTankahyouDB"}, {108, "RefKoujiKousyuDB"}, {109, "RefSyokeihiDB"},
    {110, "RefPrtFormatDB"}, {111, "RefLocateCode1"}, {112, "RefLocateCode2"}, {113, "FieldName"},
    {114, "FieldCode"}, {115, "Place"}, {116, "RoadRiverName"}, {117, "ChiefName"},
    {118, "Method"}, {119, "Sector"}, {120, "Genre"}, {121, "Substance"}, {122, "Kousyu"},
    {123, "Tiiki"}, {124, "BidDate"}, {125, "Koujihi"}, {126, "KoujihiA"}, {127, "Tyokkouhi"},
    {128, "TyokkouhiA"}, {129, "Tax"}, {130, "Sesetu"}, {131, "Sikyuuhin"}, {132, "ImageUp"},
    {133, "ImageUpT"}, {134, "Jogai"}, {135, "Syobun"}, {136, "JSyobun"}, {137, "Gassan"},
    {138, "Tokusyu"}, {139, "Maebarai"}, {140, "Hosei"}, {141, "Kasetuhi"}, {142, "KasetuhiT"},
    {143, "Junkoujihi"}, {144, "Genba"}, {145, "Genka"}, {146, "Kakaku"}, {147, "Ippann"},
    {148, "Ippann_Ctl"}, {149, "Ippann_Total"}, {150, "StartDate"}, {151, "EndDate"},
    {152, "OrderCode"}, {153, "OrderName"}, {154, "OrderNameL"}, {155, "OrderNameM"},
    {156, "OrderNameS"}, {157, "OrderMemo"}, {158, "ContractorCode"}, {159, "ContractorName"},
    {160, "ContractorMemo"}, {161, "Node"}, {162, "RefScript"}, {163, "Reserve"}, {164, "UVRound"},
    {165, "UMRound"}, {166, "MechVRound"}, {167, "MechMRound"}, {168, "UpdateState"},
    {169, "Icon"}, {170, "ExtFlag"}, {171, "UpdateFlag"}, {172, "CurrentRow"}, {173, "TaniName"},
    {174, "RoundList"}, {175, "KisoTankaCode"}, {176, "UserKisoTankaCode"},
    {177, "KoujiKousyuCode"}, {178, "TankahyouCode"}, {179, "SyokeihiCode"}, {180, "Layer"},
    {181, "ChdDataCode"}, {182, "Split"}, {183, "RefLocateCode"}, {184, "ParentCode"},
    {185, "UchiwakeCaption"}, {186, "TankahyouCaption"}, {187, "BkupTanka"}, {188, "FixedFlag"},
    {189, "WorksFlag"}, {190, "AuthorityName"}, {191, "IndexCaption"}, {192, "FileName"},
    {193, "Mode"}, {194, "NewName"}, {195, "NewRowINdex"}, {196, "SrcDBCode"}, {197, "DstDBCode"},
    {198, "SrcTanaCode"}, {199, "DstTanaCode"}, {200, "Caption"}, {201, "VR"}, {202, "MR"},
    {203, "CodeHistory"}, {204, "NewProductID"}, {205, "UPFlag"}, {206, "KingakuScriptScript"},
    {207, "RateScriptScript"}, {208, "TaniSuuryouScriptScript"}, {209, "TankaScriptScript"},
    {210, "Field"}, {211, "Data"}, {213, "$TableLoop"}, {214, "$VariableCap"}, {215, "$Variable"},
    {219, "IndexAttribute"}, {220, "Messages"}, {221, "ExeVersion"}, {222, "PatchNumber"},
    {223, "KisoTankaName1"}, {224, "KisoTankaName2"}, {225, "KoujiKousyuName"},
    {226, "TankahyouName"}, {227, "SyokeihiName"}, {228, "LocateName1"}, {229, "LocateName2"},
    {230, "PrtFormatName"}, {233, "ViewFlag"}, {235, "JobMode"}, {236, "Total"},
    {250, "RetLocateCode"}, {251, "RetLocateCode2"}, {260, "ResultCount"},
    {261, "InitTemplateName"}, {263, "Rule"}, {299, "Idx"}, {300, "Data1"}, {301, "Data2"},
    {302, "DBVersion"}, {303, "BuildDate"}, {304, "InstallDate"}, {305, "SysInformation"},
    {306, "SysData"}, {307, "GroupCodeL"}, {308, "GroupCodeM"}, {309, "GroupCodeS"}, {310, "ETB"},
    {311, "Notes"}, {312, "UsingCount"}, {313, "CellScript"}, {314, "SekouRyou"},
    {320, "MarkupFlag"}, {321, "UserMarkupFlag"}, {322, "UserFixedFlag"}, {323, "UserExtFlag"},
    {330, "RefProductID"}, {331, "RefGroupCodeL"}, {332, "RefGroupCodeM"}, {333, "RefGroupCodeS"},
    {334, "RefHash"}, {334, "RefHash"}, {340, "TyokkouRatio"}, {341, "KyoutuuRatio"},
    {342, "GenbaRatio"}, {343, "Value1"}, {344, "Value2"}, {345, "Value3"}, {346, "Datas"},
    {347, "LastEditDate"}, {349, "RptIndex"}, {350, "RptAttribute"}, {370, "SekouPackageCode"},
    {371, "RefSekouPackageDB"}, {372, "SekouPackageName"}, {373, "LTanka"}, {374, "BTanka"},
    {375, "KTanka"}, {376, "Percentage"}, {377, "CorPercentage"}, {378, "Section"},
    {379, "Combination"}, {380, "ItemCode"}, {381, "JokenCode"}, {382, "PRound"},
    {383, "RefItemCode"}, {384, "Source"}, {385, "Visible"}, {386, "CategoryL"},
    {387, "CategoryM"}, {388, "JokenText"}, {389, "Expression"}, {390, "BkupSuuryou"},
    {391, "MasterProductID"}, {392, "MasterGroupCodeL"}, {393, "MasterGroupCodeM"},
    {394, "MasterGroupCodeS"}, {395, "MasterDataCode"}, {396, "MasterHash"}, {397, "SnowFlag"},
    {398, "HSekouFlag"}, {399, "HourFlag"}, {400, "Enabled"}, {410, "AtariSekouryou"},
    {411, "SekouNissu"}, {430, "Block"}, {431, "Const"}, {432, "BlockNum"},
    {500, "ExeProductName"}, {501, "ExeProductVersion"}, {502, "ExeOriginalFilename"},
    {503, "ExeFileDescription"}, {504, "ExeFileVersion"}, {505, "ExeCompanyName"},
    {506, "ExeLegalCopyright"}, {507, "ExeLegalTrademarks"}, {508, "ExeInternalName"},
    {509, "ExePrivateBuild"}, {510, "ExeSpecialBuild"}, {511, "ExeComments"},
};

const FieldEntry kCaptions[] = {
    {23, "名称"}, {24, "規格"}, {25, "単位名"}, {26, "数量"}, {27, "単価"},
    {29, "金額"}, {30, "単位当り数量"}, {33, "備考"}, {34, "摘要"}, {191, "帳票番号"},
};

std::shared_ptr<CFieldCaption>& instanceSlot() {
  static std::shared_ptr<CFieldCaption> instance;
  return instance;
}

}  // namespace

CFieldCaption::CFieldCaption() {
  for (const FieldEntry& f : kFields) add(f.id, f.name);
  for (const FieldEntry& c : kCaptions) captions_[c.id] = c.name;
}

std::shared_ptr<CFieldCaption> CFieldCaption::getInstance() {
  std::shared_ptr<CFieldCaption>& slot = instanceSlot();
  if (!slot) slot = std::make_shared<CFieldCaption>();
  return slot;
}

void CFieldCaption::resetForTest() { instanceSlot().reset(); }

void CFieldCaption::add(int id, const std::string& name) {
  names_[id] = name;
  ids_[stx::ansistring_symbol(plat::cp932::toUpperAscii(name))] = id;
}

std::string CFieldCaption::getName(int id) const {
  auto it = names_.find(id);
  return it == names_.end() ? std::string() : it->second;
}

int CFieldCaption::getID(const std::string& name) const {
  if (name.empty()) return 0;
  auto key = stx::ansistring_symbol::lookup(plat::cp932::toUpperAscii(name));
  if (!key) return 0;
  auto it = ids_.find(*key);
  return it == ids_.end() ? 0 : it->second;
}

std::string CFieldCaption::getCaption(int id) const {
  auto it = captions_.find(id);
  return it == captions_.end() ? std::string() : it->second;
}

int CFieldCaption::getScriptField(int id) const {
  switch (id) {
    case 8:
    case 9:
    case 10:
    case 183:
    case 261:
      return id;
    case 26: return 74;
    case 27: return 75;
    case 29: return 76;
    case 30: return 77;
    case 31: return 78;
    case 74: return 217;
    case 75: return 209;
    case 76: return 206;
    case 77: return 208;
    case 78: return 207;
    case 187: return 216;
    default: return 0;
  }
}

void initializeFieldRegistry() {}
void finalizeFieldRegistry() {}
