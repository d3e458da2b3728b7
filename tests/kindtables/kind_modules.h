#pragma once
// The data table modules of the kit database kinds by kind word and table
// name, made on a connecter and the statement library.
#include <memory>
#include <string>

#include "Src/DBModuleV2/CDatabaseModule.h"

namespace vt_kind_modules {

std::unique_ptr<VantrelDBModuleV2::CDatabaseModule> make(const std::string& kind, const std::string& table,
                                                         std::shared_ptr<VantrelDBModuleV2::CDBConnecter> connecter,
                                                         std::shared_ptr<CSQLLibrary> library);

}  // namespace vt_kind_modules
