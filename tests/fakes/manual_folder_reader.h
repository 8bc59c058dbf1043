#pragma once
// A folder reader the test drives: by default each look and its ending run
// at once; held, they wait (a folder that answers late) until the test lets
// them answer, in any order.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "platform/folder_reader.h"
#include "ui/application.h"

namespace fakes {

class ManualFolderReader : public platform::FolderReader {
 public:
  void Look(base::Job look, base::Job done) override {
    ++started;
    waiting.push_back({std::move(look), std::move(done)});
    if (!hold) Answer(waiting.size() - 1);
  }

  // The look at `index` among those waiting answers now.
  void Answer(std::size_t index) {
    Pending pending = std::move(waiting.at(index));
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(index));
    ++insideLooks;
    pending.look();
    --insideLooks;
    // As the window's thread runs it: an event handler, its failure shown.
    if (application)
      application->Dispatch(pending.done);
    else
      pending.done();
  }
  void AnswerAll() {
    while (!waiting.empty()) Answer(0);
  }

  struct Pending {
    base::Job look;
    base::Job done;
  };
  ui::Application* application = nullptr;
  bool hold = false;
  int started = 0;
  int insideLooks = 0;  // a look is running (the fake file system asks)
  std::vector<Pending> waiting;
};

}  // namespace fakes
