#pragma once
// Message boxes answered from a script; every box shown is recorded.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dialogs.h"

namespace fakes {

class ScriptedDialogs : public platform::Dialogs {
 public:
  platform::BoxAnswer Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (whileShown) std::exchange(whileShown, nullptr)();
    if (!answers.empty()) {
      platform::BoxAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return request.buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok
                                                       : platform::BoxAnswer::No;
  }

  std::deque<platform::BoxAnswer> answers;
  // Runs once while the next box is up, as a message the box's loop dispatches.
  std::function<void()> whileShown;
  std::vector<platform::MessageBoxRequest> shown;
};

}  // namespace fakes
