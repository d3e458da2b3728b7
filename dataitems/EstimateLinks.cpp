/*
 * Keeps the process-wide flagged-sum service in a function-local static, created on first use, and
 * gives line nodes default refreshes that take nothing: the handed item comes back unchanged.
 */
#include "dataitems/EstimateLinks.h"

#include "dataitems/CDataItem.h"

namespace {

std::shared_ptr<IEstimateFlagSumService>& flagSumService() {
  static std::shared_ptr<IEstimateFlagSumService> service;
  return service;
}

}  // namespace

void setEstimateFlagSumService(std::shared_ptr<IEstimateFlagSumService> service) {
  flagSumService() = std::move(service);
}

std::shared_ptr<IEstimateFlagSumService> getEstimateFlagSumService() { return flagSumService(); }

std::unique_ptr<CDataItem> IEstimateLineNode::refreshFrom(std::unique_ptr<CDataItem> item) { return item; }

void IEstimateLineNode::refreshFrom(const CDataItem&) {}
