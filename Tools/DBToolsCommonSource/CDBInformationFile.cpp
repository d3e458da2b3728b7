/*
 * Reads the kit identity file from the kit folder, unscrambles the text after its header with the
 * kit-information key, and splits that text into the kit id and the kit name. makeFileBytes builds
 * the same layout the other way round. read() fills kitID_ and kitName_ even when the header is
 * rejected. Only an accepted header goes on to splitID, so the id parts keep their earlier values
 * otherwise.
 */
#include "Tools/DBToolsCommonSource/CDBInformationFile.h"

#include <fstream>
#include <iterator>

#include "foundation/ProjectConstants.h"
#include "foundation/Scrambler.h"
#include "foundation/TextUtils.h"
#include "platform/errors.h"
#include "platform/paths.h"

namespace DBTools {

namespace {
std::string part(const std::string& id, std::size_t from, std::size_t length) {
  // Empty when from is past the id's end; substr cuts the length to what is left, so a
  // 12-character id gives part4 only characters 11-12.
  return from < id.size() ? id.substr(from, length) : std::string();
}
}  // namespace

bool CDBInformationFile::checkHeader(const std::string& header) {
  return header.size() >= 2 && header[0] == '\x00' && header[1] == '\x78';
}

bool CDBInformationFile::read() {
  const std::string path = plat::path::join(folder_, kFileName);
  if (!plat::path::fileExists(path)) return false;
  std::string bytes;
  try {
    std::ifstream in(plat::path::toOsPath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
  } catch (const plat::EConvertError&) {
    return false;
  }
  // At most three bytes; a two-byte file yields a two-byte header, which the size test below
  // rejects.
  const std::string header = bytes.substr(0, std::min<std::size_t>(3, bytes.size()));
  std::string scrambled = bytes.size() > 3 ? bytes.substr(3) : std::string();
  // The scrambled text ends at the first zero byte, so any padding after it is never unscrambled.
  if (std::size_t nul = scrambled.find('\0'); nul != std::string::npos) scrambled.resize(nul);
  const std::string plain = unscrambleText(scrambled, ProjectConstants::kKitInformationKey);
  // Example: a 10-character plain text gives a 10-character id and an empty name.
  kitID_ = plain.substr(0, std::min(kKitIDLength, plain.size()));
  kitName_ = plain.size() > kKitIDLength ? toOneLine(std::string_view(plain).substr(kKitIDLength)) : std::string();
  // Needs exactly three header bytes; the third byte's value is never checked.
  const bool ok = header.size() == 3 && checkHeader(header);
  if (ok) splitID();
  return ok;
}

std::string CDBInformationFile::makeFileBytes(const std::string& kitID, const std::string& kitName) {
  return std::string("\x00\x78\x00", 3) + scrambleText(kitID + kitName, ProjectConstants::kKitInformationKey);
}

void CDBInformationFile::splitID() {
  part1_ = part(kitID_, 0, 2);
  part2_ = part(kitID_, 2, 6);
  part3_ = part(kitID_, 8, 2);
  part4_ = part(kitID_, 10, 8);
}

}  // namespace DBTools
