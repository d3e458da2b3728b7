#pragma once
// A table module for the estimate container's saves, without a database or
// the test framework: it logs writes, deletes and transaction steps and
// fails on request (see RecordingModule).
#include <memory>
#include <string>
#include <vector>

#include "dataitems/CDataItem.h"
#include "dataitems/CSplitData.h"
#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"
#include "estimate/CSekisanDataComplex.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "tests/support/stand_in_module.h"

namespace estimate_test {

// How the log names an item: "S:<code>" a sheet, "N:<code>/<hash>" a node
// (a Hash is unique within its sheet only), "P<split>:<hash or code>" a
// split.
inline std::string logName(const CDataItem& item) {
  const std::string code = plat::cp932::trim(item.getFieldText(fid::DataCode));
  const std::string hash = plat::cp932::trim(item.getFieldText(fid::Hash));
  if (item.getDataType() == CSplitData::kDataType)
    return "P" + item.getFieldText(fid::Split) + ":" + (hash.empty() ? code : hash);
  if (item.getDataType() == CNormalSekisanData::kDataType) return "S:" + code;
  return "N:" + code + "/" + hash;
}

// A table module on no connection (its own transaction steps do nothing)
// that logs writes, deletes and the transaction steps taken while it is
// not in no-transaction mode, notes at each write whether all six modules
// were in no-transaction mode, and fails its writes on request (through the
// family's write steps, so it reports the failure and shows its box).
class RecordingModule : public vt_test::StandInModule {
 public:
  RecordingModule(const std::string& name, std::vector<std::string>& log,
                  const std::vector<std::unique_ptr<RecordingModule>>& all)
      : StandInModule(name), log_(log), all_(all) {}

  bool failWrites = false;
  bool failDeletes = false;
  // Per write: whether every module of the six skipped its own steps.
  std::vector<bool> quietAtWrite;

  void selectDBOfItem(CDataItem&) override {}
  void writeData(CDataItem& item, bool) override {
    bool quiet = true;
    for (const auto& module : all_) quiet = quiet && module->getSQLAccess().getNoTransaction();
    quietAtWrite.push_back(quiet);
    log_.push_back(getName() + " write " + logName(item));
    runWriteSteps([&] {
      if (failWrites) throw RunTimeException("write refused", "RecordingModule::writeData");
    });
  }
  void deleteData(CDataItem& item) override {
    if (failDeletes) throw RunTimeException("delete refused", "RecordingModule::deleteData");
    log_.push_back(getName() + " delete " + logName(item));
  }
  void afterStartTransaction() override { logStep("start"); }
  void afterCommitRetaining() override { logStep("commit"); }
  void afterRollback() override { logStep("rollback"); }

 private:
  void logStep(const char* step) {
    if (!getSQLAccess().getNoTransaction()) log_.push_back(getName() + " " + step);
  }

  std::vector<std::string>& log_;
  const std::vector<std::unique_ptr<RecordingModule>>& all_;
};

// A container filled as the host fills it: the construction record, the
// codes and the six recording modules (made into `modules` when it has
// none), saving off.
inline std::unique_ptr<CSekisanDataComplex> makeHostContainer(
    CDataItem& construction, std::vector<std::string>& log, std::vector<std::unique_ptr<RecordingModule>>& modules) {
  auto complex = std::make_unique<CSekisanDataComplex>();
  complex->setConstructionRecord(&construction);
  complex->setTanaLCode("L1");
  complex->setTanaSCode("S1");
  complex->setProductID("P1");
  complex->setSplit0RefProductID("P0");
  complex->setSplit0RefLocateCode("LOC0");
  complex->setNodeLocateCode("LOCN");
  if (modules.empty())
    for (const char* name : {"sheet", "node", "split", "sheet2", "node2", "nodeSplit"})
      modules.push_back(std::make_unique<RecordingModule>(name, log, modules));
  complex->setModules({modules[0].get(), modules[1].get(), modules[2].get(), modules[3].get(), modules[4].get(),
                       modules[5].get()});
  return complex;
}

}  // namespace estimate_test
