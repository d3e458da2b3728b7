/*
 * Holds one settings file behind a process-wide shared instance and derives paths and account
 * values from it. getInstance creates the instance once. Its constructor loads the file, fills
 * missing account keys, writes the file back and, when writable, completes and creates the folder
 * settings; for a file that did not exist, setDefaults then writes every default. writeString is
 * refused in read-only mode, while overrideValue and resolvePaths reach the in-memory values in
 * either mode; save, also refused when read-only, puts the values on disk, and the destructor
 * saves once more.
 */
#include "foundation/CSysConfig.h"

#include <exception>

#include "foundation/AdminCredentials.h"
#include "foundation/CEnigma.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace cp = plat::cp932;
namespace fp = plat::path;

namespace {

constexpr const char* kDatabase = "Database";
constexpr const char* kFont = "Font";
constexpr const char* kColor = "Color";
constexpr const char* kCompany = "Company";
constexpr const char* kOther = "Other";

// Used both as the written default and as getUserName's fallback for a blank value.
constexpr const char* kDefaultUserName = "SYSDBA";
constexpr const char* kQuickSupportExe = "Halvidesk.exe";

// Empty until getInstance constructs an instance; releaseInstance empties it, while callers still
// holding the pointer keep the object alive.
std::shared_ptr<CSysConfig>& sharedInstance() {
  static std::shared_ptr<CSysConfig> inst;
  return inst;
}

// Folder keys completed by resolvePaths, in the order they are set up; the
// work folder (no key) comes between Temporary and SandBoxPath.
struct FolderKey {
  const char* section;
  const char* key;
  const char* folder;
};
// When a key is blank, its folder name is appended to the folder resolvePaths works from.
constexpr FolderKey kFoldersBeforeWorkSpace[] = {
    {kDatabase, "InitTemplatePath", "InitTemplate"},
    {kDatabase, "SysPath", "Sys"},
    {kDatabase, "Sys2Path", "Sys2"},
    {kDatabase, "ExTankaPath", "TankaExTable"},
    {kOther, "InbakoPath", "Inbako"},
    {kOther, "CSVTemplatePath", "CSVTemplate"},
    {kDatabase, "IndexCaptionPath", "IndexCaptionTemplate"},
    {kOther, "UpdatePatch", "UpdatePatch"},
    {kOther, "ExcelTemplate", "ExcelTemplate"},
    {kOther, "ResourcesPath", "Resources"},
    {kOther, "ResourcePath", "Resource"},
    {kOther, "SchemaPath", "Resources/Schema"},
    {kOther, "SQLLibPath", "Resources/SQLLib"},
    {kDatabase, "Temporary", "Temporary"},
};
constexpr FolderKey kFoldersAfterWorkSpace[] = {
    {kDatabase, "SandBoxPath", "SandBox"},
    {kOther, "GPCSVTemplatePath", "GPCSV"},
    {kOther, "XMLTemplatePath", "XMLTemplate"},
};

// Defaults of a new file after the account keys, in file order. A folder
// default is relative to the base folder; a text default is written as is.
struct Default {
  const char* section;
  const char* key;
  const char* value;
  bool underBase;
};
// Every folder key of the two tables except ExcelTemplate is set here, so resolvePaths later finds
// them set and only creates their folders.
constexpr Default kNewFileDefaults[] = {
    {kDatabase, "Temporary", "Temporary", true},
    {kDatabase, "InitTemplatePath", "InitTemplate", true},
    {kDatabase, "SysPath", "Sys", true},
    {kDatabase, "Sys2Path", "Sys2", true},
    {kDatabase, "ExTankaPath", "TankaExTable", true},
    {kDatabase, "IndexCaptionPath", "IndexCaptionTemplate", true},
    {kDatabase, "SandBoxPath", "SandBox", true},
    {kFont, "DefaultFontName", "ＭＳ ゴシック", false},
    {kFont, "DefaultFontSize", "9", false},
    {kColor, "BackColor", "FFFFFF", false},
    {kColor, "CursorColor", "DCFFAC", false},
    {kColor, "EvenColor", "ECFFAC", false},
    {kCompany, "CompanyName", "", false},
    {kCompany, "ZipCode", "", false},
    {kCompany, "Address", "", false},
    {kCompany, "TelNumber", "", false},
    {kCompany, "FaxNumber", "", false},
    {kOther, "InbakoPath", "Inbako", true},
    {kOther, "CSVTemplatePath", "CSVTemplate", true},
    {kOther, "WindowState", "2", false},
    {kOther, "ViewGUIInitData", "TRUE", false},
    {kOther, "ViewDai", "", false},
    {kOther, "AdjustDigit", "", false},
    {kOther, "NumberDigit", "4", false},
    {kOther, "SimMRound", "", false},
    {kOther, "AppMode", "", false},
    {kOther, "ControlPanel", "", false},
    {kOther, "TabControl", "TRUE", false},
    {kOther, "ViewUchiwakeTanka", "TRUE", false},
    {kOther, "UpdatePatch", "UpdatePatch", true},
    {kOther, "ViewTankaOnlySiki", "FALSE", false},
    {kOther, "SendingLayerMode", "0", false},
    {kOther, "TyouseihiName", "調整費", false},
    {kOther, "ResourcesPath", "Resources", true},
    {kOther, "ResourcePath", "Resource", true},
    {kOther, "SchemaPath", "Resources/Schema", true},
    {kOther, "SQLLibPath", "Resources/SQLLib", true},
    {kOther, "ChkVerupPath", "dravolin", true},
    {kOther, "GPCSVTemplatePath", "GPCSV", true},
    {kOther, "XMLTemplatePath", "XMLTemplate", true},
    {kOther, "SettingFixedFlagsByOverwriteSameKisoTankasFlas", "TRUE", false},
    {kOther, "CalcMode", "0", false},
};

// Lies in the program folder itself, not in the base folder, so a Bin folder is kept here.
std::string quickSupportDefault() { return fp::includeTrailingDelimiter(plat::programFolder()) + kQuickSupportExe; }

bool isBlank(std::string_view v) { return cp::trim(v).empty(); }

// The PassWord default: the administrator password enciphered. The cipher
// carries digits and lower-case letters only; a password with anything else
// is left out of the file, so that getPassWord falls back to the setting
// instead of handing out a mangled password.
std::string sealedAdminPassword() {
  const std::string password = AdminCredentials::adminPassword();
  std::string sealed = CEnigma(password).encode();
  return CEnigma(sealed).decode() == password ? sealed : std::string();
}

}  // namespace

