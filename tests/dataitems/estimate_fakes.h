#pragma once
// Stand-ins for the estimate data (built above the data items): a sheet, a
// line node and a flagged-sum service that records what it is asked.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dataitems/CStdData.h"
#include "dataitems/EstimateLinks.h"
#include "dataitems/FieldIDs.h"

namespace dataitems_test {

class FakeSheet : public CStdData, public IEstimateSheet {
 public:
  FakeSheet() : CStdData(6) {}
};

class FakeLineNode : public CStdData, public IEstimateLineNode {
 public:
  explicit FakeLineNode(CDataItem* sheet = nullptr) : CStdData(14), sheet_(sheet) {}
  CDataItem* linkedSheet() const override { return sheet_; }
  void notifyUpdated() override { ++updates; }
  int updates = 0;

 private:
  CDataItem* sheet_;
};

// An estimate row that keeps its prices and amounts (Tanka, Kingaku) in a
// block of its own, as estimate items keep their split fields: its own
// cells never hold them, and only its field and cell access reaches them.
class FakeSplitRow : public CStdData {
 public:
  explicit FakeSplitRow(std::uint8_t dataType = 14) : CStdData(dataType) {}
  static bool inBlock(int id) { return id == fid::Tanka || id == fid::Kingaku; }
  CDataAtom* findAtom(int id) override { return inBlock(id) ? block.findAtom(id) : CStdData::findAtom(id); }
  std::string getFieldText(int id) const override {
    return inBlock(id) ? block.getFieldText(id) : CStdData::getFieldText(id);
  }
  void setFieldText(int id, const std::string& text) override {
    if (inBlock(id))
      block.setFieldText(id, text);
    else
      CStdData::setFieldText(id, text);
  }
  CStdData block;
};

class FakeSplitSheet : public FakeSplitRow, public IEstimateSheet {
 public:
  FakeSplitSheet() : FakeSplitRow(6) {}
};

// Tracing a node in `reaching` builds the tree; the summer answers `amount`.
class FakeFlagSumService : public IEstimateFlagSumService {
 public:
  struct Tree : IEstimateTraceTree {};

  class Tracer : public IEstimateTreeTracer {
   public:
    explicit Tracer(FakeFlagSumService& s) : s_(s) {}
    bool traceNode(IEstimateLineNode& node) override {
      s_.traced.push_back(&node);
      if (s_.reaching.count(&node) > 0) hasTree_ = true;
      return hasTree_;
    }
    bool hasTree() const override { return hasTree_; }
    const IEstimateTraceTree* treeRoot() const override { return hasTree_ ? &s_.tree : nullptr; }

   private:
    FakeFlagSumService& s_;
    bool hasTree_ = false;
  };

  class Summer : public IEstimateFlagSummer {
   public:
    explicit Summer(FakeFlagSumService& s) : s_(s) {}
    double calc(const IEstimateTraceTree& root, int fieldId, std::uint32_t bit) override {
      s_.calcs.push_back({&root, fieldId, bit});
      return s_.amount;
    }

   private:
    FakeFlagSumService& s_;
  };

  std::unique_ptr<IEstimateTreeTracer> makeTracer(CDataItem* top, CDataItem* dust, CDataItem* target) override {
    stops = {top, dust, target};
    return std::make_unique<Tracer>(*this);
  }
  std::unique_ptr<IEstimateFlagSummer> makeSummer(const std::string& m) override {
    mode = m;
    return std::make_unique<Summer>(*this);
  }

  struct Calc {
    const IEstimateTraceTree* root;
    int fieldId;
    std::uint32_t bit;
  };
  std::set<const IEstimateLineNode*> reaching;
  double amount = 0.0;
  Tree tree;
  std::vector<CDataItem*> stops;
  std::string mode;
  std::vector<const IEstimateLineNode*> traced;
  std::vector<Calc> calcs;
};

}  // namespace dataitems_test
