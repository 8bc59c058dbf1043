#pragma once
// Looks at folders away from the window's thread. A share whose server is
// gone, a disc spinning up or a disconnected drive keeps a look waiting for
// half a minute and more; the window answers meanwhile.
#include "base/job.h"

namespace platform {

class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // Runs `look` on a thread of its own and then `done` on the window's thread,
  // as an event handler runs. Any number run side by side, each ending when
  // its folder answers; one still waiting when the program ends is left
  // behind. `look` must hold everything it uses (it may outlive its caller);
  // `done` may find that its answer is no longer wanted.
  virtual void Look(base::Job look, base::Job done) = 0;
};

}  // namespace platform