// Only a last component named Bin, in any letter case, is dropped: such a folder gives its parent
// with a trailing delimiter, and any other folder comes back exactly as given.
std::string resolveBinFolder(std::string_view folder) {
  if (!cp::equalsIgnoreCase(fp::fileName(folder), "Bin")) return std::string(folder);
  return fp::includeTrailingDelimiter(fp::parent(folder));
}

// ---- lifetime ----

std::shared_ptr<CSysConfig> CSysConfig::getInstance(const std::string& folder, bool readOnly) {
  auto& inst = sharedInstance();
  // An existing instance is returned as is, and the folder and readOnly arguments of later calls
  // are ignored.
  if (inst) return inst;
  static constexpr const char* kWhere = "CSysConfig::getInstance";
  static constexpr const char* kFailed = "オブジェクトの生成に失敗しました。";

  const std::string path = fp::join(folder, kFileName);
  // Checked before construction, because the constructor of a writable instance saves the file and
  // so would make it exist.
  const bool existed = fp::fileExists(path);
  std::shared_ptr<CSysConfig> created;
  try {
    created.reset(new CSysConfig(path, readOnly));
  } catch (const std::exception&) {
    // Any standard exception from loading or saving becomes one file error; other exceptions pass
    // through unchanged.
    throw OtherFileException(kFailed, kWhere);
  }
  // Installed before setDefaults runs, so a failure there still leaves this instance shared.
  inst = created;
  if (!existed) {
    try {
      created->setDefaults();
    } catch (const std::exception&) {
      throw OtherFileException(kFailed, kWhere);
    }
  }
  return created;
}

