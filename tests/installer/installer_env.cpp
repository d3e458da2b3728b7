/*
 * Gives the installer tests a private home for the recycle bin, made once per process and checked
 * by a global environment before any test runs. Helpers look into that bin and empty it, find work
 * folders, reset the installer's process-wide objects between runs and wire an importer's lists.
 */
#include "tests/installer/installer_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Src/DBModuleV2/CSQLLibrary.h"
#include "Tools/DBToolsCommonSource/CChangedProductIDList.h"
#include "dbtables/DBManagers.h"
#include "foundation/CSysConfig.h"
#include "platform/paths.h"
#include "platform/stopsignals.h"
#include "platform/trash.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
namespace fp = plat::path;

namespace installertest {

namespace {

const std::string& dataHome() {
  // Both statics make the home once, on the first call, and keep it until the program exits; an
  // empty result means setUserFoldersForTest returned false.
  static vt_test::TempDir root;
  static const std::string data = [] {
    const std::string home = root.file("home");
    const std::string d = home + "/.local/share";
    fs::create_directories(d);
    return plat::trash::setUserFoldersForTest(home, d) ? d : std::string();
  }();
  return data;
}

class HomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_FALSE(dataHome().empty()) << "the recycle bin was settled before the tests"; }
};

// Registering during static initialization makes gtest run HomeEnvironment::SetUp before any test.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

}  // namespace

std::string trashFiles() { return dataHome() + "/Trash/files"; }

std::vector<std::string> trashedNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder gives an empty list, not an exception; names are sorted so comparisons do not
  // depend on the order the directory lists them.
  for (fs::directory_iterator it(trashFiles(), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(plat::path::fromOsPath(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Drops each singleton so the next run builds fresh ones, empties the changed product list and
// clears any recorded stop signal.
void resetProcessWide() {
  using namespace VantrelDBModuleV2;
  CSysConfig::releaseInstance();
  CSQLLibrary::resetInstanceForTest();
  CKisoTankaDBManager::resetInstanceForTest();
  CKoujiKousyuDBManager::resetInstanceForTest();
  CTankahyouDBManager::resetInstanceForTest();
  CSyokeihiDBManager::resetInstanceForTest();
  CReportDBManager::resetInstanceForTest();
  CSekouPackageDBManager::resetInstanceForTest();
  DBTools::CChangedProductIDList::getInstance()->clear();
  plat::setStopSignalForTest(0);
}

void attachLists(DBTools::CDBImport& importer, DBTools::CCheckList (&kinds)[6], DBTools::CTextList& errors,
                 DBTools::CTextList& reasons, DBTools::CTextList& skips) {
  // Index order of kinds is fixed: 0 KisoTanka through 5 SekouPackage, so callers must fill the
  // array the same way.
  importer.setKisoTankaList(&kinds[0]);
  importer.setKoujiKousyuList(&kinds[1]);
  importer.setTankahyouList(&kinds[2]);
  importer.setSyokeihiList(&kinds[3]);
  importer.setReportList(&kinds[4]);
  importer.setSekouPackageList(&kinds[5]);
  importer.useErrorList(&errors);
  importer.useReasonList(&reasons);
  importer.useSkipList(&skips);
}

void emptyTrash() {
  std::error_code ec;
  // The whole Trash folder goes, not only its files folder; errors are ignored.
  fs::remove_all(dataHome() + "/Trash", ec);
}

std::vector<std::string> workFolders(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(fp::toOsPath(folder), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(".vtinst-", 0) == 0) {
      found.push_back(fp::fromOsPath(it->path()));
      // Searching stops below each match, so only the outermost work folder is reported and its
      // contents are not; results are in directory order, not sorted.
      it.disable_recursion_pending();
    }
  return found;
}

}  // namespace installertest
