#pragma once
// Message boxes answered from a script; every box shown is recorded.
#include <deque>
#include <vector>

#include "platform/dialogs.h"

namespace fakes {

class ScriptedDialogs : public platform::Dialogs {
 public:
  platform::BoxAnswer Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    if (!answers.empty()) {
      platform::BoxAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return request.buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok
                                                       : platform::BoxAnswer::No;
  }

  std::deque<platform::BoxAnswer> answers;
  std::vector<platform::MessageBoxRequest> shown;
};

}  // namespace fakes