std::shared_ptr<CSysConfig> CSysConfig::instance() { return sharedInstance(); }

void CSysConfig::releaseInstance() { sharedInstance().reset(); }

bool CSysConfig::existsIn(const std::string& folder) { return fp::fileExists(fp::join(folder, kFileName)); }

CSysConfig::CSysConfig(std::string filePath, bool readOnly)
    : ini_(std::move(filePath)), base_(resolveBinFolder(plat::programFolder())), readOnly_(readOnly) {
  ini_.load();
  // Every writable opening resets the two colours (a new file then gets the
  // cursor colour of its defaults instead).
  writeString(kColor, "BackColor", "FFFFFF");
  writeString(kColor, "CursorColor", "BCC5FE");
  // Account keys are filled and saved before resolvePaths runs, so the folder values it adds reach
  // the disk only with a later save, such as the destructor's.
  fillIfEmpty(false);
  if (isBlank(readString(kOther, "QuickSupportExePath")))
    writeString(kOther, "QuickSupportExePath", quickSupportDefault());
  save();
  if (!readOnly_) resolvePaths(base_);
}

CSysConfig::~CSysConfig() {
  try {
    save();
  } catch (...) {
    // Nothing to report to from a destructor; the values were in memory only.
  }
}

// ---- raw access ----

std::string CSysConfig::readString(std::string_view section, std::string_view key) const {
  return ini_.readString(section, key);
}

void CSysConfig::writeString(std::string_view section, std::string_view key, std::string_view value) {
  // Refused silently in read-only mode. overrideValue below writes in either mode, but in
  // read-only mode its value never reaches the file, because save is refused too.
  if (readOnly_) return;
  ini_.writeString(section, key, value);
}

void CSysConfig::overrideValue(std::string_view section, std::string_view key, std::string_view value) {
  ini_.writeString(section, key, value);
}

void CSysConfig::save() {
  if (readOnly_) return;
  ini_.save();
}

// ---- defaults ----

void CSysConfig::fillIfEmpty(bool force) {
  // Every write below is refused when read-only; do not even work out the
  // password default then.
  if (readOnly_) return;
  // The default is built only when it is written: force rewrites all five keys, and otherwise only
  // blank ones are touched.
  auto fill = [&](const char* key, auto makeDefault) {
    if (force || isBlank(readString(kDatabase, key))) writeString(kDatabase, key, makeDefault());
  };
  fill("UserName", [] { return std::string(kDefaultUserName); });
  fill("PassWord", sealedAdminPassword);
  fill("Default", [] { return std::string("TRUE"); });
  fill("Server", [] { return std::string("localhost"); });
  fill("DBPath", [&] { return base_; });
}

void CSysConfig::setDefaults() {
  fillIfEmpty(true);
  if (!readOnly_) {
    // Every key of the table is written whatever the file holds, then the quick support path is
    // reset as well.
    for (const auto& d : kNewFileDefaults)
      writeString(d.section, d.key, d.underBase ? underBase(d.value) : std::string(d.value));
    writeString(kOther, "QuickSupportExePath", quickSupportDefault());
  }
  save();
  // Runs after the defaults, so it only fills ExcelTemplate, creates the folders and rewrites
  // ChkVerupPath.
  if (!readOnly_) resolvePaths(base_);
}

