#pragma once
// The products and least versions a package requires, against the game's
// record of what it is (System\Manifest.ini). The game's own installer
// refuses a package the game is too old for; so does this program.
#include <optional>
#include <string>

#include "base/ini_document.h"
#include "integration/package/plan.h"
#include "platform/file_system.h"
#include "platform/log.h"

namespace integration {

// The game's record, read and decoded; none when it is not there or cannot
// be read (why in the log, when one is given).
std::optional<base::IniDocument> ReadGameRecord(platform::FileSystem& fs,
                                                const std::string& gameDir,
                                                platform::Log* log = nullptr);
// The game's own product: the record's [Setup] Product=, else UnrealTournament.
std::string GameProduct(const base::IniDocument& record);
// The version the record gives `product` (its own section's Version=), when
// it is one (base::ParseProductVersion); else empty.
std::string RecordedVersion(const base::IniDocument& record, const std::string& product);

struct RequirementCheck {
  bool refused = false;
  // The requirement the game does not reach.
  std::string product, needed, found;
};
// Whether the game reaches each version the package requires. Without a
// record (a game copied by hand), or where a version is not one, the game is
// not refused for it: the log says it could not be checked.
RequirementCheck CheckRequirements(const PackagePlan& plan,
                                   const std::optional<base::IniDocument>& record,
                                   const std::string& gameDir, platform::Log& log);
// The refusal in the current language, or (english) for the log.
std::string RequirementRefusal(const RequirementCheck& check, const PackagePlan& plan,
                               const std::string& gameDir, bool english);

}  // namespace integration
