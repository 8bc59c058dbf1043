#pragma once
// The application object: its title, and the one place where failures of an
// event handler are caught before control returns to the message loop.
#include <string>

#include "base/function_ref.h"
#include "platform/dialogs.h"

namespace ui {

class Application {
 public:
  explicit Application(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Runs an event handler. Anything it throws ends the handler and is shown in
  // the default error box; nothing escapes.
  void Dispatch(base::FunctionRef<void()> handler) noexcept;
  // Same, for handlers that answer a question; `fallback` when it threw.
  bool DispatchQuery(base::FunctionRef<bool()> handler, bool fallback) noexcept;

  void ShowDefaultError(const std::string& text) noexcept;

 private:
  platform::Dialogs& dialogs_;
  std::string title_;
};

}  // namespace ui
