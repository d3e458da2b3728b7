#include "dataitems/EstimateLinks.h"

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
