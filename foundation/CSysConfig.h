#pragma once
// The product configuration "SEKISAN.CFG" of one installation folder, held
// in memory, with a default for every key it knows. Process-wide: one shared
// instance, released before the configuration of another folder is opened.
//
// In the read-only mode the file on disk is never written; overrideValue and
// resolvePaths still change the values in memory.
//
// Path values may have been written with "\" delimiters; the path getters
// return them with "/".
#include <memory>
#include <string>
#include <string_view>

#include "foundation/CIniFile.h"

// The folder rule: a last component "Bin" (any case) stands for its parent,
// which is then returned with a trailing delimiter. A folder that ends with a
// delimiter has an empty last component and is returned unchanged.
std::string resolveBinFolder(std::string_view folder);

class CSysConfig {
 public:
  static constexpr const char* kFileName = "SEKISAN.CFG";

  // The shared configuration. When none exists one is created over
  // folder/SEKISAN.CFG with the given mode (defaults applied when the file is
  // missing); otherwise the existing one is returned and the arguments are
  // ignored. Platform failures raise OtherFileException.
  static std::shared_ptr<CSysConfig> getInstance(const std::string& folder, bool readOnly);
  // The shared configuration, possibly empty; never creates one.
  static std::shared_ptr<CSysConfig> instance();
  // Empties the shared instance; holders of copies keep theirs.
  static void releaseInstance();
  static bool existsIn(const std::string& folder);

  CSysConfig(const CSysConfig&) = delete;
  CSysConfig& operator=(const CSysConfig&) = delete;
  // Saves a writable configuration; failures are swallowed here.
  ~CSysConfig();

  // Raw access. readString gives the stored value untrimmed, empty when absent.
  std::string readString(std::string_view section, std::string_view key) const;
  void writeString(std::string_view section, std::string_view key, std::string_view value);  // not when read-only
  void overrideValue(std::string_view section, std::string_view key, std::string_view value);  // every mode, never saved when read-only
  void save();  // not when read-only; raises plat::EInOutError

  // Defaults of the Database account keys, written when forced or empty.
  void fillIfEmpty(bool force);
  // Every default of a new file; saved, then the folders set up when writable.
  void setDefaults();
  // Fills the empty folder keys against folder (after the Bin rule), creates
  // the folders and points ChkVerupPath at the folder. Changes memory in both
  // modes; saves nothing.
  void resolvePaths(const std::string& folder);

  std::string getUserName() const;
  // Deciphered PassWord; the administrator password when none is stored.
  // Never log or show the result.
  std::string getPassWord() const;
  std::string getDatabasePath() const;
  std::string getKisoTankaPath() const;
  std::string getKoujiKousyuPath() const;
  std::string getTankahyouPath() const;
  std::string getSyokeihiPath() const;
  std::string getSekouPackagePath() const;
  std::string getReportPath() const;
  std::string getSchemaPath() const;
  std::string getSQLLibPath() const;
  std::string getSandBoxPath() const;
  std::string getWorkSpacePath() const;

  bool isReadOnly() const { return readOnly_; }
  const std::string& getFileName() const { return ini_.path(); }
  // The program's folder after the Bin rule.
  const std::string& getBaseFolder() const { return base_; }

 private:
  CSysConfig(std::string filePath, bool readOnly);

  // Base folder with a delimiter, then name.
  std::string underBase(std::string_view name) const;
  std::string databaseSubPath(std::string_view kind) const;

  CIniFile ini_;
  std::string base_;
  bool readOnly_;
};
