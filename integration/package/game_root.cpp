#include "integration/package/game_root.h"

#include "integration/package/plan.h"

namespace integration {

platform::Root GameRoot(platform::FileSystem& fs, platform::Log& log, const std::string& gameDir,
                        bool elevated) {
  return platform::Root(fs, log, gameDir, /*followLinks=*/!elevated,
                        {fs.ProgramFolder() + kPackageName});
}

}  // namespace integration
