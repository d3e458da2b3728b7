#pragma once
// The host of the container tests: a construction record, a container
// filled and installed with six recording table modules, the top node and
// the dust box fetched before saving is switched on, and fixed hash
// sources. The builders make trees through the container itself.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "estimate/CSekisanDataComplex.h"
#include "foundation/CException.h"
#include "platform/cp932.h"
#include "tests/estimate/estimate_fixture.h"
#include "tests/support/fixed_hash_sources.h"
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

class ContainerTest : public EstimateTest {
 protected:
  // 2024/05/17 10:00:05: day letter "h"; every draw gives 5.
  static plat::DateTime hashClock() {
    return plat::DateTime(plat::DateTime::fromYmd(2024, 5, 17).serial() + (10 * 3600 + 5) / 86400.0);
  }

  void SetUp() override {
    EstimateTest::SetUp();
    construction_.setFieldText(fid::Name, "工事A");
    complex_ = makeContainer();
    setSekisanDataComplex(complex_.get());
    top_ = complex_->getTopNode();
    dust_ = complex_->getDustBox();
    complex_->setSaveSwitch(1);
    log_.clear();
  }
  void TearDown() override {
    complex_.reset();
    EstimateTest::TearDown();
  }

  // A container filled as the host fills it, with the six modules, saving
  // off.
  std::unique_ptr<CSekisanDataComplex> makeContainer() {
    auto complex = std::make_unique<CSekisanDataComplex>();
    complex->setConstructionRecord(&construction_);
    complex->setTanaLCode("L1");
    complex->setTanaSCode("S1");
    complex->setProductID("P1");
    complex->setSplit0RefProductID("P0");
    complex->setSplit0RefLocateCode("LOC0");
    complex->setNodeLocateCode("LOCN");
    if (modules_.empty())
      for (const char* name : {"sheet", "node", "split", "sheet2", "node2", "nodeSplit"})
        modules_.push_back(std::make_unique<RecordingModule>(name, log_, modules_));
    complex->setModules({modules_[0].get(), modules_[1].get(), modules_[2].get(), modules_[3].get(),
                         modules_[4].get(), modules_[5].get()});
    return complex;
  }
  RecordingModule& module(const std::string& name) {
    for (const auto& m : modules_)
      if (m->getName() == name) return *m;
    throw std::logic_error("no module " + name);
  }
  void setMode(const std::string& mode) { construction_.setFieldText(fid::Mode, mode); }

  // ---- builders through the container
  CNormalSekisanData* sheet(const std::string& kind, const std::string& name) {
    CNormalSekisanData* made = complex_->createLineData();
    CForceEdit force;
    made->setFieldText(fid::Attribute, kind);
    made->setFieldText(fid::Meisyou, name);
    return made;
  }
  // A node of a kind appended to the sheet and linked to the sub-sheet
  // (none: unlinked).
  std::shared_ptr<CNormalSekisanNodeData> node(CSekisanData* on, const std::string& kind,
                                               CSekisanData* sub = nullptr) {
    std::shared_ptr<CNormalSekisanNodeData> made = complex_->appendNode(on, nullptr);
    {
      CForceEdit force;
      made->setFieldText(fid::Attribute, kind);
    }
    if (sub != nullptr) complex_->linkNode(made.get(), sub);
    return made;
  }
  static std::string code(const CDataItem* item) {
    return item != nullptr ? plat::cp932::trim(item->getFieldText(fid::DataCode)) : "(none)";
  }
  // The nodes of a sheet's lines in order.
  static std::vector<CNormalSekisanNodeData*> nodesOf(CSekisanData* on) {
    std::vector<CNormalSekisanNodeData*> nodes;
    for (std::size_t i = 0; i < on->getLines().count(); ++i)
      nodes.push_back(dynamic_cast<CNormalSekisanNodeData*>(on->getLines().at(i)));
    return nodes;
  }

  vt_test::FixedHashSources hashes_{hashClock(), {5}};
  CStdData construction_;
  std::vector<std::string> log_;
  std::vector<std::unique_ptr<RecordingModule>> modules_;
  std::unique_ptr<CSekisanDataComplex> complex_;
  CSekisanData* top_ = nullptr;
  CSekisanData* dust_ = nullptr;
};

}  // namespace estimate_test