void CSysConfig::resolvePaths(const std::string& folder) {
  // A folder whose last part is Bin is replaced by its parent, then a trailing delimiter is
  // ensured; e.g. for such a folder, Sys becomes the Sys folder inside its parent.
  const std::string f = fp::includeTrailingDelimiter(resolveBinFolder(folder));

  // The values below land in memory in both modes; nothing is saved here.
  struct LiftReadOnly {
    bool& flag;
    bool saved;
    // Clears the flag for this scope and restores it on every exit, exceptions included, so
    // writeString does write the blank keys.
    explicit LiftReadOnly(bool& target) : flag(target), saved(target) { flag = false; }
    ~LiftReadOnly() { flag = saved; }
  } lift(readOnly_);

  auto setUp = [&](const FolderKey& k) {
    std::string value = readString(k.section, k.key);
    // Only a blank key is filled; a configured value is kept, but its folder is created either
    // way.
    if (isBlank(value)) {
      value = f + k.folder;
      writeString(k.section, k.key, value);
    }
    const std::string dir = fp::fromConfigured(value);
    if (!fp::directoryExists(dir)) fp::forceDirectories(dir);  // a failure is skipped silently
  };
  for (const auto& k : kFoldersBeforeWorkSpace) setUp(k);
  // The work folder always lies under the base folder, whatever folder this call was given, and is
  // never stored in the file.
  if (const std::string ws = getWorkSpacePath(); !fp::directoryExists(ws)) fp::forceDirectories(ws);
  for (const auto& k : kFoldersAfterWorkSpace) setUp(k);

  // Unlike the keys above, this value is rewritten every time.
  writeString(kOther, "ChkVerupPath", f + "dravolin");
}

// ---- derived values ----

std::string CSysConfig::underBase(std::string_view name) const {
  return fp::includeTrailingDelimiter(base_) + std::string(name);
}

std::string CSysConfig::getUserName() const {
  std::string v = cp::trim(readString(kDatabase, "UserName"));
  return v.empty() ? std::string(kDefaultUserName) : v;
}

std::string CSysConfig::getPassWord() const {
  std::string v = cp::trim(readString(kDatabase, "PassWord"));
  // A blank setting gives the administrator password in plain form; any other value is deciphered.
  if (v.empty()) return AdminCredentials::adminPassword();
  return CEnigma(v).decode();
}

std::string CSysConfig::getDatabasePath() const {
  // The DBPath setting is trimmed before conversion, and Database is always appended to it.
  std::string db = fp::fromConfigured(cp::trim(readString(kDatabase, "DBPath")));
  return fp::includeTrailingDelimiter(db) + "Database";
}

std::string CSysConfig::databaseSubPath(std::string_view kind) const {
  // e.g. getKisoTankaPath gives the DBPath folder, then Database, then KisoTanka, joined by
  // delimiters.
  return fp::includeTrailingDelimiter(getDatabasePath()) + std::string(kind);
}

std::string CSysConfig::getKisoTankaPath() const { return databaseSubPath("KisoTanka"); }
std::string CSysConfig::getKoujiKousyuPath() const { return databaseSubPath("KoujiKousyu"); }
std::string CSysConfig::getTankahyouPath() const { return databaseSubPath("Tankahyou"); }
std::string CSysConfig::getSyokeihiPath() const { return databaseSubPath("Syokeihi"); }
std::string CSysConfig::getSekouPackagePath() const { return databaseSubPath("SekouPackage"); }
std::string CSysConfig::getReportPath() const { return databaseSubPath("Report"); }

// Read untrimmed and without the expansion that getSandBoxPath applies.
std::string CSysConfig::getSchemaPath() const { return fp::fromConfigured(readString(kOther, "SchemaPath")); }

std::string CSysConfig::getSQLLibPath() const { return fp::fromConfigured(readString(kOther, "SQLLibPath")); }

std::string CSysConfig::getSandBoxPath() const {
  // An empty setting stays empty: expanding it would name the current folder.
  std::string v = readString(kDatabase, "SandBoxPath");
  if (v.empty()) return {};
  return fp::expand(fp::fromConfigured(v));
}

std::string CSysConfig::getWorkSpacePath() const { return underBase("WorkSpace"); }
