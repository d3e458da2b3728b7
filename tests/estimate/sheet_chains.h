#pragma once
// Chains of sheets behind breakdown lines, as a host's documents hold them,
// for the deep-tree tests and the random walk (no test framework here).
#include <functional>
#include <memory>

#include "dataitems/CLineData.h"
#include "dataitems/CTankahyouData.h"
#include "dataitems/FieldIDs.h"
#include "estimate/CSekisanData.h"

namespace estimate_test {

// `levels` sheets, built from the bottom up, each above the bottom holding
// one breakdown line of kind "ST" that stands for the one below. unitAt
// (the level counted from the bottom, 0 for the bottom itself) picks a
// unit-price sheet, else an estimate sheet. The bottom comes back through
// `bottom` when one is given.
inline std::shared_ptr<CDataItem> chainBehindLines(unsigned levels, const std::function<bool(unsigned)>& unitAt,
                                                   CDataItem** bottom = nullptr) {
  const auto sheetAt = [&](unsigned level) -> std::unique_ptr<CDataItem> {
    if (unitAt(level)) return std::make_unique<CTankahyouData>();
    return makeSheet();
  };
  std::unique_ptr<CDataItem> below = sheetAt(0);
  if (bottom != nullptr) *bottom = below.get();
  for (unsigned level = 1; level < levels; ++level) {
    auto line = std::make_shared<CLineData>();
    std::unique_ptr<CDataItem> refused = line->setReference(std::move(below));
    line->setFieldText(fid::Attribute, "ST");
    std::unique_ptr<CDataItem> above = sheetAt(level);
    if (auto* unit = dynamic_cast<CTankahyouData*>(above.get()))
      unit->getRows().add(line);
    else
      static_cast<CNormalSekisanData*>(above.get())->getLines().add(line);
    below = std::move(above);
  }
  return std::shared_ptr<CDataItem>(std::move(below));
}

}  // namespace estimate_test
