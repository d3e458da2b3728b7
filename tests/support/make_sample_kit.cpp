// Makes a sample kit, the tool's settings and data folder, and one product
// installation under the given folder:
//   <folder>/Brellmark.ini      the tool's settings (search folder, groups)
//   <folder>/Data/              the kit, and Resources/SQLLib of the tool
//   <folder>/Vantrel/           an installation with one installed database
// Usage: vt_make_sample_kit <folder>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/fb/fb_client.h"
#include "platform/paths.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_env.h"

namespace fp = plat::path;

// Exits with 2 on wrong usage and 1 on any std::exception. On success it prints the root folder
// and returns 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    // The lock folder is temporary and lasts only for the try block, so the engine's lock files
    // stay out of the output tree.
    vt_test::TempDir lock;
    kitfixture::setUpEngine(lock.path());
    const std::string root = fp::expand(argv[1]);
    const std::string data = fp::join(root, "Data");

    kitfixture::Kit kit(data);
    kit.writeInformation("VT202604RA00000001", "サンプル更新キット 2026年04月版(01)");
    kitfixture::writeToolData(data);
    // Each kind gets row index 1 to 6 in kinds() order and a product ID built from its extension,
    // e.g. KisoTanka gives SMP-NSD.
    int row = 1;
    for (const std::string& kind : kitfixture::kinds()) {
      kitfixture::Database db;
      db.kind = kind;
      db.productID = "SMP-" + kitfixture::extensionOf(kind);
      db.name = "サンプル" + kind;
      db.rowIndex = std::to_string(row++);
      kit.addDatabase(db);
    }
    kit.addOtherFile("Forms", "sample.ini",
                     "[Info]\r\nName=sample\r\nSubDir=parts\r\nProductID=SMP-NSD\r\n");
    kit.addOtherFile("Forms", "parts/readme.txt", "part of the sample form\r\n");
    kit.addOtherFile("TriskVersion", "VT20260401A", "version marker\r\n");

    const std::string target = fp::join(root, "Vantrel");
    kitfixture::Installation installation(target);
    // Shares the kit KisoTanka's product ID and name but carries an earlier build date than the
    // default, so the kit's copy is newer.
    kitfixture::Database installed;
    installed.productID = "SMP-NSD";
    installed.name = "サンプルKisoTanka";
    installed.buildDate = "2025/10/01";
    installation.addDatabase(installed);

    // The search path points at the installation, and the two groups name the OtherData folders
    // written above.
    kitfixture::writeSettings(fp::join(root, "Brellmark.ini"), {"DefaultVantrelV2Path=" + target},
                              {{"Name=Forms", "Caption=様式", "ResourceDir=Forms", "NeedToRewriteName=Info,Name",
                                "NeedToCopySubDirName=Info,SubDir"},
                               {"Name=TriskVersion", "Caption=バージョン", "ResourceDir=TriskVersion"}});
    // The client is shut down before the result is printed, so the engine is released before exit.
    fb::shutdown();
    std::printf("%s\n", root.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
