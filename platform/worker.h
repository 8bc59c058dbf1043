#pragma once
// Long work away from the window's thread, so the window answers meanwhile.
#include "base/job.h"

namespace platform {

class Worker {
 public:
  virtual ~Worker() = default;
  // Runs `work` on a thread of its own; once it has returned, `done` runs on
  // the window's thread as an event handler does. One piece of work at a time.
  virtual void Start(base::Job work, base::Job done) = 0;
  // From the work's thread: `job` runs on the window's thread soon after
  // (progress shown while the work goes on).
  virtual void Post(base::Job job) = 0;
  // Waits until the work has returned (the session ends: no later chance).
  virtual void Wait() = 0;
};

}  // namespace platform
