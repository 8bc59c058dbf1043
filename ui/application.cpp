/*
 * Both ways of running a handler meet in one try block, which turns a throw into an error box and
 * an answer for the caller.
 */
#include "ui/application.h"
#include "base/texts.h"

#include <exception>

#include "platform/errors.h"

namespace ui {

void Application::Dispatch(base::FunctionRef<void()> handler) noexcept {
  // The true and false only satisfy the shared path; the result is dropped.
  DispatchQuery(
      [&] {
        handler();
        return true;
      },
      false);
}

bool Application::DispatchQuery(base::FunctionRef<bool()> handler, bool fallback) noexcept {
  try {
    return handler();
  } catch (const std::exception& e) {
    ShowDefaultError(e.what());
  } catch (...) {
    ShowDefaultError(std::string(base::Text(base::TextId::UnknownError)));
  }
  return fallback;
}

void Application::ShowDefaultError(const std::string& text) noexcept {
  // The function is noexcept: a throw from building the text would otherwise end the program.
  try {
    platform::MessageBoxRequest request;
    request.caption = title_;
    request.text = platform::DefaultErrorBoxText(base::Translated(text));
    request.kind = platform::BoxKind::Error;
    request.buttons = platform::BoxButtons::Ok;
    dialogs_.Show(request);
  } catch (...) {
    // Nothing is left to report with; the loop goes on.
  }
}

}  // namespace ui
