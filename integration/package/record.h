#pragma once
// The game's record of its installed packages (System\Manifest.ini), kept as
// the game's own installer keeps it, so that either program can take a
// package back out.
#include <string>

#include "base/ini_document.h"
#include "integration/package/plan.h"

namespace integration {

// A [RefCounts] value; 0 for anything that is no count.
int RefCount(const std::string& text);

// Why the package may not be recorded in `record`, or empty. A package may
// replace only its own product's section: not the game's (the game's
// installer deletes a record left without it), nor a section that is no
// product's install record (the game's own groups, a requirement).
std::string RecordRefusal(const base::IniDocument& record, const PackagePlan& plan);

// Adds the package to the record as the game's installer writes it: its
// group in [Setup], a count in [RefCounts] for each file not listed yet, and
// the product's section.
void RecordInstall(base::IniDocument& record, const PackagePlan& plan);

}  // namespace integration
