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
#include "tests/estimate/recording_module.h"
#include "tests/support/fixed_hash_sources.h"
#include "tests/support/stand_in_module.h"

namespace estimate_test {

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
    return makeHostContainer(construction_, log_, modules_);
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
