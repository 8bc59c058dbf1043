#pragma once
// A worker the test drives: by default the work and its ending run at once,
// in order; held, each step waits for the test to take it.
#include <deque>
#include <functional>
#include <utility>

#include "platform/worker.h"

namespace fakes {

class ManualWorker : public platform::Worker {
 public:
  void Start(base::Job work, base::Job done) override {
    work_ = std::move(work);
    done_ = std::move(done);
    ++started;
    if (!hold) Finish();
  }
  void Post(base::Job job) override { posted.push_back(std::move(job)); }
  void Wait() override {
    if (work_) RunWork();
  }

  // The work on "its thread", then what it posted and its ending, in order.
  void Finish() {
    RunWork();
    RunPosted();
  }
  void RunWork() {
    auto work = std::exchange(work_, nullptr);
    if (work) work();
    if (done_) posted.push_back(std::exchange(done_, nullptr));
  }
  void RunPosted() {
    while (!posted.empty()) {
      auto job = std::move(posted.front());
      posted.pop_front();
      job();
    }
  }

  bool hold = false;
  int started = 0;
  std::deque<base::Job> posted;

 private:
  base::Job work_;
  base::Job done_;
};

}  // namespace fakes
