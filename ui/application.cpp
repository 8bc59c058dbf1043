#include "ui/application.h"
#include "base/texts.h"

#include <exception>

#include "platform/errors.h"

namespace platform {

void Application::Dispatch(const std::function<void()>& handler) noexcept {
  DispatchQuery(
      [&] {
        handler();
        return true;
      },
      false);
}

bool Application::DispatchQuery(const std::function<bool()>& handler, bool fallback) noexcept {
  try {
    return handler();
  } catch (const std::exception& e) {
    ShowDefaultError(e.what());
  } catch (...) {
    ShowDefaultError(std::string(Text(TextId::UnknownError)));
  }
  return fallback;
}

void Application::ShowDefaultError(const std::string& text) noexcept {
  try {
    MessageBoxRequest request;
    request.caption = title_;
    request.text = DefaultErrorBoxText(text);
    request.kind = BoxKind::Error;
    request.buttons = BoxButtons::Ok;
    dialogs_.Show(request);
  } catch (...) {
    // Nothing is left to report with; the loop goes on.
  }
}

}  // namespace platform
