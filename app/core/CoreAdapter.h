#pragma once
// The installer core behind the window: the tool settings beside the
// program, the database installer, the other-file groups and the product-ID
// change list, wired to the condition dialog's lists.
#include <memory>
#include <string>

#include "app/control/InstallerCore.h"
#include "app/control/Views.h"

// Raises plat::EInOutError when "Brellmark.ini" is missing beside the
// program.
std::unique_ptr<IInstallerCore> makeInstallerCore(IConditionsView& conditions, const std::string& programFolder);
