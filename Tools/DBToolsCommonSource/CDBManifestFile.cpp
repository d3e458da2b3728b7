/*
 * Reads the manifest beside a kit database into one record. manifestName must run first, because
 * it sets the path that read uses. read joins the file's lines, unscrambles them and splits the
 * result as comma text, then fills the fields by position. makeText builds that text the other way
 * round.
 */
#include "Tools/DBToolsCommonSource/CDBManifestFile.h"

#include "Tools/DBToolsCommonSource/private/InstallSupport.h"
#include "dataitems/FieldIDs.h"
#include "foundation/ProjectConstants.h"
#include "foundation/Scrambler.h"
#include "platform/cp932.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace DBTools {

namespace {
// Value i goes to field i. Values beyond these eleven are dropped, and fields past the last value
// stay cleared.
constexpr int kFields[] = {fid::FileName,  fid::DBVersion, fid::ExeVersion, fid::Attribute,
                           fid::BuildDate, fid::InstallDate, fid::ProductID, fid::RowIndex,
                           fid::Name,      fid::SysInformation, fid::SysData};
}  // namespace

std::string CDBManifestFile::manifestName(const std::string& databasePath) {
  path_ = plat::cp932::contains(databasePath, kSuffix) ? std::string() : databasePath + kSuffix;
  return path_;
}

bool CDBManifestFile::read() {
  if (path_.empty() || !install::present(path_)) return false;
  if (!plat::path::fileExists(path_)) throw plat::EInOutError(path_ + ": 通常のファイルではありません");
  std::string scrambled;
  // Lines are joined with no separator, so line breaks inside the scrambled text carry no meaning.
  for (const std::string& line : plat::loadLinesFromFile(path_)) scrambled += line;
  const std::vector<std::string> values =
      plat::commaTextSplit(unscrambleText(scrambled, ProjectConstants::kKitInformationKey));
  // Cleared only once the file has been loaded and split, so an earlier throw leaves the previous
  // record as it was.
  record_.clearAtoms();
  for (std::size_t i = 0; i < values.size() && i < std::size(kFields); ++i) record_.setFieldText(kFields[i], values[i]);
  return true;
}

std::string CDBManifestFile::makeText(const std::vector<std::string>& values) {
  return scrambleText(plat::commaTextJoin(values), ProjectConstants::kKitInformationKey);
}

}  // namespace DBTools
