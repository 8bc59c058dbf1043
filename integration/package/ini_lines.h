#pragma once
// The ini lines an install added or set, taken back: by the removal, and by
// an upgrade for the lines the newer version no longer asks for.
#include <string>
#include <vector>

#include "base/ini_document.h"
#include "integration/installed/installed_record.h"
#include "platform/log.h"

namespace integration {

// An ini file with the install's lines taken back: an added line goes, a
// value set goes back to what stood there, each only while it is still ours.
// True when the file changed.
bool TakeBackLines(base::IniDocument& doc, const std::string& file,
                   const std::vector<InstalledIniLine>& lines, platform::Log& log);

}  // namespace integration
