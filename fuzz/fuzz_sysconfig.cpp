// Configuration file "SEKISAN.CFG", opened read-only: any file opens, every
// getter answers without failing (the stored password included), and every
// stored non-blank value reads as the INI parser reads it.
#include "foundation/CException.h"
#include "foundation/CIniFile.h"
#include "foundation/CSysConfig.h"
#include "fuzz/fuzz_support.h"
#include "platform/cp932.h"

void fuzzOne(std::string_view data) {
  const std::string& folder = fuzz::scratchFolder();
  fuzz::writeBytes(folder + "/" + CSysConfig::kFileName, data);
  CIniFile plain;
  plain.loadFromText(data);

  CSysConfig::releaseInstance();
  const auto config = CSysConfig::getInstance(folder, true);
  FUZZ_CHECK(config->isReadOnly());
  config->getUserName();
  config->getPassWord();
  for (auto getter : {&CSysConfig::getDatabasePath, &CSysConfig::getKisoTankaPath, &CSysConfig::getKoujiKousyuPath,
                      &CSysConfig::getTankahyouPath, &CSysConfig::getSyokeihiPath, &CSysConfig::getSekouPackagePath,
                      &CSysConfig::getReportPath, &CSysConfig::getSchemaPath, &CSysConfig::getSQLLibPath,
                      &CSysConfig::getSandBoxPath, &CSysConfig::getWorkSpacePath})
    ((*config).*getter)();
  for (const std::string& section : plain.sectionNames()) {
    // Opening resets the two colours in memory.
    if (plat::cp932::equalsIgnoreCase(section, "Color")) continue;
    for (const std::string& key : plain.sectionKeys(section)) {
      const std::string value = plain.readString(section, key);
      if (!plat::cp932::trim(value).empty()) FUZZ_CHECK(config->readString(section, key) == value);
    }
  }
  CSysConfig::releaseInstance();
}
