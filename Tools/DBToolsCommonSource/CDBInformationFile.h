#pragma once
// The kit's identity file "Information.file": a three-byte header whose first
// two bytes are the format tag 0x00 0x78, then the scrambled text (to the
// end of the file or a zero byte). The plain text is the 18-character kit id
// followed by the kit name. The kit name goes into the kit log, the error
// list and the window: it is read as one line (a control character, such as
// a line break, becomes a blank).
#include <string>

namespace DBTools {

class CDBInformationFile {
 public:
  static constexpr const char* kFileName = "Information.file";
  static constexpr std::size_t kKitIDLength = 18;

  explicit CDBInformationFile(std::string kitFolder) : folder_(std::move(kitFolder)) {}

  // True when the file exists, can be read and carries the format tag; the
  // members are filled from whatever was read. A missing file leaves them.
  bool read();
  static bool checkHeader(const std::string& header);
  // The bytes of an identity file for that id and name (what read() takes
  // back).
  static std::string makeFileBytes(const std::string& kitID, const std::string& kitName);
  // Parts of the kit id: 1-2, 3-8, 9-10, 11-18 (cut at the id's end).
  void splitID();

  const std::string& getKitID() const { return kitID_; }
  const std::string& getKitName() const { return kitName_; }
  const std::string& getIDPart1() const { return part1_; }
  const std::string& getIDPart2() const { return part2_; }
  const std::string& getIDPart3() const { return part3_; }
  const std::string& getIDPart4() const { return part4_; }

 private:
  std::string folder_;
  std::string kitID_;
  std::string kitName_;
  std::string part1_, part2_, part3_, part4_;
};

}  // namespace DBTools
