#pragma once
// The module managers of the six kit database kinds. Each process holds one
// per kind: the first getInstance (connecter, library) makes the library the
// managers' one and creates the manager on the connecter; later calls
// return it and ignore their arguments.
#include <cstdint>
#include <memory>

#include "Src/DBModuleV2/DBKinds.h"
#include "dbtables/CAbstractDBModuleManager.h"

namespace VantrelDBModuleV2 {

template <class Self, std::uint8_t Kind>
class CKindDBManager : public CAbstractDBModuleManager {
 public:
  static std::shared_ptr<Self> getInstance(std::shared_ptr<CDBConnecter> connecter,
                                           std::shared_ptr<CSQLLibrary> library) {
    std::shared_ptr<Self>& held = instance();
    if (!held) {
      setSQLLibrary(std::move(library));
      held = std::make_shared<Self>(std::move(connecter));
    }
    return held;
  }
  // Test-only: forget the process-wide manager.
  static void resetInstanceForTest() { instance().reset(); }

  // Outside tests only getInstance constructs.
  explicit CKindDBManager(std::shared_ptr<CDBConnecter> connecter)
      : CAbstractDBModuleManager(Kind, std::move(connecter)) {}

 private:
  static std::shared_ptr<Self>& instance() {
    static std::shared_ptr<Self> held;
    return held;
  }
};

class CKisoTankaDBManager : public CKindDBManager<CKisoTankaDBManager, kKisoTanka> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  void registerModules() override;  // "Property"
};

class CKoujiKousyuDBManager : public CKindDBManager<CKoujiKousyuDBManager, kKoujiKousyu> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  void registerModules() override;  // "Property"
};

class CTankahyouDBManager : public CKindDBManager<CTankahyouDBManager, kTankahyou> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  void registerModules() override;  // "Property", "Sheets"
};

class CSyokeihiDBManager : public CKindDBManager<CSyokeihiDBManager, kSyokeihi> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  void registerModules() override;  // "Property"
};

class CReportDBManager : public CKindDBManager<CReportDBManager, kReport> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  void registerModules() override;  // "Property"
};

class CSekouPackageDBManager : public CKindDBManager<CSekouPackageDBManager, kSekouPackage> {
 public:
  using CKindDBManager::CKindDBManager;

 protected:
  // Its own "SysInfo" (replacing the base's), then "Property".
  void registerModules() override;
};

}  // namespace VantrelDBModuleV2
