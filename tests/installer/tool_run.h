#pragma once
// One run of the installer core as the automatic mode runs it: databases
// replaced when newer, else skipped; the "Forms" group by date. A stop
// (install::Interrupted from a step hook) ends the run where it is.
#include <optional>
#include <string>

#include "Tools/DBToolsCommonSource/CDBImport.h"
#include "Tools/DBToolsCommonSource/CTextFileInstaller.h"
#include "Tools/DBToolsCommonSource/InstallSteps.h"
#include "platform/cp932.h"
#include "tests/installer/installer_env.h"
#include "tests/support/kit_fixture.h"

namespace installertest {

struct ToolRun {
  bool stopped = false;
  bool prepared = false;
  // A second other-file group whose folder is "Database", where the kind
  // folders and their work folders lie.
  bool databaseGroup = false;
  DBTools::CTextList errors, reasons, skips;

  void go(const std::string& data, const kitfixture::Kit& kit, const std::string& installation) {
    using namespace DBTools;
    resetProcessWide();
    CDBImport importer(data);
    CCheckList lists[6];
    attachLists(importer, lists, errors, reasons, skips);
    importer.setAutoMode(true);
    importer.checkDirs(kit.databaseFolder());
    importer.fillKindLists();
    importer.setAllChecked(true);
    importer.setImportMode(CDBImport::kReplaceIfNewer);
    CCheckList files;
    CTextFileInstaller forms("Forms", "様式");
    attach(forms, kit, "Forms", files);
    forms.setCopySubDirKey("Info,SubDir");
    forms.fillFileList();
    setPendingChecked(files, true);
    forms.setMode(CTextFileInstaller::kReplaceIfNewer);
    forms.setTarget(installation);
    CCheckList dbFiles;
    std::optional<CTextFileInstaller> dbGroup;
    if (databaseGroup) {
      dbGroup.emplace("DB", "データベース");
      attach(*dbGroup, kit, "Database", dbFiles);
      dbGroup->fillFileList();
      dbGroup->setMode(CTextFileInstaller::kReplace);
      dbGroup->setTarget(installation);
    }
    try {
      prepared = importer.prepareTarget(installation);
      if (prepared) {
        for (const auto& kind : CDBImport::kKinds) {
          ICheckList* list = importer.getKindList(kind.name);
          if (hasPendingChecked(*list)) importer.installKind(*list, kind.name);
        }
        forms.installFiles();
        if (dbGroup) dbGroup->installFiles();
      }
    } catch (const install::Interrupted&) {
      stopped = true;
    }
    resetProcessWide();
  }

  std::string firstReason() const { return reasons.count() ? plat::cp932::toUtf8Lossy(reasons.at(0)) : std::string(); }
  std::string allReasons() const {
    std::string t;
    for (int i = 0; i < reasons.count(); ++i) t += plat::cp932::toUtf8Lossy(reasons.at(i)) + "\n";
    return t;
  }

 private:
  void attach(DBTools::CTextFileInstaller& group, const kitfixture::Kit& kit, const char* folder,
              DBTools::CCheckList& list) {
    group.setKitFolder(kit.otherDataFolder());
    group.setResourceDir(folder);
    group.setListBox(&list);
    group.useErrorList(&errors);
    group.useReasonList(&reasons);
    group.useSkipList(&skips);
  }
};

}  // namespace installertest
